/*
 * Checks the measuring of translated texts against the pixel width of the boxes that hold them,
 * and the search for characters a font cannot draw. Each case writes a language file with a single
 * text into a folder of its own, then passes that folder to CheckTextWidths with fonts and sprites
 * built in memory. Glyphs advance by 6 or 8 pixels only, so every expected width can be added up
 * by hand. The fault lines that come back are compared with the one the case expects, or with
 * none.
 */
#include "gamedata/TextFit.h"

#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Fonts 0 to 15 with the printable ASCII: lower-case letters 6 pixels wide, everything else 8, so
// that upper-casing widens a text. Font 11 (Korean) also has U+C885 and font 10 U+00FC.
std::vector<datafile::FontDef> FixtureFonts() {
    // A font's place in this vector is the number the fault lines give it.
    std::vector<datafile::FontDef> fonts(16);
    for (size_t i = 0; i < fonts.size(); ++i) {
        fonts[i].name = "fnt_" + std::to_string(i);
        std::vector<uint16_t> characters;
        for (uint16_t c = 32; c <= 126; ++c) characters.push_back(c);
        if (i == 10) characters.push_back(0xfc);
        if (i == 11) characters.push_back(0xc885);
        for (uint16_t c : characters) {
            datafile::FontGlyphDef glyph;
            glyph.character = c;
            // The shift is what adds up to a text's width: the 14 characters of "START NEW GAME"
            // make 14 * 8 = 112.
            glyph.shift = int16_t(c >= 'a' && c <= 'z' ? 6 : 8);
            fonts[i].glyphs.push_back(glyph);
        }
    }
    return fonts;
}

// Only the plate's width varies between cases. The menu button's room follows it, less 4 pixels: a
// plate of 100 holds 96, one of 120 holds 116.
std::vector<gamedata::SpriteSource> FixtureSprites(int32_t plateWidth) {
    gamedata::SpriteSource plate, tab;
    plate.index = 935;
    plate.width = plateWidth;
    tab.index = 1381;
    tab.width = 100;
    return {plate, tab};
}

TEST(TextFit, MeasuresEachTextInItsLanguagesFontAgainstItsBox) {
    struct Case {
        const char* name;
        const char* language;
        const char* key;
        const char* text;
        int32_t plateWidth;
        const char* fault;  // a part of the one expected fault line; empty: no fault
    };
    const Case cases[] = {
        {"fits-the-plate", "en", "ui.menu.start", "Start", 100, ""},
        {"overflows-the-plate", "en", "ui.menu.start_new_game", "START NEW GAME", 100,
         "i18n/en.json: ui.menu.start_new_game (language en) is 112 px wide in font 15 (fnt_15); the menu button holds 96 px"},
        {"the-plate-width-is-the-sprites", "en", "ui.menu.start_new_game", "START NEW GAME", 120, ""},
        {"the-widest-line-counts", "en", "ui.menu.start_new_game", "START\nNEW GAME", 100, ""},
        // 34 px as written, 40 upper-cased: the row's room is 34.
        {"measured-upper-cased", "en", "ui.settings.off", "off!!", 100,
         "ui.settings.off (language en) is 40 px wide in font 7 (fnt_7); the value of a short option row holds 34 px"},
        {"other-languages-draw-with-set-one", "ger", "ui.menu.main_menu", "Hauptmen\xc3\xbc ganz!", 100,
         "i18n/ger.json: ui.menu.main_menu (language ger) is 98 px wide in font 10"},
        {"korean-draws-with-font-11", "kor", "ui.menu.quit", "\xec\xa2\x85\xeb\xa3\x8c", 100,
         "i18n/kor.json: ui.menu.quit: font 11 (fnt_11) has no glyph for U+B8CC (language kor)"},
        {"a-missing-glyph-outside-any-box", "ger", "levelname.world_1", "Turm \xec\xa2\x85", 100,
         "i18n/ger.json: levelname.world_1: font 10 (fnt_10) has no glyph for U+C885 (language ger)"},
    };
    for (const Case& c : cases) {
        const std::string folder = probe::MakeTestFolder(std::string("textfit-") + c.name);
        std::filesystem::create_directories(folder + "/i18n");
        // The dotted key as nested objects.
        std::string json = "\"" + std::string(c.text) + "\"";
        // Wraps from the last part of the key outwards: "ui.menu.start" first gives {"start":
        // ...}, then {"menu": {...}}. The first part has no dot left to find, so it is wrapped
        // after the loop.
        std::string key = c.key;
        for (size_t dot; (dot = key.rfind('.')) != std::string::npos; key.resize(dot)) {
            json = "{\"" + key.substr(dot + 1) + "\": " + json + "}";
        }
        json = "{\"" + key + "\": " + json + "}";
        // A JSON string may not hold a raw line break, so it is written as a backslash and an n.
        for (size_t at; (at = json.find('\n')) != std::string::npos;) json.replace(at, 1, "\\n");
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // it is read.
        std::ofstream(folder + "/i18n/" + c.language + ".json") << json;
        const std::vector<std::string> faults = gamedata::CheckTextWidths(folder, FixtureFonts(), FixtureSprites(c.plateWidth));
        if (*c.fault == 0) {
            EXPECT_TRUE(faults.empty()) << c.name << ": " << (faults.empty() ? "" : faults.front());
            continue;
        }
        // One text must give one fault, and front() below needs a line to be there.
        ASSERT_EQ(faults.size(), 1u) << c.name << ": " << (faults.empty() ? "no fault" : faults.back());
        EXPECT_NE(faults.front().find(c.fault), std::string::npos) << c.name << ": " << faults.front();
    }
}

}  // namespace
