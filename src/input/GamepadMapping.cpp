/*
 * Turns controller mapping strings into tables of entries, one for each standard role, and uses
 * them to rearrange raw controller values into the standard layout. Text from a file or a list is
 * split into lines, parsed and appended to one shared database, which is searched from its end so
 * that later rows override earlier ones. When values are applied, each role's entry is first
 * reduced to a fraction from 0 to 1 and then stretched to that role's own range. Raw buttons and
 * axes that the mapping leaves out follow the standard ones, and the result is stored in the pad.
 */
#include "input/GamepadMapping.h"

#include "data/files/LoadSave.h"
#include "data/files/SavePaths.h"
#include "input/GamepadDevice.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <cctype>
#include <cstdio>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// The inputs' names in the order of MappingInput.
constexpr const char* kInputNames[MAPPING_INPUT_COUNT] = {
    "a",            "b",            "x",            "y",            "leftshoulder", "rightshoulder",
    "lefttrigger",  "righttrigger", "guide",        "start",        "leftstick",    "rightstick",
    "dpup",         "dpdown",       "dpleft",       "dpright",      "leftx",        "+leftx",
    "-leftx",       "lefty",        "+lefty",       "-lefty",       "rightx",       "+rightx",
    "-rightx",      "righty",       "+righty",      "-righty",      "back",
};

struct PlatformName {
    const char* name;
    int32_t platform;
};
constexpr PlatformName kPlatforms[] = {
    {"windows", PLATFORM_WINDOWS}, {"mac os x", PLATFORM_MAC}, {"linux", PLATFORM_LINUX}, {"android", PLATFORM_ANDROID}};

// Newest last; entries are never taken out while a game runs, so pads may keep pointers to them.
std::vector<std::unique_ptr<GamepadMapping>> s_database;

// Compares without regard to case. The casts to unsigned char are needed because tolower is
// undefined for negative char values other than EOF.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// An unrecognised platform name counts as Windows, whereas a string with no platform field keeps
// the running platform that the struct starts with.
int32_t PlatformOf(std::string_view value) {
    for (const PlatformName& entry : kPlatforms) {
        if (SameText(value, entry.name)) return entry.platform;
    }
    return PLATFORM_WINDOWS;
}

// The position in the name table is the MappingInput value, so the table and the enum must stay in
// the same order. Returns -1 for an unknown key.
int32_t InputOf(std::string_view key) {
    for (int32_t input = 0; input < MAPPING_INPUT_COUNT; ++input) {
        if (SameText(key, kInputNames[input])) return input;
    }
    return -1;
}

// A decimal number at the front of the text, within int32; false when there are no digits or the
// number runs past it.
bool ReadNumber(std::string_view& text, int32_t* number) {
    size_t digits = 0;
    int64_t value = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
        value = value * 10 + (text[digits] - '0');
        // Checking after each digit keeps the 64-bit sum from overflowing however long the digit
        // run is: 2147483647 is accepted and 2147483648 refused. On failure the text has not been
        // advanced.
        if (value > std::numeric_limits<int32_t>::max()) return false;
        ++digits;
    }
    if (digits == 0) return false;
    *number = int32_t(value);
    text.remove_prefix(digits);
    return true;
}

// One value: an optional '+' or '-', then a letter and a number ("a3", "-a0", "b12", "h0.4", "a5~").
bool ParseValue(std::string_view text, GamepadMappingEntry* entry) {
    // Parsing works on a copy, so a malformed value leaves the entry as it was, including anything
    // an earlier field with the same key had set.
    GamepadMappingEntry parsed = *entry;
    parsed.flags = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        parsed.flags = text[0] == '+' ? MAPPING_POSITIVE : MAPPING_NEGATIVE;
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    const char letter = text[0];
    text.remove_prefix(1);
    // Kept to count the digits that ReadNumber consumes: for "a5~" the length goes from 2 to 1,
    // which is one digit.
    const size_t numberLength = text.size();
    int32_t number = 0;
    switch (letter) {
    case 'a':
        if (!ReadNumber(text, &number)) return false;
        parsed.kind = MAPPING_AXIS;
        parsed.index = number;
        // The marker counts only after a one-digit axis.
        if (numberLength - text.size() == 1 && !text.empty() && text[0] == '~') parsed.flags |= MAPPING_INVERTED;
        break;
    case 'b':
        if (!ReadNumber(text, &number)) return false;
        parsed.kind = MAPPING_BUTTON;
        parsed.index = number;
        break;
    // "h0.4" gives hat 0 and mask 4. The size test must come first, since both text[0] and text[1]
    // are read.
    case 'h':
        // Hat numbers are single digits, followed by '.' and the mask.
        if (text.size() < 2 || !std::isdigit(static_cast<unsigned char>(text[0])) || text[1] != '.') return false;
        parsed.index = text[0] - '0';
        text.remove_prefix(2);
        if (!ReadNumber(text, &parsed.hatMask)) return false;
        parsed.kind = MAPPING_HAT;
        break;
    default:
        return false;
    }
    *entry = parsed;
    return true;
}

// Expects an entry that is in use: every kind other than axis and button is written as a hat. The
// longest input name with two full-width numbers still fits in the 48 bytes.
void AppendEntry(std::string& out, const char* name, const GamepadMappingEntry& entry) {
    char text[48];
    switch (entry.kind) {
    case MAPPING_AXIS:
        std::snprintf(text, sizeof text, "%s:a%d,", name, entry.index);
        break;
    case MAPPING_BUTTON:
        std::snprintf(text, sizeof text, "%s:b%d,", name, entry.index);
        break;
    default:
        std::snprintf(text, sizeof text, "%s:h%d.%d,", name, entry.index, entry.hatMask);
        break;
    }
    out += text;
}

// d (0..1) of one entry from the raw values; false when the entry yields nothing.
bool EntryValue(const GamepadMappingEntry& entry, const float* axes, int32_t axisCount, const float* buttons,
                int32_t buttonCount, const int32_t* hats, int32_t hatCount, float* d) {
    switch (entry.kind) {
    case MAPPING_AXIS: {
        if (entry.index < 0 || entry.index >= axisCount) {
            *d = 0;
            return true;
        }
        const float v = axes[entry.index];
        // A signed half refuses values on the other side of 0, which lets the caller go on to its
        // next candidate instead of taking this one as the answer.
        if (entry.flags & MAPPING_POSITIVE) {
            if (!(v >= 0)) return false;
            *d = v;
        } else if (entry.flags & MAPPING_NEGATIVE) {
            if (!(v <= 0)) return false;
            *d = v + 1;
        } else {
            *d = (v + 1) / 2;
        }
        return true;
    }
    case MAPPING_BUTTON:
        *d = entry.index >= 0 && entry.index < buttonCount ? buttons[entry.index] : 0;
        return true;
    // Any shared bit counts as pressed: a hat value of 6 with mask 4 gives 1, so a diagonal can
    // satisfy two directions at once. A hat the device lacks reads as 0.
    case MAPPING_HAT: {
        const int32_t hat = entry.index >= 0 && entry.index < hatCount ? hats[entry.index] : 0;
        *d = (hat & entry.hatMask) != 0 ? 1 : 0;
        return true;
    }
    default:
        g_DebugConsole->Output("Unhandled pEntry->type (%d) in getMappedPadValueForMappingInput()\n", entry.kind);
        return false;
    }
}

// These four roles cover a whole stick axis. In the enum each is followed directly by its plus
// half and then its minus half, an order that getMappedPadValueForMappingInput relies on.
bool IsFullAxis(int32_t input) {
    return input == MAPPING_LEFT_X || input == MAPPING_LEFT_Y || input == MAPPING_RIGHT_X || input == MAPPING_RIGHT_Y;
}

bool IsNegativeHalf(int32_t input) {
    return input == MAPPING_LEFT_X_MINUS || input == MAPPING_LEFT_Y_MINUS || input == MAPPING_RIGHT_X_MINUS ||
           input == MAPPING_RIGHT_Y_MINUS;
}

// Which raw indices below the count some entry of the kind names.
std::vector<bool> NamedIndices(const GamepadMapping& mapping, int32_t kind, int32_t count) {
    // A flag for each index, rather than a tally of entries, makes two entries that name the same
    // raw input count once.
    std::vector<bool> named(size_t(count > 0 ? count : 0), false);
    for (const GamepadMappingEntry& entry : mapping.entries) {
        if (entry.kind == kind && entry.index >= 0 && entry.index < count) named[size_t(entry.index)] = true;
    }
    return named;
}

int32_t CountUnnamed(const std::vector<bool>& named) {
    int32_t count = 0;
    for (bool is : named) count += is ? 0 : 1;
    return count;
}

}  // namespace

// Writes the form that GamepadMapping_Parse reads, with a comma after every field. Roles without
// an entry are left out.
std::string GamepadMapping::ToString() const {
    std::string out = guid + "," + name + ",platform:";
    switch (platform) {
    case PLATFORM_MAC:
        out += "Mac OS X";
        break;
    case PLATFORM_ANDROID:
        out += "android";
        break;
    case PLATFORM_LINUX:
        out += "linux";
        break;
    default:
        out += "Windows";
        break;
    }
    out += ",";
    for (int32_t input = 0; input < MAPPING_INPUT_COUNT; ++input) {
        if (entries[input].kind != MAPPING_NONE) AppendEntry(out, kInputNames[input], entries[input]);
    }
    return out;
}

// The first two fields are taken by position and the rest by key, in any order. Unknown keys and
// empty values are skipped silently, and a malformed value is reported without rejecting the whole
// mapping. The GUID text is stored unchecked.
std::unique_ptr<GamepadMapping> GamepadMapping_Parse(const char* text) {
    const std::string_view whole(text ? text : "");
    const size_t first = whole.find(',');
    if (first == std::string_view::npos) return nullptr;
    const size_t second = whole.find(',', first + 1);
    if (second == std::string_view::npos) return nullptr;
    auto mapping = std::make_unique<GamepadMapping>();
    mapping->guid = std::string(whole.substr(0, first));
    mapping->name = std::string(whole.substr(first + 1, second - first - 1));
    std::string_view rest = whole.substr(second + 1);
    while (true) {
        const size_t comma = rest.find(',');
        const std::string_view field = rest.substr(0, comma);
        const size_t colon = field.find(':');
        // A field without a colon ends the string; so does the empty one after a trailing comma.
        if (colon == std::string_view::npos) break;
        const std::string_view key = field.substr(0, colon), value = field.substr(colon + 1);
        if (SameText(key, "platform")) {
            mapping->platform = PlatformOf(value);
        } else if (!value.empty()) {
            const int32_t input = InputOf(key);
            if (input >= 0 && !ParseValue(value, &mapping->entries[input])) {
                // The value is a view into the longer string with no terminator of its own, so its
                // length has to be passed to the format.
                g_ReleaseConsole->Output("Unable to parse gamepad mapping value - %.*s\n", int(value.size()), value.data());
            }
        }
        // Without a comma this was the last field. It has been handled by now, so a string need
        // not end in a comma.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return mapping;
}

// The argument must not be null. The vector holds owning pointers, so its growth moves those
// pointers but not the mappings, and the returned address stays valid until the database is
// cleared.
const GamepadMapping* GamepadMapping_Add(std::unique_ptr<GamepadMapping> mapping) {
    mapping->inDatabase = true;
    s_database.push_back(std::move(mapping));
    return s_database.back().get();
}

int32_t GamepadMapping_ParseList(const char* text, size_t length) {
    const std::string_view all(text, length);
    int32_t added = 0;
    size_t at = 0;
    while (at < all.size()) {
        size_t end = all.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = all.size();
        const std::string line(all.substr(at, end - at));
        // Skips a whole run of line-end characters, so CR LF and blank lines between rows yield no
        // empty lines; only text that starts with a line end does.
        at = all.find_first_not_of("\r\n", end);
        if (at == std::string_view::npos) at = all.size();
        if (line.empty() || line[0] == '#') continue;
        // A rejected line is reported and passed over, so one bad row does not stop the rows after
        // it.
        if (std::unique_ptr<GamepadMapping> mapping = GamepadMapping_Parse(line.c_str())) {
            GamepadMapping_Add(std::move(mapping));
            ++added;
        } else {
            g_DebugConsole->Output("Unable to parse mapping string - %s\n", line.c_str());
        }
    }
    return added;
}

int32_t GamepadMapping_LoadFile(const char* fileName) {
    // A missing file adds nothing and reports nothing. The database is first filled before the
    // game's save area is known; then only the game's own folder can hold the file.
    const bool saveArea = !SavePaths_GetSavePrefix().empty();
    int size = 0;
    // A copy in the save area takes precedence. If it exists but its read yields no block, the
    // game's folder is not tried.
    char* block = saveArea && LoadSave_SaveFileExists(fileName) ? LoadSave_ReadSaveFile(fileName, &size)
                  : LoadSave_BundleFileExists(fileName) ? LoadSave_ReadBundleFile(fileName, &size)
                                                        : nullptr;
    if (!block) return 0;
    const int32_t added = GamepadMapping_ParseList(block, size_t(size));
    // The parsed mappings hold their own strings, so the block can be freed as soon as the list is
    // parsed.
    MemoryManager_Free(block);
    return added;
}

std::string GamepadMapping_GuidText(const uint8_t guid[16]) {
    char text[33];
    // Each call writes two digits and a terminator, and the next call overwrites that terminator.
    // The last one lands in the 33rd byte.
    for (int i = 0; i < 16; ++i) std::snprintf(text + 2 * i, 3, "%02x", guid[i]);
    return text;
}

const GamepadMapping* GamepadMapping_Find(const uint8_t guid[16]) {
    const std::string digits = GamepadMapping_GuidText(guid);
    // The backward search makes the newest row win when several share a GUID. Rows for other
    // platforms stay in the database but are never returned here, and stored digits may be in
    // either case.
    for (auto it = s_database.rbegin(); it != s_database.rend(); ++it) {
        if ((*it)->platform == MAPPING_RUNNING_PLATFORM && SameText((*it)->guid, digits)) return it->get();
    }
    return nullptr;
}

// The order matches the search in GamepadMapping_Find, so of several rows with the same GUID for
// the running platform, the first one listed is the one in use.
std::string GamepadMapping_DatabaseText() {
    std::string text;
    for (auto it = s_database.rbegin(); it != s_database.rend(); ++it) text += (*it)->ToString() + "\n";
    return text;
}

// Destroys the mappings, so pointers obtained earlier from GamepadMapping_Find or
// GamepadMapping_Add must not be used afterwards.
void GamepadMapping_ClearDatabase() { s_database.clear(); }

float getMappedPadValueForMappingInput(const GamepadMapping& mapping, int32_t input, const float* axes,
                                       int32_t axisCount, const float* buttons, int32_t buttonCount,
                                       const int32_t* hats, int32_t hatCount) {
    int32_t candidates[3] = {input, -1, -1};
    // A full axis tries its plus half, then its minus half, then the whole-axis entry. With
    // "+leftx:+a0,-leftx:-a0" and axis 0 at -0.4, the plus half refuses, and the minus half yields
    // d = 0.6 and the result -1 + 0.6 = -0.4.
    if (IsFullAxis(input)) {
        candidates[0] = input + 1;
        candidates[1] = input + 2;
        candidates[2] = input;
    }
    for (int32_t candidate : candidates) {
        if (candidate < 0 || candidate >= MAPPING_INPUT_COUNT) continue;
        const GamepadMappingEntry& entry = mapping.entries[candidate];
        if (entry.kind == MAPPING_NONE) continue;
        float d = 0;
        if (!EntryValue(entry, axes, axisCount, buttons, buttonCount, hats, hatCount, &d)) continue;
        // Full axes span -1 to 1, minus halves -1 to 0, and everything else 0 to 1. An unsigned
        // axis at 0.5 has d = 0.75, which gives 0.5 again on a full axis but 0.75 on a trigger.
        const float low = IsFullAxis(candidate) || IsNegativeHalf(candidate) ? -1.0f : 0.0f;
        const float high = IsNegativeHalf(candidate) ? 0.0f : 1.0f;
        return low + (high - low) * d;
    }
    // Reached when no candidate has an entry or every one that does refused its value; the role
    // then reads as at rest.
    return 0;
}

void GamepadMapping_Apply(const GamepadMapping& mapping, const float* axes, int32_t axisCount, const float* buttons,
                          int32_t buttonCount, const int32_t* hats, int32_t hatCount, GamepadDevice* pad) {
    // A mapping may name an index twice or one the device lacks: only distinct indices below the
    // raw counts take a raw value out of the unnamed tail.
    const std::vector<bool> namedButtons = NamedIndices(mapping, MAPPING_BUTTON, buttonCount);
    const std::vector<bool> namedAxes = NamedIndices(mapping, MAPPING_AXIS, axisCount);
    // With 12 raw buttons of which the mapping names 10 different ones, this makes 17 + 2 = 19.
    // The tail loops below fill exactly the places counted here, so both must use the same flags.
    std::vector<float> outButtons(size_t(GAMEPAD_MAPPED_BUTTONS + CountUnnamed(namedButtons)));
    std::vector<float> outAxes(size_t(GAMEPAD_MAPPED_AXES + CountUnnamed(namedAxes)));
    auto value = [&](int32_t input) {
        return getMappedPadValueForMappingInput(mapping, input, axes, axisCount, buttons, buttonCount, hats, hatCount);
    };
    // The first 16 roles have the same numbers as their output buttons. "back" is last in the
    // enum, after the sticks, and so needs its own line to land at 16.
    for (int32_t b = 0; b <= MAPPING_DPAD_RIGHT; ++b) outButtons[size_t(b)] = value(b);
    outButtons[GAMEPAD_MAPPED_BUTTONS - 1] = value(MAPPING_BACK);
    constexpr int32_t kAxes[GAMEPAD_MAPPED_AXES] = {MAPPING_LEFT_X, MAPPING_LEFT_Y, MAPPING_RIGHT_X, MAPPING_RIGHT_Y};
    for (int32_t a = 0; a < GAMEPAD_MAPPED_AXES; ++a) outAxes[size_t(a)] = value(kAxes[a]);
    size_t next = GAMEPAD_MAPPED_BUTTONS;
    // Unnamed buttons keep their raw order but close up: if only raw buttons 3 and 7 are unnamed,
    // they become 17 and 18.
    for (int32_t b = 0; b < buttonCount; ++b) {
        if (!namedButtons[size_t(b)]) outButtons[next++] = buttons[b];
    }
    next = GAMEPAD_MAPPED_AXES;
    for (int32_t a = 0; a < axisCount; ++a) {
        if (!namedAxes[size_t(a)]) outAxes[next++] = axes[a];
    }
    // The resize must come first, because SetState copies as many values as the pad's arrays hold.
    // The pad's hat arrays keep their size and values, as hats reach it only through the roles
    // mapped to them.
    pad->Resize(int32_t(outButtons.size()), int32_t(outAxes.size()));
    pad->SetState(outButtons.data(), outAxes.data());
}
