/*
 * Turns the options chunk into g_GameOptions, whichever of two layouts the file uses. The sign of
 * the first word picks the layout; the newer one packs its flags into bits of one word, the older
 * one spends a word on each, and tables pair each position with the member it sets. Both end in
 * the same list of named constants, some of which are settings for the runner and not for the
 * game. GameOptions_Reset runs before a load, and the header must have been read by then, since
 * the format version decides whether one flag is present.
 */
#include "core/datafile/GameOptions.h"
#include "core/frame/Window.h"

#include "core/variables/DecimalText.h"
#include "core/datafile/GameData.h"
#include "core/startup/RunnerSettings.h"
#include "data/files/SavePaths.h"
#include "graphics/drawing/DrawState.h"
#include "runtime/values/Array.h"
#include "runtime/containers/GameDataView.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

GameOptions g_GameOptions;

namespace {

constexpr int32_t kNewLayoutVersion = 2;
// Payload offset of the constant count in each layout, directly behind the last fixed word that is
// read (56 in the newer, 136 in the older).
constexpr uint32_t kNewConstantsAt = 60;
constexpr uint32_t kOldConstantsAt = 140;

// Flags that the newer layout keeps in one word of option bits, by bit.
struct OptionBit {
    int bit;
    bool GameOptions::*field;
};
// Bits 0 and 23 are left out because they need more than a copy: one also depends on a runner
// setting, the other on the format version. Bits 7, 19, 26, 30 and 31 are not read.
constexpr OptionBit kOptionBits[] = {
    {1, &GameOptions::optionA},
    {2, &GameOptions::audioGroupsEnabled},
    {3, &GameOptions::optionB},
    {4, &GameOptions::showCursor},
    {5, &GameOptions::optionC},
    {6, &GameOptions::optionD},
    {8, &GameOptions::optionE},
    {9, &GameOptions::altEnterFullscreen},
    {10, &GameOptions::optionF},
    {11, &GameOptions::optionG},
    {12, &GameOptions::optionH},
    {13, &GameOptions::optionI},
    {14, &GameOptions::optionJ},
    {15, &GameOptions::pauseWhenInactive},
    {16, &GameOptions::optionM},
    {17, &GameOptions::optionN},
    {18, &GameOptions::optionO},
    {20, &GameOptions::optionP},
    {21, &GameOptions::errorsAbort},
    {22, &GameOptions::optionQ},
    {24, &GameOptions::optionK},
    {25, &GameOptions::optionL},
    {27, &GameOptions::wholePixelCollision},
    {28, &GameOptions::fileSandboxOff},
    {29, &GameOptions::arrayCopyOnWrite},
};
constexpr int kFullscreenBit = 0;
constexpr int kOptionRBit = 23;

// Flags that the older layout keeps one per word, by offset.
struct OptionWord {
    uint32_t offset;
    bool GameOptions::*field;
};
// The offsets skipped here are either read one by one in LoadOldLayout, because they hold numbers
// or need a condition, or not read at all. The sandbox, whole-pixel collision and array
// copy-on-write flags have no word in this layout and keep the value they had.
constexpr OptionWord kOptionWords[] = {
    {4, &GameOptions::optionA},    {8, &GameOptions::audioGroupsEnabled},
    {12, &GameOptions::optionB},   {16, &GameOptions::showCursor},
    {24, &GameOptions::optionC},   {28, &GameOptions::optionD},
    {52, &GameOptions::optionE},   {60, &GameOptions::altEnterFullscreen},
    {64, &GameOptions::optionF},   {68, &GameOptions::optionG},
    {72, &GameOptions::optionH},   {76, &GameOptions::optionI},
    {80, &GameOptions::optionJ},   {88, &GameOptions::pauseWhenInactive},
    {92, &GameOptions::optionM},   {108, &GameOptions::optionN},
    {116, &GameOptions::optionO},  {124, &GameOptions::optionP},
    {128, &GameOptions::errorsAbort}, {132, &GameOptions::optionQ},
};

// An unsigned integer in C notation (decimal, 0x hexadecimal or leading-0 octal), wrapping like a
// 32-bit unsigned conversion: "-1" is 0xffffffff, and magnitudes beyond 32 bits saturate.
uint32_t UnsignedText(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    // The sign is taken off by hand so that the range test below sees the bare magnitude.
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    // strtoull accepts a sign of its own, so without this test "+-5" would be read as a number; it
    // gives 0.
    if (*text == '-' || *text == '+') return 0;
    // Base 0 lets the prefix choose the notation: "0x10" is 16, "010" is 8 and "10" is 10. Text
    // without digits gives 0.
    const unsigned long long magnitude = std::strtoull(text, nullptr, 0);
    // Tested before the sign is applied, so a negative number that is too large also becomes
    // 0xffffffff. Input beyond 64 bits lands here too, since strtoull then returns its maximum.
    if (magnitude > UINT32_MAX) return UINT32_MAX;
    return negative ? uint32_t(0u - uint32_t(magnitude)) : uint32_t(magnitude);
}

// Goes through the list twice: the first pass applies the two runner settings and counts the
// remaining entries, the second fills arrays of that size. Each entry is two words, references to
// the name and value texts. With the count at 60, entry 2 has its name at 80 and its value at 84.
void ReadConstants(GameDataChunk& chunk, uint32_t at) {
    GameOptions& o = g_GameOptions;
    const uint32_t count = chunk.U32(at);
    // Checks the whole list before anything is sized from `count`. The product is made in 64 bits
    // so that a large count cannot wrap, and on failure the constants stay as they were.
    if (!chunk.Require(at + 4, uint64_t(count) * 8)) return;
    GameDataView& file = *chunk.file;
    auto text = [&](uint64_t offset) {
        // A reference that yields no text is read as an empty string, so the comparisons below
        // never get null.
        const char* value = file.String(chunk.U32(offset));
        return value ? value : "";
    };

    int32_t stored = int32_t(count);
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = text(at + 4 + uint64_t(i) * 8);
        const char* value = text(at + 8 + uint64_t(i) * 8);
        if (std::strcmp(name, "@@SleepMargin") == 0) {
            g_RunnerSettings.sleepMargin = DecimalText_ToInt32(value);
            --stored;
        } else if (std::strcmp(name, "@@DrawColour") == 0) {
            o.drawColour = UnsignedText(value);
            o.drawColourGiven = true;
            // The draw state has its own copies, so the colour must be written there as well as to
            // the options.
            g_DrawState.DrawDefaultColour = g_DrawState.colour = o.drawColour;
            --stored;
        }
    }

    struct VersionConstant {
        const char* name;
        int32_t GameOptions::*field;
    };
    static constexpr VersionConstant kVersions[] = {
        {"@@VersionMajor", &GameOptions::versionMajor},
        {"@@VersionMinor", &GameOptions::versionMinor},
        {"@@VersionBuild", &GameOptions::versionBuild},
        {"@@VersionRevision", &GameOptions::versionRevision},
    };
    // Version constants are still part of this number although they take no slot. Five entries
    // with one draw colour and one major version give 4: three slots are filled and the last stays
    // empty.
    o.constantCount = stored;
    o.constantNames.assign(size_t(stored), std::string());
    o.constantValues.assign(size_t(stored), std::string());
    size_t next = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = text(at + 4 + uint64_t(i) * 8);
        const char* value = text(at + 8 + uint64_t(i) * 8);
        // Must name the same constants that the first pass took out of the count, or the slots
        // would no longer match the entries.
        if (std::strcmp(name, "@@SleepMargin") == 0 || std::strcmp(name, "@@DrawColour") == 0) continue;
        bool isVersion = false;
        for (const VersionConstant& version : kVersions) {
            if (std::strcmp(name, version.name) != 0) continue;
            o.*version.field = DecimalText_ToInt32(value);
            isVersion = true;
        }
        // The bound keeps the writes inside the arrays even if the two passes should disagree.
        if (isVersion || next >= o.constantNames.size()) continue;
        o.constantNames[next] = name;
        o.constantValues[next] = value;
        ++next;
    }
}

void LoadNewLayout(GameDataChunk& chunk) {
    GameOptions& o = g_GameOptions;
    const uint32_t bits = chunk.U32(8);
    // The runner's windowed setting wins over the file, here and in the older layout.
    o.fullscreen = (bits >> kFullscreenBit & 1) && !g_RunnerSettings.inAWindow;
    // Every listed flag is written, set or clear. For the word 0x16, bits 1, 2 and 4 are set,
    // which turns on optionA, audioGroupsEnabled and showCursor.
    for (const OptionBit& option : kOptionBits) o.*option.field = bits >> option.bit & 1;
    // Below format version 5 the bit is ignored and optionR keeps the value that the reset carried
    // over.
    if (g_GameData.formatVersion >= 5) o.optionR = bits >> kOptionRBit & 1;
    o.numberA = chunk.I32(16);
    o.windowColour = chunk.U32(20);
    o.numberB = chunk.I32(36);
    o.numberC = chunk.I32(40);
    o.dataReference = chunk.I32(52);
    o.numberD = chunk.U32(56) != 0;
    ReadConstants(chunk, kNewConstantsAt);
}

void LoadOldLayout(GameDataChunk& chunk) {
    GameOptions& o = g_GameOptions;
    o.fullscreen = chunk.U32(0) != 0 && !g_RunnerSettings.inAWindow;
    for (const OptionWord& option : kOptionWords) o.*option.field = chunk.U32(option.offset) != 0;
    // This layout has no words for these two, so they are cleared explicitly; the reset would
    // otherwise let values from an earlier load through.
    o.optionK = o.optionL = false;
    o.numberA = chunk.I32(20);
    o.windowColour = chunk.U32(32);
    o.numberB = chunk.I32(56);
    o.numberC = chunk.I32(84);
    o.dataReference = chunk.I32(104);
    o.numberD = chunk.U32(112) != 0;
    if (g_GameData.formatVersion >= 5) o.optionR = chunk.U32(136) != 0;
    ReadConstants(chunk, kOldConstantsAt);
}

}  // namespace

// Returns the options to their defaults except for the members copied here. Several of those are
// not written by every load: the version numbers need a matching constant, optionR a format
// version of 5 or more, and the sandbox, collision and array flags the newer layout. For them the
// earlier value stays in force.
void GameOptions_Reset() {
    GameOptions& o = g_GameOptions;
    GameOptions fresh;
    fresh.audioGroupsEnabled = o.audioGroupsEnabled;
    fresh.optionK = o.optionK;
    fresh.optionL = o.optionL;
    fresh.dataReference = o.dataReference;
    fresh.optionR = o.optionR;
    fresh.fileSandboxOff = o.fileSandboxOff;
    fresh.wholePixelCollision = o.wholePixelCollision;
    fresh.arrayCopyOnWrite = o.arrayCopyOnWrite;
    fresh.versionMajor = o.versionMajor;
    fresh.versionMinor = o.versionMinor;
    fresh.versionBuild = o.versionBuild;
    fresh.versionRevision = o.versionRevision;
    o = std::move(fresh);
    g_RunnerSettings.showErrors = true;
}

bool GameOptions_Load(GameDataChunk& chunk) {
    // The older layout starts with its fullscreen flag, so a negative first word marks the newer
    // one, whose version follows in the second word. Any version but 2 is refused before a member
    // has been written.
    if (chunk.I32(0) < 0) {
        if (chunk.I32(4) != kNewLayoutVersion) return false;
        LoadNewLayout(chunk);
    } else {
        LoadOldLayout(chunk);
    }
    // The sandbox and the arrays work from their own switches, so the loaded flags have to be
    // passed on here; changing g_GameOptions later does not reach them.
    SavePaths_SetSandboxDisabled(g_GameOptions.fileSandboxOff);
    Array_CopyOnWrite = g_GameOptions.arrayCopyOnWrite;
    // The window is made before the options are read, so it takes their clear colour now.
    Window_SetColour(g_GameOptions.windowColour);
    return true;
}
