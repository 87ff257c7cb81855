/*
 * Checks how the game finds and fills its texts, running the real game in a harness and calling
 * its scripts by name. Boot has to come first in a test, because the helpers use the game it
 * creates. A lookup goes through Str, which hands the key and optional JSON arguments to the
 * game's str script, or through Raised when the error itself is wanted. The first test uses a
 * small table of its own; the others use the game's tables, one of them with a broken Korean file
 * in front.
 */
#include "common/Exceptions.h"
#include "common/GameCode.h"
#include "game/GlobalSave.h"
#include "runtime/gc/GlobalRoots.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using harness::Value;

// What a failed lookup returns in place of a text; only a key with no usable part raises an error
// instead.
constexpr const char* kFallback = "ERROR: NO LOCALIZED STRING";
constexpr int kPolyglot = 190;

// A small table with the shapes a lookup meets: groups, texts, a number and an array where texts
// are looked for, plural forms, placeholders and references.
constexpr const char* kTestTable = R"json({
  "a": {
    "b": "AB",
    "group": {"x": "X"}, "num": 5, "arr": ["one", "two"], "yes": true,
    "apple__zero": "no apples", "apple__one": "one apple", "apple__plural": "{count} apples",
    "pear__plural": "{count} pears",
    "both": "both {count}", "both__plural": "plural",
    "hello": "Hello {name}!",
    "twice": "str(a.b) and str(a.b)", "lost": "see str(a.nothing)", "open": "see str(a.b",
    "built": "str(a.{part})", "empty": "[str()]",
    "ping": "ping str(a.pong)", "pong": "pong str(a.ping)"
  }
})json";

class LocalisationTest : public ::testing::Test {
protected:
    // The game with the test table and, when given, a Korean table of the save area in front of the
    // game's own.
    void Boot(const std::string& korean = {}) {
        // The file's stem is the locale's name, so set_locale with "test" picks this table.
        std::map<std::string, std::string> saves{{"i18n/test.json", kTestTable}};
        if (!korean.empty()) saves["i18n/kor.json"] = korean;
        game_ = std::make_unique<harness::GameHarness>(harness::Options(GAME_DATA, {}, saves));
        // ASSERT needs a function returning void, and a failure here skips the preparation below.
        ASSERT_TRUE(game_->boot());
        PrepareGlobalSave(*game_);
    }

    std::string Str(const std::string& key, const std::string& arguments = {}) {
        // An empty string is no JSON, so a call without arguments passes a default Value rather
        // than parsing.
        const Value parsed = arguments.empty() ? Value() : game_->call("json_parse", {Value::Of(arguments)});
        return game_->call("str", {Value::Of(key), parsed}).Text();
    }
    // What a call of the game's script raises, as text; empty when it raises nothing.
    std::string Raised(const std::string& key) {
        std::string thrown;
        const game::Code code{g_GlobalObject, g_GlobalObject};
        // The script is called directly with the key alone, so that what it raises arrives in the
        // second lambda as a game value; without an error, thrown keeps its empty start value.
        game::Try([&] { code.CallScript<"str">(key); }, [&](const game::Value& value) { thrown = value.Text(); });
        return thrown;
    }
    int Polyglots() { return int(game_->instances(kPolyglot).size()); }
    std::string Locale() { return game_->call("current_locale").Text(); }

    // Held by pointer because the save files are known only once Boot runs.
    std::unique_ptr<harness::GameHarness> game_;
};

TEST_F(LocalisationTest, LookupsWalkTheTableChooseFormsAndFillTexts) {
    Boot();
    game_->call("set_locale", {Value::Of("test")});
    ASSERT_EQ(Locale(), "test");
    // The arguments are JSON text, and an empty string means a call without them.
    struct Case {
        const char* key;
        const char* arguments;
        const char* text;
    };
    // Empty parts of a key are skipped, so "a..b" finds the same text as "a.b", while a path that
    // ends on anything but a text, or goes on past one, gives the fallback. With count 5,
    // "a.apple" has no text of its own, so "{count} apples" is taken and becomes "5 apples"; with
    // count 0, "a.pear" has no zero form and uses the plural. For "a.built", the placeholder first
    // makes "str(a.b)", which then becomes "AB".
    const Case cases[] = {
        {"a.b", "", "AB"},
        {"a..b", "", "AB"},
        {".a.b", "", "AB"},
        {"a.b.", "", "AB"},
        {"a.group", "", kFallback},
        {"a.num", "", kFallback},
        {"a.arr", "", kFallback},
        {"a.yes", "", kFallback},
        {"a.b.c", "", kFallback},
        {"a.nothing", "", kFallback},
        {"nothing.b", "", kFallback},
        // Plural forms stand in only for a missing text, and only for a numeric count.
        {"a.apple", R"({"count": 0})", "no apples"},
        {"a.apple", R"({"count": 1})", "one apple"},
        {"a.apple", R"({"count": 5})", "5 apples"},
        {"a.pear", R"({"count": 0})", "0 pears"},
        {"a.pear", R"({"count": 1})", "1 pears"},
        {"a.apple", R"({"count": "3"})", kFallback},
        {"a.apple", "", kFallback},
        {"a.plum", R"({"count": 5})", kFallback},
        {"a.both", R"({"count": 5})", "both 5"},
        {"a.hello", R"({"other": 1})", "Hello {name}!"},
        {"a.hello", R"({"name": 3})", "Hello 3!"},
        // References are replaced after the placeholders, each by its own lookup.
        {"a.twice", "", "AB and AB"},
        {"a.open", "", "see str(a.b"},
        {"a.built", R"({"part": "b"})", "AB"},
    };
    for (const Case& c : cases) EXPECT_EQ(Str(c.key, c.arguments), c.text) << c.key << " " << c.arguments;
    EXPECT_EQ(Str("a.lost"), std::string("see ") + kFallback);
    EXPECT_EQ(Str("a.empty"), std::string("[") + kFallback + "]") << "a reference without a key does not raise";

    // A cycle of references ends in the fallback text instead of recursing without end.
    const std::string cycle = Str("a.ping");
    // Searching back from position 0 can match only at the start, so this is a prefix test. Two
    // rounds are required, but the exact depth at which the cycle stops is left open.
    EXPECT_EQ(cycle.rfind("ping pong ping pong", 0), 0u) << cycle;
    EXPECT_TRUE(cycle.ends_with(kFallback)) << cycle;

    // Nothing is left of these keys once the dots are taken away, which raises an error, unlike a
    // well-formed key that is not found.
    for (const char* key : {"", "...", "."}) EXPECT_EQ(Raised(key), "Error: Invalid string lookup key") << key;
    EXPECT_EQ(Raised("a.b"), "");
}

TEST_F(LocalisationTest, TheBootsFirstTextMakesTheOneObjectOnEnglish) {
    Boot();
    // The boot's first text, a potion colour's name, made the object.
    ASSERT_EQ(Polyglots(), 1);
    EXPECT_EQ(Locale(), "en");
    EXPECT_EQ(Str("ui.menu.start"), "Start");
    EXPECT_TRUE(game_->call("variable_instance_get", {Value::Of(game_->instances(kPolyglot)[0]), Value::Of("_stringData")})
                    .Raw()->kind != VALUE_UNDEFINED);
    // Leaves the starting locale, so that the checks below can tell a kept locale from one set
    // back to English.
    game_->call("set_locale", {Value::Of("ger")});

    // A second object destroys itself and leaves the first one's locale.
    game_->call("instance_create_depth", {Value::Of(0), Value::Of(0), Value::Of(0), Value::Of(kPolyglot)});
    EXPECT_EQ(Polyglots(), 1);
    EXPECT_EQ(Locale(), "ger");
    EXPECT_EQ(Str("ui.menu.quit"), "Beenden");
    // The object outlives room changes, and its locale with it.
    game_->goto_room(2);
    game_->run(2);
    // Makes sure the room really changed, or the two checks after it would prove nothing.
    ASSERT_EQ(game_->room(), 2);
    EXPECT_EQ(Polyglots(), 1);
    EXPECT_EQ(Locale(), "ger");
    EXPECT_EQ(game_->call("translate", {Value::Of("as is")}).Text(), "as is");
}

TEST_F(LocalisationTest, LanguagesChooseTablesFontsAndOffsets) {
    Boot();
    game_->call("scr_init_languages");
    EXPECT_EQ(game_->global("language").Number(), 0);
    // The fonts are those for sizes 0 to 4, in that order.
    struct Case {
        double language;
        const char* locale;
        const char* quit;
        std::vector<double> fonts;
        double offset;
    };
    // Only language 0 has a different font for each size; the others use one font throughout.
    // Language 12 comes right after German, so its "en" shows that the locale is set back to
    // English and not left as it was, although the global keeps the number 12.
    const Case cases[] = {
        {0, "en", "Quit", {9, 13, 15, 7, 1}, 0},
        {6, "kor", "종료", {11, 11, 11, 11, 11}, 4},
        {3, "spa", "Salir", {10, 10, 10, 10, 10}, 4},
        {9, "chi_t", "離開", {10, 10, 10, 10, 10}, 4},
        {1.0, "ger", "Beenden", {10, 10, 10, 10, 10}, 4},
        {12, "en", "Quit", {13, 13, 13, 13, 13}, 0},
    };
    for (const Case& c : cases) {
        game_->call("scr_change_language", {Value::Of(c.language)});
        EXPECT_EQ(game_->global("language").Number(), c.language);
        EXPECT_EQ(Locale(), c.locale) << c.language;
        EXPECT_EQ(Str("ui.menu.quit"), c.quit) << c.language;
        std::vector<double> fonts;
        for (int size = 0; size < 5; ++size) fonts.push_back(game_->call("scr_get_font", {Value::Of(size)}).Number());
        EXPECT_EQ(fonts, c.fonts) << c.language;
        // Size 7 lies beyond the five sizes and gives font 13 in each language here, even where
        // sizes 0 to 4 all give another.
        EXPECT_EQ(game_->call("scr_get_font", {Value::Of(7)}).Number(), 13) << c.language;
        EXPECT_EQ(game_->call("scr_get_font_y_offset").Number(), c.offset) << c.language;
    }
    EXPECT_EQ(game_->call("scr_get_font_size", {Value::Of(0), Value::Of(-1)}).Number(), 13);
}

TEST_F(LocalisationTest, AMissingTableKeepsTheGameOnEnglish) {
    Boot();
    // German comes first, so that English afterwards can only come from the failed change.
    game_->call("set_locale", {Value::Of("ger")});
    game_->call("set_locale", {Value::Of("zzz")});
    EXPECT_TRUE(game_->running());
    EXPECT_EQ(Locale(), "en");
    EXPECT_EQ(Str("ui.menu.quit"), "Quit");
    const auto& console = game_->console();
    EXPECT_TRUE(std::any_of(console.begin(), console.end(), [](const std::string& line) {
        return line.find("Language file: i18n/zzz.json could not be read or does not exist") != std::string::npos;
    }));
}

TEST_F(LocalisationTest, ATableThatIsNoJsonGivesTheFallbackText) {
    // The JSON breaks off inside an object. Unlike a missing file, it does not send the game back
    // to English: the locale stays "kor" and lookups give the fallback.
    Boot("{\"ui\": {\"menu\": ");
    // Language 6 is Korean, which reads the broken table.
    game_->call("scr_change_language", {Value::Of(6)});
    EXPECT_TRUE(game_->running());
    EXPECT_EQ(Locale(), "kor");
    for (const char* key : {"ui.menu.start", "levelname.world_1.name", "x"}) EXPECT_EQ(Str(key), kFallback) << key;
    EXPECT_EQ(game_->call("ds_list_size", {game_->global("list_skin_sprites")}).Number(), 11) << "the catalogues are built";
    const auto& console = game_->console();
    // Only the file's path is looked for, so the rest of the message may change freely.
    EXPECT_TRUE(std::any_of(console.begin(), console.end(), [](const std::string& line) {
        return line.find("i18n/kor.json") != std::string::npos;
    }));
}

}  // namespace
