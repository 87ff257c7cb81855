#include "gamedata/TextFit.h"

#include "gamedata/Json.h"
#include "platform/UserLocale.h"

#include <cstdio>

#include <algorithm>
#include <filesystem>
#include <span>

namespace gamedata {

const Language kLanguages[10] = {{"en", 0},  {"ger", 1}, {"fre", 1}, {"spa", 1}, {"mex", 1},
                                 {"por", 1}, {"kor", 2}, {"jap", 1}, {"chi", 1}, {"chi_t", 1}};

namespace {

// Font set 0's font per size class (huge, big, medium, small, tiny); sets 1 and 2 draw every class
// with one font.
constexpr int32_t kEnglishFonts[5] = {9, 13, 15, 7, 1};
constexpr int32_t kSetFonts[3] = {-1, 10, 11};

constexpr uint32_t kReplacement = 0xfffd;

// A box that the game draws texts in: the texts' keys, the size class of their font, whether the
// game upper-cases them, and the room they have: a sprite's width less an inset, or a fixed width
// where the room lies between other elements.
struct Box {
    const char* what;
    std::span<const char* const> keys;
    SizeClass sizeClass;
    bool upper;
    int32_t sprite;  // -1: `room` is the width itself
    int32_t room;    // with a sprite: the inset taken off its width (rim and text outline, both sides)
};

// Menu buttons centre their label on the 100-pixel plate (sprite 935), inside its 1-pixel rim and
// the text's 1-pixel outline.
const char* const kMenuButtons[] = {"ui.menu.start",    "ui.menu.continue",       "ui.menu.credits",
                                    "ui.menu.delete",   "ui.menu.copy",           "ui.menu.options",
                                    "ui.menu.quit",     "ui.menu.start_new_game", "ui.menu.main_menu",
                                    "ui.menu.back_to_hub"};
// The options tabs centre their upper-cased label on the tab's 100-pixel box (sprite 1381).
const char* const kTabs[] = {"ui.settings.video.video", "ui.settings.audio.audio", "ui.settings.gameplay.gameplay",
                             "ui.settings.controls.controls"};
// Rows with their left arrow at x 198 (choices and sliders): the label ends 8 pixels before it.
const char* const kWideRowLabels[] = {
    "ui.settings.video.display_mode",     "ui.settings.gameplay.language",         "ui.settings.gameplay.controls_type",
    "ui.settings.gameplay.smart_controls_sensitivity",
    "ui.settings.video.screenshake",      "ui.settings.video.particle_density",    "ui.settings.audio.master_volume",
    "ui.settings.audio.music_volume",     "ui.settings.audio.sound_volume",        "ui.settings.audio.ambient_volume",
    "ui.settings.gameplay.throw_indicator_size"};
// Rows with their left arrow at x 316 (on/off and the window scale).
const char* const kShortRowLabels[] = {
    "ui.settings.video.window_scale",           "ui.settings.video.v-sync",
    "ui.settings.audio.mute_on_focus_loss",     "ui.settings.gameplay.show_game_timer",
    "ui.settings.gameplay.show_level_timer",    "ui.settings.gameplay.show_death_counter",
    "ui.settings.gameplay.auto_skip_level_clear", "ui.settings.gameplay.show_level_name_box"};
// A wide row's upper-cased value sits between arrows 160 pixels apart, each 8 pixels wide.
const char* const kWideRowValues[] = {"ui.settings.video.display_mode_windowed", "ui.settings.video.display_mode_borderless",
                                      "ui.settings.video.display_mode_fullscreen", "ui.settings.gameplay.smart_controls_raw",
                                      "ui.settings.gameplay.smart_controls_smart", "language_name_for_language_select"};
// A short row's value sits between arrows 42 pixels apart.
const char* const kShortRowValues[] = {"ui.settings.on", "ui.settings.off"};

const Box kBoxes[] = {
    {"menu button", kMenuButtons, SizeClass::Medium, false, 935, 4},
    {"options tab", kTabs, SizeClass::Small, true, 1381, 4},
    {"label of a wide option row", kWideRowLabels, SizeClass::Medium, false, -1, 190},
    {"label of a short option row", kShortRowLabels, SizeClass::Medium, false, -1, 308},
    {"value of a wide option row", kWideRowValues, SizeClass::Small, true, -1, 152},
    {"value of a short option row", kShortRowValues, SizeClass::Small, true, -1, 34},
};

// The lines of a text, split at line feeds.
std::vector<std::vector<uint32_t>> Lines(const std::vector<uint32_t>& text) {
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t c : text) {
        if (c == '\n') lines.emplace_back();
        else lines.back().push_back(c);
    }
    return lines;
}

std::string Hex(uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", c);
    return text;
}

// The room of a box: a fixed width, or its sprite's width less the inset; -1 when the sprite is
// not in the game.
int32_t Room(const Box& box, const std::vector<SpriteSource>& sprites) {
    if (box.sprite < 0) return box.room;
    const auto s = std::find_if(sprites.begin(), sprites.end(), [&](const SpriteSource& x) { return x.index == box.sprite; });
    return s == sprites.end() ? -1 : s->width - box.room;
}

void Flatten(json_object* value, const std::string& key, std::vector<std::pair<std::string, std::string>>& out) {
    switch (json_object_get_type(value)) {
    case json_type_string:
        out.emplace_back(key, json_object_get_string(value));
        break;
    case json_type_object: {
        json_object_object_foreach(value, name, member) Flatten(member, key.empty() ? name : key + "." + name, out);
        break;
    }
    case json_type_array:
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            Flatten(json_object_array_get_idx(value, i), key + "." + std::to_string(i), out);
        }
        break;
    default:
        break;
    }
}

}  // namespace

int32_t FontOfClass(int32_t fontSet, SizeClass sizeClass) {
    return fontSet == 0 ? kEnglishFonts[int32_t(sizeClass)] : kSetFonts[fontSet];
}

std::vector<std::string> LanguagesOfFont(int32_t font) {
    std::vector<std::string> codes;
    for (const Language& language : kLanguages) {
        for (int32_t c = 0; c < 5; ++c) {
            if (FontOfClass(language.fontSet, SizeClass(c)) == font) {
                codes.push_back(language.code);
                break;
            }
        }
    }
    return codes;
}

std::optional<std::vector<std::pair<std::string, std::string>>> LoadLocaleTexts(const std::string& sourceDirectory,
                                                                               const std::string& code) {
    const std::string path = sourceDirectory + "/i18n/" + code + ".json";
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    const JsonFile table(path);
    if (!json_object_is_type(table.Root(), json_type_object)) table.Fail("", code + ".json holds an object");
    std::vector<std::pair<std::string, std::string>> texts;
    Flatten(table.Root(), "", texts);
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::vector<uint32_t> CodePoints(const std::string& text) {
    std::vector<uint32_t> points;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        uint32_t c = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const uint8_t next = uint8_t(text[i + k]);
            valid = (next >> 6) == 2;
            c = c << 6 | (next & 0x3f);
        }
        points.push_back(valid ? c : kReplacement);
        i += valid ? length : 1;
    }
    return points;
}

std::vector<uint32_t> UpperCase(const std::vector<uint32_t>& text) {
    std::vector<uint32_t> upper;
    upper.reserve(text.size());
    for (uint32_t c : text) upper.push_back(platform::UserLocale_ToUpper(c));
    return upper;
}

int32_t MeasureLine(const datafile::FontDef& font, const std::vector<uint32_t>& line, uint32_t* missing) {
    int32_t width = 0;
    const datafile::FontGlyphDef* previous = nullptr;
    for (uint32_t c : line) {
        const auto glyph = std::lower_bound(font.glyphs.begin(), font.glyphs.end(), c,
                                            [](const datafile::FontGlyphDef& g, uint32_t code) { return g.character < code; });
        if (glyph == font.glyphs.end() || glyph->character != c) {
            if (*missing == 0) *missing = c;
            previous = nullptr;
            continue;
        }
        if (previous) {
            for (const auto& [before, amount] : glyph->kerning) {
                if (before == previous->character) width += amount;
            }
        }
        width += glyph->shift;
        previous = &*glyph;
    }
    return width;
}

std::vector<std::string> CheckTextWidths(const std::string& sourceDirectory, const std::vector<datafile::FontDef>& fonts,
                                         const std::vector<SpriteSource>& sprites) {
    std::vector<std::string> faults;
    const auto fontAt = [&](int32_t index) { return index >= 0 && size_t(index) < fonts.size() ? &fonts[size_t(index)] : nullptr; };
    for (const Language& language : kLanguages) {
        const auto texts = LoadLocaleTexts(sourceDirectory, language.code);
        if (!texts) continue;
        const std::string table = std::string("i18n/") + language.code + ".json";
        std::vector<int32_t> setFonts;
        for (int32_t c = 0; c < 5; ++c) setFonts.push_back(FontOfClass(language.fontSet, SizeClass(c)));
        std::sort(setFonts.begin(), setFonts.end());
        setFonts.erase(std::unique(setFonts.begin(), setFonts.end()), setFonts.end());
        for (const auto& [key, text] : *texts) {
            const std::vector<uint32_t> points = CodePoints(text);
            for (int32_t index : setFonts) {
                // A game without the font (a small test game) has nothing to measure with.
                const datafile::FontDef* font = fontAt(index);
                if (!font) continue;
                uint32_t missing = 0;
                for (const std::vector<uint32_t>& line : Lines(points)) MeasureLine(*font, line, &missing);
                if (missing) {
                    faults.push_back(table + ": " + key + ": font " + std::to_string(index) + " (" + font->name +
                                     ") has no glyph for " + Hex(missing) + " (language " + language.code + ")");
                }
            }
            for (const Box& box : kBoxes) {
                if (std::find_if(box.keys.begin(), box.keys.end(), [&name = key](const char* k) { return name == k; }) == box.keys.end()) continue;
                const int32_t index = FontOfClass(language.fontSet, box.sizeClass);
                const datafile::FontDef* font = fontAt(index);
                const int32_t room = Room(box, sprites);
                if (!font || room < 0) continue;
                int32_t width = 0;
                uint32_t missing = 0;
                for (const std::vector<uint32_t>& line : Lines(box.upper ? UpperCase(points) : points)) {
                    width = std::max(width, MeasureLine(*font, line, &missing));
                }
                if (width > room) {
                    faults.push_back(table + ": " + key + " (language " + language.code + ") is " + std::to_string(width) +
                                     " px wide in font " + std::to_string(index) + " (" + font->name + "); the " + box.what +
                                     " holds " + std::to_string(room) + " px");
                }
            }
        }
    }
    return faults;
}

}  // namespace gamedata
