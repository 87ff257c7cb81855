// The demo's controller screen against the service stand-in: a line per made-up controller with its
// glyph, loaded once per file and freed with the screen, the handle lookups that stop once the
// service has handles, and the floating keyboard asked for from the pads.
#include "SteamDemoFixture.h"

#include "platform/window/GameWindowNative.h"
#include "runtime/code/Script.h"
#include "runtime/objects/ObjectBase.h"

#include <algorithm>

#include <SDL.h>

namespace {

using namespace steamdemo;
using harness::Value;

constexpr int kInputRoom = 139;

// A quad drawn with a texture of its own: where it lies.
struct Quad {
    float left, top, width, height;
};

class SteamInputTest : public Fixture {
protected:
    void Enter(std::vector<std::pair<const char*, const char*>> switches, const std::string& input = {}) {
        Boot(input, std::move(switches));
        Goto(kInputRoom);
    }
    int Screen() { return Only("Obj_Steam_Input"); }
    // What the screen's Draw hands over: the text's line tops and the quads of other textures (the
    // glyphs); the text comes first, so its texture is the first batch's.
    std::vector<Quad> Glyphs(const std::vector<CapturedBatch>& drawn) {
        std::vector<Quad> quads;
        for (const CapturedBatch& batch : drawn) {
            if (batch.texture == drawn[0].texture) continue;
            for (int32_t v = 0; v + 5 < batch.count; v += 6) {
                float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
                for (int32_t k = v; k < v + 6; ++k) {
                    const VertexTextured vertex = batch.At<VertexTextured>(k);
                    left = std::min(left, vertex.x), right = std::max(right, vertex.x);
                    top = std::min(top, vertex.y), bottom = std::max(bottom, vertex.y);
                }
                quads.push_back({left, top, right - left, bottom - top});
            }
        }
        return quads;
    }
    std::vector<CapturedBatch> TextOnly(const std::vector<CapturedBatch>& drawn) {
        std::vector<CapturedBatch> text;
        for (const CapturedBatch& batch : drawn) {
            if (batch.texture == drawn[0].texture) text.push_back(batch);
        }
        return text;
    }
    // The text's lines start near the rows (a glyph's top lies a little below its line's).
    void ExpectLinesAt(const std::vector<CapturedBatch>& text, const std::vector<float>& rows) {
        const std::vector<float> tops = LineTops(text);
        ASSERT_EQ(tops.size(), rows.size());
        for (size_t line = 0; line < rows.size(); ++line) EXPECT_NEAR(tops[line], rows[line], 6) << line;
    }
    int SpriteCount() {
        int count = 0;
        for (int sprite = 0; sprite < 2000; ++sprite) count += game_->call("sprite_exists", {Value::Of(sprite)}).Number() != 0;
        return count;
    }
    std::string LineText(int controller) {
        return std::to_string(controller) + ", MenuSelect = 0 - Xbox A button in this controller -> ";
    }
};

TEST_F(SteamInputTest, WithoutControllersNothingButTheRoomsLabelsIsDrawn) {
    Enter({});
    Run(2);
    EXPECT_TRUE(Drawn(Screen()).empty());
    EXPECT_TRUE(Calls("steam_input_get_glyph_png_for_action_origin").empty());
    EXPECT_TRUE(Lines("Loaded origin png ").empty());
}

TEST_F(SteamInputTest, TwoControllersGiveTwoLinesEachFollowedByTheOneGlyphLoadedOnce) {
    Enter({{"STEAMWORKS_INPUT_CONTROLLERS", "2"}});
    Run(2);
    const std::vector<CapturedBatch> drawn = Drawn(Screen());
    ASSERT_FALSE(drawn.empty());
    ExpectLinesAt(TextOnly(drawn), {100, 130});
    const std::vector<Quad> glyphs = Glyphs(drawn);
    ASSERT_EQ(glyphs.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const double width = game_->call("string_width", {Value::Of(LineText(i + 1))}).Number();
        EXPECT_EQ(glyphs[size_t(i)].left, 50 + width + 1) << "one pixel after the text, line " << i;
        EXPECT_EQ(glyphs[size_t(i)].top, 100 + 30 * i);
        EXPECT_EQ(glyphs[size_t(i)].width, 16);
        EXPECT_EQ(glyphs[size_t(i)].height, 16);
    }
    const std::vector<std::string> loaded = Lines("Loaded origin png ");
    ASSERT_EQ(loaded.size(), 1u) << "the controllers share the glyph's file";
    EXPECT_TRUE(loaded[0].ends_with("/steamworks_glyph_a.png")) << loaded[0];
    EXPECT_TRUE(MatchesScreen("game_steam_input"));
}

TEST_F(SteamInputTest, TheSixteenHandlesAreLookedUpEveryStepUntilTheServiceHasThem) {
    Enter({});
    const auto lookups = [&] {
        return Calls("steam_input_get_action_set_handle").size() + Calls("steam_input_get_digital_action_handle").size() +
               Calls("steam_input_get_analog_action_handle").size();
    };
    const size_t before = lookups();
    Run(3);
    EXPECT_EQ(lookups() - before, 3u * 16u) << "every handle again at each step while they are 0";
    const std::vector<LoggedCall> sets = Calls("steam_input_get_action_set_handle");
    ASSERT_GE(sets.size(), 3u);
    EXPECT_EQ(sets[0].arguments, "[\"ship_controls\"]");
    EXPECT_EQ(sets[2].arguments, "[\"thrust_action_layer\"]");
    setenv("STEAMWORKS_INPUT_HANDLES", "1", 1);
    set_.push_back("STEAMWORKS_INPUT_HANDLES");
    Run(1);
    const size_t resolved = lookups();
    Run(3);
    EXPECT_EQ(lookups(), resolved) << "resolved once, never fetched again";
}

TEST_F(SteamInputTest, TheFourthFaceButtonOnTwoPadsInOneStepOpensTheKeyboardOnce) {
    Enter({}, "frame 1 pad 0 attach xbox\nframe 1 pad 1 attach xbox\nframe 6 pad 0 hold y 1\nframe 6 pad 1 hold y 1\n");
    RunTo(8);
    const std::vector<LoggedCall> shown = Calls("steam_show_floating_gamepad_text_input");
    ASSERT_EQ(shown.size(), 1u);
    const double x = game_->call("window_get_x").Number(), y = game_->call("window_get_y").Number();
    const double width = game_->call("window_get_width").Number(), height = game_->call("window_get_height").Number();
    const auto number = [](double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.1f", value);
        return std::string(text);
    };
    EXPECT_EQ(shown[0].arguments, "[0.0," + number(x) + "," + number(y / 2) + "," + number(width) + "," +
                                      number(height / 2) + "]");
    EXPECT_EQ(Lines("floating show result = 1").size(), 1u);
}

TEST_F(SteamInputTest, ARightClickSetsTheTextBeamCursorAndOpensTheKeyboard) {
    Enter({});
    Run(1);
    SDL_Window* window = platform::GameWindow_Native();
    ASSERT_NE(window, nullptr);
    for (const uint32_t type : {uint32_t(SDL_MOUSEBUTTONDOWN), uint32_t(SDL_MOUSEBUTTONUP)}) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_RIGHT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = 300, event.button.y = 200;
        event.button.windowID = SDL_GetWindowID(window);
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        Run(1);
    }
    EXPECT_EQ(game_->call("window_get_cursor").Number(), -4);
    EXPECT_EQ(Calls("steam_show_floating_gamepad_text_input").size(), 1u);
    EXPECT_EQ(Lines("floating show result = 1").size(), 1u);
}

TEST_F(SteamInputTest, AGlyphThatCannotBeLoadedLeavesItsLineWithoutOneAndNoError) {
    Enter({{"STEAMWORKS_INPUT_CONTROLLERS", "1"}, {"STEAMWORKS_GLYPH_MISSING", "1"}});
    Run(3);
    ASSERT_TRUE(game_->running());
    const std::vector<CapturedBatch> drawn = Drawn(Screen());
    ExpectLinesAt(drawn, {100});
    EXPECT_TRUE(Glyphs(drawn).empty());
    EXPECT_EQ(Lines("Loaded origin png ").size(), 1u) << "tried once, not at every frame";
    for (const std::string& line : game_->console()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

TEST_F(SteamInputTest, VisitingTheScreenTwentyTimesLeavesNoGlyphSpriteBehind) {
    Enter({{"STEAMWORKS_INPUT_CONTROLLERS", "2"}});
    Goto(kMainRoom);
    const int sprites = SpriteCount();
    for (int visit = 0; visit < 20; ++visit) {
        Goto(kInputRoom);
        Run(1);
        Goto(kMainRoom);
    }
    EXPECT_EQ(SpriteCount(), sprites);
    EXPECT_EQ(Lines("Loaded origin png ").size(), 20u) << "each visit that draws loads the glyph again";
}

// The table names of the Create code's records and methods end so.
constexpr char kCreateCode[] = "ovl_Object_Obj_Steam_Input_Create_0";

std::string RecordName(const std::string& chain) { return "ovl_Script____struct___" + chain + "_" + kCreateCode; }

class SteamInputRecordsTest : public SteamInputTest {
protected:
    // A value as text: a record as its number and its members in name order, an array as its
    // elements, anything else as `string` gives it.
    std::string Describe(const Value& value) {
        if (game_->call("is_array", {value}).Number() != 0) {
            std::string text = "[";
            const int length = int(game_->call("array_length", {value}).Number());
            for (int i = 0; i < length; ++i) {
                text += (i ? "," : "") + Describe(game_->call("array_get", {value, Value::Of(i)}));
            }
            return text + "]";
        }
        if (game_->call("is_struct", {value}).Number() == 0) return game_->call("string", {value}).Text();
        const Value names = game_->call("variable_struct_get_names", {value});
        std::vector<std::string> members;
        for (int i = 0; i < int(game_->call("array_length", {names}).Number()); ++i) {
            members.push_back(game_->call("array_get", {names, Value::Of(i)}).Text());
        }
        std::sort(members.begin(), members.end());
        std::string text = MadeBy(value) + "{";
        for (size_t i = 0; i < members.size(); ++i) {
            text += (i ? "," : "") + members[i] + ":" +
                    Describe(game_->call("variable_struct_get", {value, Value::Of(members[i])}));
        }
        return text + "}";
    }
    // The number of the struct literal whose constructor made the record ("" for none).
    static std::string MadeBy(const Value& record) {
        const char* made = record.Raw()->object->className;
        const std::string name = made ? made : "";
        const std::string prefix = "ovl_Script____struct___";
        if (!name.starts_with(prefix)) return "";
        return name.substr(prefix.size(), name.find('_', prefix.size()) - prefix.size());
    }
    // A record made by the constructor of that table name, as a struct literal makes it.
    Value Build(const std::string& table) { return game_->call("@@NewOVLObject@@", {Constructor(table)}); }
    Value Build(const std::string& table, double a, double b, double c) {
        return game_->call("@@NewOVLObject@@", {Constructor(table), Value::Of(a), Value::Of(b), Value::Of(c)});
    }
    static Value Constructor(const std::string& table) {
        const int32_t script = Script_Find(table.c_str());
        EXPECT_GE(script, 0) << table;
        return Value::Of(CALLABLE_SCRIPT_BASE + script);
    }
};

TEST_F(SteamInputRecordsTest, CreateMakesItsRecordsAndMethodsThroughTheirTableEntries) {
    Enter({});
    Run(1);
    const int screen = Screen();
    EXPECT_EQ(Describe(game_->var(screen, "spriteMap")), "8{}");
    EXPECT_EQ(MadeBy(game_->var(screen, "action_sets")), "9");
    EXPECT_EQ(MadeBy(game_->var(screen, "digital_actions")), "10");
    EXPECT_EQ(MadeBy(game_->var(screen, "analog_actions")), "11");
    EXPECT_EQ(Describe(Build(RecordName("9"), 5, 0, 0)), "9{ship_controls:5}") << "the first value given";
    const std::pair<const char*, const char*> kMethods[] = {
        {"ensureSpriteExists", "2280"}, {"showFloatingKeyboard", "6161"}, {"update_handles", "12202"}};
    for (const auto& [method, number] : kMethods) {
        EXPECT_EQ(game_->call("script_get_name", {game_->var(screen, method)}).Text(),
                  std::string("ovl_Script_anon_") + kCreateCode + "_" + number + "_" + kCreateCode);
    }
}

// The trigger-effect records, each from its own constructor; a record holds new records of the
// constructors nested in its own.
TEST_F(SteamInputRecordsTest, EveryTriggerEffectRecordStartsWithItsFields) {
    Enter({});
    const std::string zeros = "[0,0,0,0,0,0,0,0,0,0]";
    const std::string feedback = "15{position:0,strength:0}", weapon = "16{end_position:0,start_position:0,strength:0}",
                      vibration = "17{amplitude:0,frequency:0,position:0}", multiFeedback = "18{strength:" + zeros + "}",
                      slope = "19{end_position:0,end_strength:0,start_position:0,start_strength:0}",
                      multiVibration = "20{amplitude:" + zeros + ",frequency:0}";
    const std::string data = "14{feedback_param:" + feedback + ",multiple_position_feedback_param:" + multiFeedback +
                             ",multiple_position_vibration_param:" + multiVibration + ",slope_feedback_param:" + slope +
                             ",vibration_param:" + vibration + ",weapon_param:" + weapon + "}";
    const struct {
        std::string chain, made;
    } kRecords[] = {
        {"13", "13{command_data:" + data + ",mode:6}"},
        {"14____struct___13", data},
        {"15____struct___14____struct___13", feedback},
        {"16____struct___14____struct___13", weapon},
        {"17____struct___14____struct___13", vibration},
        {"18____struct___14____struct___13", multiFeedback},
        {"19____struct___14____struct___13", slope},
        {"20____struct___14____struct___13", multiVibration},
        {"21", "21{command_data:22{},mode:0}"},
        {"22____struct___21", "22{}"},
    };
    for (const auto& [chain, made] : kRecords) EXPECT_EQ(Describe(Build(RecordName(chain))), made) << chain;
    EXPECT_EQ(Describe(Build(RecordName("12"), 3, 40, 7)), "12{command:[40,7],trigger_mask:3}");
    for (const std::string& line : game_->console()) EXPECT_EQ(line.find("ERROR"), std::string::npos) << line;
}

}  // namespace
