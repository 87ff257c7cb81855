/*
 * Checks the way from game sources to a data file and back. Most tests write an edited copy of the
 * fixture, compile it in this process, and compare the text dump or the message of the thrown
 * SourceError. Others start the tool or the runner as a program, or read the real game's sources
 * and finished data file through the paths in the GAME_ macros. Expected numbers such as code
 * indices, instance ids and fault lines follow from line positions in the fixture, so a line added
 * there shifts them.
 */
#include "gamedata/FixtureSources.h"

#include "gamedata/Compile.h"
#include "gamedata/Dump.h"
#include "gamedata/GameSource.h"
#include "gamedata/Locales.h"
#include "gamedata/RoomCode.h"
#include "gamedata/SourceError.h"
#include "core/datafile/GameOptions.h"
#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"
#include "runtime/containers/GameDataView.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace {

using fixture::Compile;
using fixture::kFixture;
using fixture::WriteSources;

TEST(GameDataTool, BindsNamesFromTheListing) {
    const std::string folder = WriteSources("binds");
    std::string dump, error;
    // Compile is free to throw here, which also fails the test; the assertion covers a file that
    // compiles but cannot be read back.
    ASSERT_TRUE(gamedata::DumpDataFile(Compile(folder), dump, error)) << error;
    std::string missing;
    EXPECT_TRUE(probe::InOrder(dump, {
        "extension ext_store version 2.1.0\n", "  file libstore.so init store_init final \n",
        "  function store_open id 0 result 1 external store_open arguments 1 2\n",
        "  function store_close id 1 result 2 external store_close_all arguments\n",
        "  option key type 2 value YWI=\n",  // the value in Base64
        "script 0 ovl_Script_scr_jump code 6\n",
        // A struct literal's constructor is marked as one: new may call it.
        "script 1 ovl_Script____struct___1_scr_jump_ovl_Script_scr_jump code 8 constructor\n",
        // ASCII and Latin-1 from the face file, drawn twice as large where asked; the hole at 1 is
        // a copy of font 0.
        "font 0 fnt_small \"Spleen 8x16\" size 8 chars 32-255 ", " glyphs 191 ",
        "font 1 fnt_placeholder_1 \"Spleen 8x16\" size 8 chars 32-255 ",
        "font 2 fnt_big \"Spleen 8x16\" size 20 chars 32-255 ",
        "global scripts 0 2",                       // listing order, not name order
        // The hole at 0 passes positions and colours on; std140 places vec3 on 16 bytes and
        // every array element on 16 bytes; the base texture is named through its #define.
        "shader 0 shd_placeholder_0 type 2 attributes POSITION0 COLOR0\n",
        "shader 1 shd_tint type 2 attributes POSITION0 TEXCOORD0\n",
        "  vertex buffer VSConstants0 b0 320 bytes; uniform ov_Matrices 0+0 320 bytes type 5 4x4 [5]; input POSITION0; "
        "input TEXCOORD0;\n",
        "  pixel buffer PSConstants1 b1 80 bytes; uniform u_amount 0+0 4 bytes type 3 1x1 [0]; "
        "uniform u_tint 0+16 12 bytes type 3 3x1 [0]; uniform u_steps 0+32 48 bytes type 3 2x1 [3]; sampler ov_BaseTexture t0;\n",
        "    code ",
        "object 1 obj_wall parent 0",
        "object 2 obj_player parent -1 sprite -1 depth -5", "  event 0:0 code 5",
        "object 4 obj_door_big", "  event 3:2 code 1",
        "room 0 rm_start 64x32",
        "  instance 100001 object 2 at 16,0\n",
        "  instance 100002 object 4 at 32,0 precreate 4\n",  // the first marked instance is routine 0
        "  instance 100003 object 4 at 48,0 create 3 scale 2,3\n",
        "  layer Instances id 1 depth 0 instances 100001 100002 100003\n",
        "  layer Ground id 2 depth 100 tiles set 0 4x2 filled 2\n",
        "room 1 rm_stub 640x360",                   // no file: built from the level template
        "object 1 at 0,0",
        "object 6 at 64,64 create 7\n",  // the object that declares the routine's variable
        "object 0 at 16,16\n",          // the template's required object
    }, &missing)) << "missing: " << missing << "\n" << dump;
    // The blank after the 3 is part of the search. The same text would also turn up if an instance
    // of object 3 were placed in a room.
    EXPECT_EQ(dump.find("object 3 "), std::string::npos) << "the hole at object 3 is an empty slot";
}

// A template's layer may carry a depth and a tile set: stubs get it as an empty tile layer. A room
// whose routines are not in the listing yet may already mark its coded instances; a room gets its
// own Create code by name.
TEST(GameDataTool, TemplateTileLayersAndMarksAheadOfTheCode) {
    const std::string folder = WriteSources(
        "template-tiles",
        {{"templates.json", R"("layers": ["Instances"], "wall")", R"("layers": ["Instances", {"name": "Walls", "depth": 40, "tileset": 0}], "wall")"},
         {"script_table.txt", "ovl_RoomCC_rm_start_1_Create\novl_RoomCC_rm_start_0_PreCreate\n", "ovl_Room_rm_stub_Create\n"},
         {"../levels/roomcc.txt", "rm_start 1 Create target=2\n", ""}});
    std::string dump, error;
    ASSERT_TRUE(gamedata::DumpDataFile(Compile(folder), dump, error)) << error;
    std::string missing;
    // Instance 100002 ends right after its position, so no routine was bound to it. The stub's
    // grid follows from its size: rm_start shows 16-pixel cells (64x32 gives 4x2), so 640x360
    // needs 40 columns and 22.5 rows, rounded up to 23.
    EXPECT_TRUE(probe::InOrder(dump, {"room 0 rm_start 64x32", "  instance 100002 object 4 at 32,0\n",
                                      "room 1 rm_stub 640x360 speed 60 create 3\n",  // its own Create code
                                      " depth 40 tiles set 0 40x23 filled 0\n"},
                               &missing))
        << "missing: " << missing << "\n" << dump;
}

// Each case breaks the fixture in one way and expects one fault, with its file and line. The first
// fault found ends the compile, so an edit must not trip an earlier check. That is why
// "no-instance-layer" also empties the template's layer list: with the list intact, the missing
// template layer would be reported instead.
TEST(GameDataTool, RefusesBrokenSources) {
    struct Case {
        const char* name;
        // File, text to find, replacement: the same triples that WriteSources takes.
        std::vector<std::tuple<std::string, std::string, std::string>> edits;
        const char* message;  // the expected "file:line: message" ends with this
    };
    const Case cases[] = {
        {"handler-without-object", {{"script_table.txt", "ovl_Script_scr_jump", "ovl_Object_obj_ghost_Create_0"}},
         "script_table.txt:7: handler ovl_Object_obj_ghost_Create_0: no object obj_ghost"},
        {"unknown-event-word", {{"script_table.txt", "obj_player_Create_0", "obj_player_Jump_0"}},
         "script_table.txt:6: handler ovl_Object_obj_player_Jump_0: unknown event word \"Jump\""},
        {"parent-cycle", {{"objects.json", R"("name": "obj_base")", R"("name": "obj_base", "parent": "obj_wall")"}},
         "objects.json:2: object obj_base: parent cycle"},
        {"unknown-parent", {{"objects.json", R"("parent": "obj_base")", R"("parent": "obj_nothing")"}},
         "objects.json:3: object obj_wall: unknown parent obj_nothing"},
        {"duplicate-index", {{"objects.json", R"("index": 4)", R"("index": 2)"}},
         "objects.json:5: duplicate object index 2"},
        {"duplicate-name", {{"objects.json", "obj_door_big", "obj_player"}},
         "objects.json:4: duplicate object name obj_player"},
        {"room-code-count", {{"script_table.txt", "ovl_Script_scr_jump", "ovl_RoomCC_rm_start_2_Create"}},
         "rm_start.room:1: room rm_start marks 2 instances with creation code, the listing has routines for 3"},
        {"room-code-without-room", {{"script_table.txt", "ovl_Script_scr_jump", "ovl_RoomCC_rm_gone_0_Create"}},
         "script_table.txt:7: room creation code ovl_RoomCC_rm_gone_0_Create: no room rm_gone"},
        {"undeclared-variable", {{"../levels/roomcc.txt", "target=2", "target=2 colour=4"}},
         "levels/roomcc.txt:2: object obj_door_big does not declare colour"},
        {"room-code-not-listed", {{"../levels/roomcc.txt", "rm_start 1 Create", "rm_start 0 Create"}},
         "levels/roomcc.txt:2: room rm_start has no routine 0 in the listing"},
        {"room-code-unknown-room", {{"../levels/roomcc.txt", "rm_stub 0", "rm_elsewhere 0"}},
         "levels/roomcc.txt:3: no room rm_elsewhere"},
        {"room-create-without-room", {{"script_table.txt", "ovl_Script_scr_jump", "ovl_Room_rm_gone_Create"}},
         "script_table.txt:7: room code ovl_Room_rm_gone_Create: no room rm_gone"},
        {"room-create-name", {{"script_table.txt", "ovl_Script_scr_jump", "ovl_Room_rm_start_Step"}},
         "script_table.txt:7: room code ovl_Room_rm_start_Step is not ovl_Room_<room>_Create"},
        {"room-code-unclosed-string", {{"../levels/roomcc.txt", "target=2", "target=\"Kaboomin' On"}},
         "levels/roomcc.txt:2: unclosed string"},
        {"room-code-bad-value", {{"../levels/roomcc.txt", "target=2", "target=2x"}},
         "levels/roomcc.txt:2: \"2x\" is not a real, true, false, a string or an i64 integer"},
        {"room-code-int64-range", {{"../levels/roomcc.txt", "target=2", "target=99999999999999999999i64"}},
         "levels/roomcc.txt:2: \"99999999999999999999i64\" is not a real, true, false, a string or an i64 integer"},
        {"room-code-empty-value", {{"../levels/roomcc.txt", "target=2", "target= pace=3"}},
         "levels/roomcc.txt:2: \"\" is not a real, true, false, a string or an i64 integer"},
        {"missing-template-layer", {{"rooms/rm_start.room", "layer Instances 0\n", ""}},
         "rm_start.room:1: room rm_start lacks layer Instances of template meta"},
        {"bad-json", {{"objects.json", "\"obj_player\",", "\"obj_player\" \"depth\""}},
         "objects.json:4: bad JSON: object value separator ',' expected"},
        {"unknown-legend-letter", {{"rooms/rm_start.room", "##..", "#x.."}},
         "rm_start.room:7: unknown legend letter 'x'"},
        {"grid-width", {{"rooms/rm_start.room", "##..", "##..."}},
         "rm_start.room:7: the row is 5 cells wide, the room needs 4"},
        {"grid-rows", {{"rooms/rm_start.room", "##..\n", ""}},
         "rm_start.room:5: tile grid Ground has 1 rows, the room needs 2"},
        {"absurd-size", {{"rooms/rm_start.room", "size 64 32", "size 64 99999999999"}},
         "rm_start.room:2: 99999999999 is out of range (16 to 65536)"},
        {"instance-scale-without-height", {{"rooms/rm_start.room", "cc scale 2 3", "cc scale 2"}},
         "rm_start.room:12: unknown instance mark \"scale\""},
        {"unclosed-grid", {{"rooms/rm_start.room", "end\n", ""}}, "rm_start.room:5: tile grid Ground has no \"end\""},
        {"empty-room-order", {{"game.json", R"("room_order": ["rm_start", "rm_stub"])", R"("room_order": [])"}},
         "game.json:4: the room order is empty"},
        {"unknown-recipe", {{"sprites.json", "\"circle\"", "\"star\""}}, "sprites.json:3: spr_dot: unknown recipe \"star\""},
        {"art-without-file", {{"sprites.json", R"("recipe": "block")", R"("recipe": "art")"}},
         "sprites.json:2: spr_block: an \"art\" sprite names its file in \"art\""},
        {"art-file-missing", {{"sprites.json", R"("recipe": "block")", R"("recipe": "art", "art": "hud/none.txt")"}},
         "sprites.json:2: no art file hud/none.txt"},
        {"spike-direction", {{"sprites.json", R"("recipe": "circle")", R"("recipe": "spike", "text": "sideways")"}},
         "sprites.json:3: spr_dot: a \"spike\" sprite needs a \"text\" naming its direction: up, down, left or right"},
        {"key-without-label", {{"sprites.json", R"("recipe": "block")", R"("recipe": "key")"}},
         "sprites.json:2: spr_block: a label, key or button sprite needs a \"text\" of letters, digits and key signs"},
        {"button-label-outside-the-font", {{"sprites.json", R"("recipe": "block")", R"("recipe": "button", "text": "L#")"}},
         "sprites.json:2: spr_block: a label, key or button sprite needs a \"text\" of letters, digits and key signs"},
        {"bad-colour", {{"sprites.json", R"("recipe": "block")", R"("recipe": "block", "colour": "red")"}},
         "sprites.json:2: spr_block: colour \"red\" is not #RRGGBB or #RRGGBBAA"},
        {"object-without-sprite", {{"objects.json", R"("depth": -5)", R"("depth": -5, "sprite": 3)"}},
         "objects.json:4: object obj_player: no sprite 3"},
        {"tile-outside-set", {{"rooms/rm_start.room", "legend # 7", "legend # 8"}},
         "rm_start.room:5: tile set ts_ground has no tile 8"},
        {"no-tile-set", {{"rooms/rm_start.room", "tiles Ground 100 0", "tiles Ground 100 3"}},
         "rm_start.room:5: tile layer Ground: no tile set 3"},
        {"unknown-tile-style", {{"tilesets.json", R"("tiles": 8)", R"("tiles": 8, "style": "marble")"}},
         "tilesets.json:1: ts_ground: unknown style \"marble\""},
        {"no-instance-layer",
         {{"rooms/rm_start.room", "layer Instances 0\n", ""}, {"templates.json", R"({"layers": ["Instances"]})", R"({"layers": []})"}},
         "rm_start.room:9: room rm_start has no instance layer for obj_player"},
        {"duplicate-extension-function", {{"extensions.json", "store_close\"", "store_open\""}},
         "extensions.json:3: duplicate extension function store_open"},
        {"firefly-area-too-wide",
         {{"objects.json", R"("parent": "Obj_Tavi_text"}
])", R"("parent": "Obj_Tavi_text"},
  {"index": 10, "name": "obj_firefly_area", "sprite": 0}
])"},
          {"rooms/rm_start.room", "instance obj_player 16 0", "instance obj_firefly_area 16 0 scale 4800 1"}},
         "rm_start.room:10: firefly area obj_firefly_area is 19200 pixels wide; it must be wider than 0 and narrower than 19200"},
        {"navigation-button-without-code", {{"rooms/rm_start.room", "instance obj_player", "instance Obj_Steam_Goto"}},
         "rm_start.room:10: navigation button Obj_Steam_Goto at 16,0 has no creation code that sets targetRoom"},
        {"navigation-button-without-target", {{"rooms/rm_start.room", "instance obj_door_big 48 0 cc", "instance Obj_Steam_Goto 48 0 cc"}},
         "rm_start.room:12: navigation button Obj_Steam_Goto at 48,0 has no creation code that sets targetRoom"},
        {"text-box-without-sprite", {{"objects.json", R"("parent": "Obj_Tavi_text", "sprite": 0)", R"("parent": "Obj_Tavi_text")"}},
         "objects.json:9: text box Obj_Tavi_textbox has no sprite"},
        {"room-without-required-object",
         {{"rooms/rm_start.room", "template meta", "template intro"}, {"rooms/rm_start.room", "instance obj_player 16 0\n", ""}},
         "rm_start.room:1: room rm_start lacks an instance of obj_player (template intro)"},
        {"uniform-outside-block", {{"shaders/1-shd_tint.fsh", "uniform sampler2D ov_BaseTexture;", "uniform float u_loose;"}},
         "1-shd_tint.fsh:4: uniform u_loose lies outside a PSConstants<register> block"},
        {"uniform-block-name", {{"shaders/1-shd_tint.fsh", "PSConstants1", "Params"}},
         "1-shd_tint.fsh:3: uniform block Params is not named PSConstants<register>"},
        {"shader-not-glsl-330", {{"shaders/1-shd_tint.fsh", "#version", "#version 100\n#version"}},
         "1-shd_tint.fsh:1: the source does not begin with #version 330 core"},
        {"template-layer-tile-set", {{"templates.json", R"("layers": ["Instances"], "wall")", R"("layers": ["Instances", {"name": "Walls", "tileset": 9}], "wall")"}},
         "game.json:3: tile layer Walls: no tile set 9"},
        {"template-layer-kind", {{"templates.json", R"("layers": ["Instances"], "wall")", R"("layers": [7], "wall")"}},
         "templates.json:3: a layer is neither a name nor an object"},
        {"unknown-template", {{"game.json", R"("template": "level")", R"("template": "arena")"}},
         "game.json:3: room rm_stub: unknown template arena"},
        {"unknown-option", {{"game.json", R"("name": "fixture",)", R"("name": "fixture", "options": ["audio", "loud"],)"}},
         "game.json:2: unknown option \"loud\""},
        {"option-not-a-name", {{"game.json", R"("name": "fixture",)", R"("name": "fixture", "options": [4],)"}},
         "game.json:2: an option name is not a string"},
        {"unknown-feature", {{"game.json", R"("name": "fixture",)", R"("name": "fixture", "features": ["xinput_pads", "rumble"],)"}},
         "game.json:2: unknown feature \"rumble\""},
        {"feature-not-a-name", {{"game.json", R"("name": "fixture",)", R"("name": "fixture", "features": [2],)"}},
         "game.json:2: a feature name is not a string"},
    };
    // All cases run even when one fails, because the checks below are non-fatal; the case name in
    // each message tells them apart.
    for (const Case& c : cases) {
        const std::string folder = WriteSources(c.name, c.edits);
        // This text stays in place when Compile succeeds, so an accepted broken source fails the
        // comparison below and the failure message says why.
        std::string message = "no error";
        try {
            // Only SourceError is caught. Any other exception type leaves the loop and fails the
            // whole test, so a source fault has to be reported as that type.
            Compile(folder);
        } catch (const gamedata::SourceError& error) {
            message = error.what();
        }
        const std::string expected = c.message;
        // Compares the end of the message, because its start is a path that depends on where the
        // test folder lies. The length test comes first: with a shorter message the unsigned
        // subtraction would wrap around, and compare would throw for a position past the end.
        EXPECT_TRUE(message.size() >= expected.size() && message.compare(message.size() - expected.size(), expected.size(), expected) == 0)
            << c.name << ": got \"" << message << "\", expected it to end with \"" << expected << "\"";
        // The message must start with the folder that holds the sources. Cutting the four letters
        // of "data" leaves the parent with its slash, which fits both files in data/ and
        // levels/roomcc.txt beside it. Searching backwards from position 0 can only match at the
        // very start.
        EXPECT_EQ(message.rfind(folder.substr(0, folder.size() - 4), 0), 0u) << c.name << ": " << message;
    }
}

// Values keep their kinds, and a string keeps every character between its quotes: blanks,
// apostrophes, commas, parentheses and the empty string.
TEST(GameDataTool, RoomCodeValuesKeepTheirKinds) {
    // The replaced assignment becomes seven on one line, parted by blanks and in one place by a
    // tab. The final carriage return stands before the fixture's own newline, so the line ends as
    // in a CRLF file, and that character must not end up in the last value.
    const std::string folder = WriteSources(
        "room-code-values",
        {{"../levels/roomcc.txt", "target=2",
          "target=\"Sending 101 (Hold Right)\" target=\"Fly mage, fly!\"\ttarget=\"\" target=true "
          "target=-1.75 target=2952966583i64 target=\"Kaboomin' On Up\"\r"}});
    // Loads without compiling, because the parsed assignments are looked at here and no longer
    // exist as such in the data file's bytes.
    const gamedata::GameSource game = gamedata::LoadGameSource(folder, folder + "/script_table.txt");
    ASSERT_FALSE(game.roomCode.empty());
    // Entry 0 is the first routine line of roomcc.txt, "rm_start 1 Create". The same variable is
    // assigned seven times and each assignment is kept; a later one does not replace an earlier
    // one.
    const std::vector<gamedata::RoomCodeAssignment>& got = game.roomCode[0].assignments;
    using Kind = gamedata::RoomCodeValue::Kind;
    // Expected values are written as text whatever their kind, and turned into that kind when
    // compared; true is written as "1".
    const std::vector<std::pair<Kind, std::string>> expected = {
        {Kind::String, "Sending 101 (Hold Right)"}, {Kind::String, "Fly mage, fly!"}, {Kind::String, ""},
        {Kind::Boolean, "1"}, {Kind::Real, "-1.75"}, {Kind::Int64, "2952966583"}, {Kind::String, "Kaboomin' On Up"}};
    // Fatal, because the loop below indexes both lists with one counter.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].variable, "target");
        EXPECT_EQ(got[i].value.kind, expected[i].first);
        // Only the member that belongs to the value's kind is compared; the others carry no
        // expectation.
        const gamedata::RoomCodeValue& v = got[i].value;
        switch (v.kind) {
            case Kind::String: EXPECT_EQ(v.text, expected[i].second); break;
            case Kind::Boolean: EXPECT_EQ(v.boolean ? "1" : "0", expected[i].second); break;
            // Exact comparison is fine for this value: -1.75 has an exact binary form.
            case Kind::Real: EXPECT_EQ(v.real, std::stod(expected[i].second)); break;
            // 2952966583 is above 2147483647, the largest 32-bit signed integer, so a value cut to
            // 32 bits would show here.
            case Kind::Int64: EXPECT_EQ(v.int64, std::stoll(expected[i].second)); break;
        }
    }
    // Loading alone does not prove that the values can be used. The routine belongs to an
    // obj_door_big instance, which may be given target because its parent obj_door declares it.
    EXPECT_NO_THROW(Compile(folder));
}

// Each room gets one source file whose routines assign the values with their kinds, in the
// lines' order, and declare themselves under their table names.
TEST(GameDataTool, RoomCodeBecomesOneSourceFilePerRoom) {
    // Adds a PreCreate line ahead of the Create line, so one room has two routines and the order
    // in the output can be checked. In the file the string reads a, blank, one backslash, blank,
    // b.
    const std::string folder = WriteSources(
        "room-code-source",
        {{"../levels/roomcc.txt", "rm_start 1 Create target=2\n",
          "rm_start 0 PreCreate target=\"a \\ b\" target=1.75 target=-3 target=false target=2952966583i64\n"
          "rm_start 1 Create target=2\n"}});
    // The generator needs only the assignments file: neither the listing nor the objects are
    // loaded here, so names are not checked against them.
    const auto files = gamedata::GenerateRoomCode(gamedata::LoadRoomCodeFile(folder + "/../levels/roomcc.txt"));
    // One entry for each of the two rooms, although the file now has three routine lines.
    ASSERT_EQ(files.size(), 2u);
    std::string missing;
    // Generated code is C++ source, so the single backslash must come out doubled. Reals are
    // always written with a decimal point: -3 becomes -3.0 and 2 becomes 2.0, which keeps them
    // double literals, and the 64-bit integer is wrapped in Value::Int64. The bodies come first
    // and the GAME_ROOM_CODE lines that name them follow.
    EXPECT_TRUE(probe::InOrder(files.at("rm_start"),
                               {"void ovl_RoomCC_rm_start_0_PreCreate_Body(const Code& code) {\n",
                                "    code.Set(Var<\"target\">, Value(\"a \\\\ b\"));\n",
                                "    code.Set(Var<\"target\">, Value(1.75));\n",
                                "    code.Set(Var<\"target\">, Value(-3.0));\n",
                                "    code.Set(Var<\"target\">, Value(false));\n",
                                "    code.Set(Var<\"target\">, Value(Value::Int64(2952966583)));\n",
                                "void ovl_RoomCC_rm_start_1_Create_Body(const Code& code) {\n",
                                "    code.Set(Var<\"target\">, Value(2.0));\n",
                                "GAME_ROOM_CODE(ovl_RoomCC_rm_start_0_PreCreate, ovl_RoomCC_rm_start_0_PreCreate_Body);\n",
                                "GAME_ROOM_CODE(ovl_RoomCC_rm_start_1_Create, ovl_RoomCC_rm_start_1_Create_Body);\n"},
                               &missing))
        << "missing: " << missing << "\n" << files.at("rm_start");
    // The second room's routine must be in its own file; the edit left its line, pace=3,
    // untouched.
    EXPECT_NE(files.at("rm_stub").find("Value(3.0)"), std::string::npos) << files.at("rm_stub");
}

// The game's table: every routine of every room, each value of its kind, and every routine in the
// script table that the game's code fills. The table runs in groups of rooms, each starting with its
// first room: the template and world-1 rooms, world 2, worlds 3 and 4, the world-5 and side rooms,
// then the hubs, numbered, goo and test rooms.
TEST(GameDataTool, TheGamesRoomCodeTableIsComplete) {
    const std::vector<gamedata::RoomCodeSource> routines =
        gamedata::LoadRoomCodeFile(std::string(GAME_SOURCES) + "/../levels/roomcc.txt");
    using Kind = gamedata::RoomCodeValue::Kind;
    // Totals for one stretch of the table. The same type holds the expected numbers and the ones
    // counted below.
    struct Group {
        const char* firstRoom;
        size_t rooms;
        int routines, assignments;
        std::map<Kind, int> kinds;
    };
    // In each row the kind counts add up to the assignments, for example 56 + 56 + 36 + 1 = 149 in
    // the first. Whoever adds a routine to the game's table has to raise the routine and
    // assignment counts and the count of each kind it uses, and the room count if the room is new.
    const Group expected[] = {
        {"room_base", 33, 99, 149, {{Kind::Real, 56}, {Kind::Boolean, 56}, {Kind::String, 36}, {Kind::Int64, 1}}},
        {"World2LevelA", 25, 110, 154, {{Kind::Real, 86}, {Kind::Boolean, 41}, {Kind::String, 27}}},
        {"World3LevelA", 42, 129, 210, {{Kind::Real, 94}, {Kind::Boolean, 71}, {Kind::String, 45}}},
        {"World5LevelA", 33, 278, 364, {{Kind::Real, 277}, {Kind::Boolean, 54}, {Kind::String, 33}}},
        {"SuperHub", 39, 239, 339, {{Kind::Real, 221}, {Kind::Boolean, 74}, {Kind::String, 44}}},
        // The demo's ten rooms: every routine is a Create.
        {"Room_Steam_Input", 10, 42, 99, {{Kind::Real, 53}, {Kind::String, 46}}},
    };
    // Position of the demo's row in the list above; it has to move along when a group is inserted
    // before it.
    constexpr size_t kDemoGroup = 5;
    std::vector<Group> groups;
    // Runs parallel to groups: entry i holds the distinct room names of group i, as one room may
    // have many routines.
    std::vector<std::set<std::string>> rooms;
    std::vector<std::string> creates;
    for (const gamedata::RoomCodeSource& routine : routines) {
        // The number of groups opened so far is also the index of the next expected one. The first
        // room_base routine opens group 0; the next one is compared with World2LevelA and so stays
        // in the group. The bounds test comes first, because once the last group is open there is
        // no further row to look at.
        const bool opens = groups.size() < std::size(expected) && routine.room == expected[groups.size()].firstRoom &&
                           (rooms.empty() || !rooms.back().count(routine.room));
        if (opens) {
            // The name is taken from the expected row before the new group is added, so the index
            // still points at the row being opened.
            groups.push_back({expected[groups.size()].firstRoom, 0, 0, 0, {}});
            rooms.emplace_back();
        }
        // Nothing has opened a group if the table begins with a room other than the first expected
        // one, and back() on an empty vector is undefined.
        ASSERT_FALSE(groups.empty()) << "the table starts with " << routine.room;
        Group& group = groups.back();
        rooms.back().insert(routine.room);
        ++group.routines;
        // Demo routines must be Create throughout. In the other groups Create is the exception, so
        // those routines are collected and compared with a short list below.
        if (groups.size() - 1 == kDemoGroup) {
            EXPECT_FALSE(routine.preCreate) << routine.room;
        } else if (!routine.preCreate) {
            creates.push_back(routine.room + " " + std::to_string(routine.number));
        }
        for (const gamedata::RoomCodeAssignment& assignment : routine.assignments) {
            ++group.assignments;
            // A kind gets an entry only when it is first met, so a group without 64-bit integers
            // has no such key, just like the expected rows.
            ++group.kinds[assignment.value.kind];
        }
    }
    // Fatal, because the loop below uses one index for both lists. If a group's first room is
    // missing or out of order, its group never opens and the count falls short.
    ASSERT_EQ(groups.size(), std::size(expected));
    for (size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(expected[i].firstRoom);
        EXPECT_EQ(rooms[i].size(), expected[i].rooms);
        EXPECT_EQ(groups[i].routines, expected[i].routines);
        EXPECT_EQ(groups[i].assignments, expected[i].assignments);
        // Compares whole maps, so a kind that appears where none is expected fails as well as a
        // wrong count.
        EXPECT_EQ(groups[i].kinds, expected[i].kinds);
    }
    // Each entry is the room and the routine number. A second Create outside the demo has to be
    // added here on purpose.
    EXPECT_EQ(creates, std::vector<std::string>{"World1LevelY135 0"}) << "the game's one creation code";

    // Reads the listing as plain lines. A listing that cannot be opened leaves the set empty, and
    // then every lookup below fails.
    std::ifstream listing(GAME_LISTING);
    std::set<std::string> names;
    for (std::string line; std::getline(listing, line);) names.insert(line);
    for (const gamedata::RoomCodeSource& routine : routines) {
        // Builds the listing's spelling from the parts, for example
        // ovl_RoomCC_World1LevelY135_0_Create.
        const std::string name = "ovl_RoomCC_" + routine.room + "_" + std::to_string(routine.number) + "_" +
                                 (routine.preCreate ? "PreCreate" : "Create");
        // The check runs one way, from the assignments file to the listing. As names is a set, the
        // count is 1 for a listed name however often it occurs.
        EXPECT_EQ(names.count(name), 1u) << name;
    }
    EXPECT_EQ(names.count("ovl_Room_room_blank_Create"), 1u);
}

TEST(GameDataTool, ProgramReportsAFaultAndExitsNonZero) {
    // The same fault as the "unknown-legend-letter" case, this time seen through the tool's exit
    // code and output instead of an exception.
    const std::string folder = WriteSources("program", {{"rooms/rm_start.room", "##..", "#x.."}});
    const probe::RunResult run = probe::RunProgram(
        GAMEDATA_TOOL, {"build", folder, folder + "/script_table.txt", folder + "/out"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 1);
    // The output is compared whole: one line with the file's full path and nothing before or after
    // it.
    EXPECT_EQ(run.output, folder + "/rooms/rm_start.room:7: unknown legend letter 'x'\n");
}

TEST(GameDataTool, TwoRunsOnTheGameAreByteIdentical) {
    const std::string folder = probe::MakeTestFolder("gamedata-twice");
    std::vector<std::string> outputs;
    // Each run gets an output folder of its own, so the second run cannot pick up files that the
    // first one left.
    for (const char* name : {"/a", "/b"}) {
        const probe::RunResult run = probe::RunProgram(GAMEDATA_TOOL, {"build", GAME_SOURCES, GAME_LISTING, folder + name});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        outputs.push_back(probe::ReadText(folder + name + "/data.win"));
    }
    // Needed beside the comparison, because two empty texts would also be equal.
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_EQ(outputs[0], outputs[1]);
    // Three of the ten languages stand for the rest: the first and the last of the language table
    // and one between them.
    for (const char* locale : {"en", "ger", "chi_t"}) {
        const std::string file = std::string("/i18n/") + locale + ".json";
        EXPECT_FALSE(probe::ReadText(folder + "/a" + file).empty()) << file;
        EXPECT_EQ(probe::ReadText(folder + "/a" + file), probe::ReadText(folder + "/b" + file)) << file;
    }
}

// Every language's table is copied as written, in the order of the language table, once it holds
// exactly the keys of en.json (in any order): a table that lacks one or has one more fails the
// build with the file and the key.
TEST(GameDataTool, LocaleTablesAreCopiedWhenTheyHoldTheKeysOfEnglish) {
    // The unedited fixture must pass first; the four broken variants follow, each in a folder of
    // its own.
    const std::string folder = WriteSources("locales");
    const auto files = gamedata::BuildLocaleFiles(folder);
    // Fatal, because fixed positions are read next. They prove the order: sorted by file name,
    // chi.json would come first, while the language table puts en at 0, mex at 4 and chi_t at 9.
    ASSERT_EQ(files.size(), 10u);
    EXPECT_EQ(files[0].first, "en.json");
    EXPECT_EQ(files[0].second, kFixture.at("i18n/en.json"));
    EXPECT_EQ(files[4].first, "mex.json");
    // mex.json lists its keys in another order than en.json. It is accepted and comes out with its
    // own order, not rearranged to match.
    EXPECT_EQ(files[4].second, kFixture.at("i18n/mex.json"));
    EXPECT_EQ(files[9].first, "chi_t.json");
    EXPECT_EQ(files[9].second, kFixture.at("i18n/chi_t.json"));

    struct Case {
        const char* name;
        const char* file;
        const char* from;
        const char* to;
        const char* fault;
    };
    // Keys are named by their dotted path, so "deep" inside "more" inside "menu" is
    // menu.more.deep. The Korean case has both a missing and an extra key, and the missing one is
    // what gets reported.
    const Case cases[] = {
        {"missing", "ger.json", R"("play": "Spielen", )", "", R"(lacks the key "menu.play" that en.json has)"},
        {"extra", "chi_t.json", R"("list")", R"("more": {"deep": "x"}, "list")", R"(has the key "menu.more.deep" that en.json lacks)"},
        // A group where English has a text is no text: its key is missing, and its member extra.
        {"group", "kor.json", R"("시작")", R"({"now": "시작"})", R"(lacks the key "menu.play" that en.json has)"},
        {"not an object", "jap.json", R"({"menu": {"play": "スタート", "list": ["a", 2]}})", R"(["menu"])",
         "a string table holds one object"},
    };
    for (const Case& c : cases) {
        const std::string edited = WriteSources(std::string("locales-") + c.name, {{std::string("i18n/") + c.file, c.from, c.to}});
        try {
            gamedata::BuildLocaleFiles(edited);
            // Reached only when nothing was thrown, so a table that is wrongly accepted does not
            // pass unnoticed.
            ADD_FAILURE() << c.name << ": no fault";
        } catch (const gamedata::SourceError& fault) {
            EXPECT_EQ(fault.what(), edited + "/i18n/" + c.file + ":1: " + c.fault) << c.name;
        }
    }
}

// Starts the runner on the game's finished data file, not on the fixture, so it notices a file
// that is well formed for the dump but stops the runner at start-up.
TEST(GameDataTool, GameRunnerLoadsTheGamesDataFile) {
    // The game writes its controls, settings and shared save at start-up: into a folder of the
    // test's own, never into the user's.
    setenv("XDG_DATA_HOME", probe::MakeTestFolder("game-data-run").c_str(), 1);
    // The variable has to be set before this call, as the runner looks for its save folder at
    // start-up. It stays set in the test process afterwards.
    const probe::RunResult run = probe::RunProgram(GAME_RUNNER, {"-game", GAME_DATA, "-headless"});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string missing;
    // The exit code alone would not show how far the start got; these lines show that objects and
    // rooms were prepared and the main loop was reached.
    EXPECT_TRUE(probe::InOrder(run.output, {"Object_Prepare()", "Room_Prepare()", "Entering main loop."}, &missing))
        << missing << "\n" << run.output;
}

// The game's options chunk, read back by the runner's reader: the audio engine starts, boxes are
// whole pixels with their right and bottom edges inside (the player's mask ends 11 pixels below
// its origin, so it stands on a floor 12 pixels down), and the other options keep the values a game
// without the chunk would have.
TEST(GameDataTool, TheGamesOptionsTurnTheAudioEngineOn) {
    const std::string bytes = probe::ReadText(GAME_DATA);
    ASSERT_FALSE(bytes.empty());
    // The view is given a pointer into this copy, so the vector must not be resized or go away
    // while the file or its chunks are in use.
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    GameDataView file(image.data(), uint32_t(image.size()));
    uint64_t at = 8;
    bool read = false;
    // NextChunk gets the position and the chunk to fill by address, and the loop ends when it
    // returns false. Chunks are told apart by tag, so their order in the file does not matter
    // here.
    for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
        if (chunk.tag != ChunkTag("OPTN")) continue;
        // Compares the whole word of flags, so an option switched on by mistake fails just like a
        // missing one.
        EXPECT_EQ(chunk.U32(8), datafile::OPTION_AUDIO | datafile::OPTION_SHOW_CURSOR |
                                    datafile::OPTION_ALT_ENTER_FULLSCREEN | datafile::OPTION_ARRAY_COPY_ON_WRITE |
                                    datafile::OPTION_WHOLE_PIXEL_COLLISION);
        // The loaded options live in one global object. Resetting it first keeps flags set earlier
        // in this process from passing as values read from the chunk.
        GameOptions_Reset();
        ASSERT_TRUE(GameOptions_Load(chunk));
        read = true;
    }
    // Without the chunk the loop ends having checked nothing, so its absence has to be a failure
    // of its own.
    ASSERT_TRUE(read) << "no options chunk";
    const GameOptions& o = g_GameOptions;
    EXPECT_TRUE(o.audioGroupsEnabled) << "the audio engine's switch";
    EXPECT_TRUE(o.showCursor);
    EXPECT_TRUE(o.altEnterFullscreen);
    EXPECT_TRUE(o.arrayCopyOnWrite) << "arrays another self owns are copied on write";
    EXPECT_TRUE(o.wholePixelCollision);
    // One check for four switches that must all be off; when it fails, look at each of them in
    // turn.
    EXPECT_FALSE(o.fullscreen || o.pauseWhenInactive || o.errorsAbort || o.fileSandboxOff);
    // Puts the global back, as later tests in the same process share it.
    GameOptions_Reset();
}

// The game's header, as the runner reads its feature mask: the fixed-layout pads are read.
TEST(GameDataTool, TheGamesFeatureMaskLetsItsPadsBeRead) {
    const std::string bytes = probe::ReadText(GAME_DATA);
    ASSERT_FALSE(bytes.empty());
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    GameDataView file(image.data(), uint32_t(image.size()));
    uint64_t at = 8;
    bool read = false;
    for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
        if (chunk.tag != ChunkTag("GEN8")) continue;
        // Fatal, because the fields read next are only there from this format version on.
        ASSERT_GE(chunk.U8(1), 12) << "a format version that has the feature mask";
        // The mask is stored as two 32-bit words, the low one first. The high word is widened
        // before the shift, since shifting a 32-bit value by 32 is undefined.
        const uint64_t mask = uint64_t(chunk.U32(112)) | uint64_t(chunk.U32(116)) << 32;
        // Exact equality: the pad feature is the only bit the game may set, so a new feature in
        // game.json needs a change here too.
        EXPECT_EQ(mask, datafile::FEATURE_XINPUT_PADS);
        read = true;
    }
    EXPECT_TRUE(read) << "no header chunk";
}

// Cuts a good file at lengths 0, 7, 14 and so on below its full size. Seven shares no factor with
// 4 or 8, so the cuts fall at every alignment within a word, while only about a seventh of the
// lengths has to be run.
TEST(GameDataTool, DumpRefusesADamagedFile) {
    const std::vector<uint8_t> good = Compile(WriteSources("damaged"));
    // Every cut of the file is refused with a message, never read past its end.
    for (size_t size = 0; size < good.size(); size += 7) {
        // The cut is copied into a vector of its own. Handing over a shorter range of the good
        // file would leave the remaining bytes right behind it, where a read past the end could go
        // unnoticed.
        std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        // Declared inside the loop, so a message from an earlier cut cannot satisfy the check for
        // this one.
        std::string out, error;
        EXPECT_FALSE(gamedata::DumpDataFile(cut, out, error)) << size;
        EXPECT_FALSE(error.empty());
    }
}

// What is no data file is refused before anything is read from it: a FIFO without a writer, a
// device without an end and a file larger than any data file would each hold the tool for ever
// or claim all memory.
TEST(GameDataTool, DumpRefusesWhatIsNoDataFile) {
    const std::string folder = probe::MakeTestFolder("gamedata-no-data-file");
    const std::string fifo = folder + "/pipe.win", large = folder + "/large.win";
    // Nothing ever opens the other end, so a plain open for reading would block. The tool must
    // look at the kind of file before it opens it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(large).close();
    // truncate needs an existing file, hence the empty one made above. 3 * 2^30 is 3221225472,
    // beyond the limit of 2147483647; the ll suffix matters because the shift would overflow a
    // 32-bit int.
    ASSERT_EQ(truncate(large.c_str(), 3ll << 30), 0) << "sparse: it takes no room on the disk";
    // Each message starts with the path as it was given. The missing file gets the system's own
    // error text, the others one from the tool.
    const std::pair<std::string, std::string> cases[] = {
        {folder, folder + ": is a folder, not a data file\n"},
        {"/dev/zero", "/dev/zero: is not a plain file (a device, FIFO or socket)\n"},
        {fifo, fifo + ": is not a plain file (a device, FIFO or socket)\n"},
        {large, large + ": is 3221225472 bytes, larger than any data file (2147483647)\n"},
        {folder + "/missing.win", folder + "/missing.win: No such file or directory\n"},
    };
    for (const auto& [path, message] : cases) {
        const probe::RunResult run = probe::RunProgram(GAMEDATA_TOOL, {"dump", path});
        EXPECT_TRUE(run.exited) << path;
        EXPECT_EQ(run.exitCode, 1) << path;
        // Compares the full output, so a partial dump printed ahead of the refusal would fail.
        EXPECT_EQ(run.output, message);
    }
}

// Each texture page format the runner draws is named with its size from its own header.
TEST(GameDataTool, DumpNamesEveryTexturePageFormat) {
    // Builds a data file that holds nothing but texture pages. The images end soon after their
    // headers and carry no real pictures, so the dump has to get along without decoding them.
    datafile::DataFileWriter writer;
    std::vector<datafile::TexturePageDef> pages(6);
    // The first five pages set only the image and leave width and height alone, so the sizes in
    // the dump must come from the image bytes. The byte count in each expected line is the length
    // of the array.
    pages[0].image = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 1, 0, 0, 0, 0, 128};
    pages[1].image = {'f', 'i', 'o', 'q', 2, 0, 1, 0, 0, 0, 0, 0, 0xBF, 0x40};
    pages[2].image = {'2', 'z', 'o', 'q', 0, 4, 0, 2, 'B', 'Z', 'h', '9'};
    pages[3].image = {'G', 'I', 'F', '8', '9', 'a', 3, 0, 5, 0};
    // A JPEG whose frame header follows an application segment.
    pages[4].image = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC2, 0, 11, 8, 0, 32, 0, 64, 1, 1, 0x11, 0};
    // The last page has a size but no image and is expected to be listed as external.
    pages[5].width = pages[5].height = 64;
    datafile::WriteTexturePages(writer, pages);
    std::string out, error;
    ASSERT_TRUE(gamedata::DumpDataFile(writer.Build(), out, error)) << error;
    // Lines are searched one by one, each with its line end, so trailing extra text would fail.
    // The external page is matched only by its beginning.
    for (const char* line : {"page 0 png 256x128 24 bytes\n", "page 1 qoif 2x1 14 bytes\n", "page 2 qoz2 1024x512 12 bytes\n",
                             "page 3 gif 3x5 10 bytes\n", "page 4 jpeg 64x32 21 bytes\n", "page 5 external "}) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }

    // An image the runner cannot read is named as such, never taken for a PNG.
    datafile::DataFileWriter unknown;
    // The size fields are zero and the image is in none of the formats above, so the format check
    // alone decides the outcome.
    datafile::WriteTexturePages(unknown, {datafile::TexturePageDef{0, 0, {'B', 'M', 0, 0, 0, 0, 0, 0}}});
    EXPECT_FALSE(gamedata::DumpDataFile(unknown.Build(), out, error));
    // error was used by the successful dump before; comparing the full text makes sure that this
    // call has set it.
    EXPECT_EQ(error, "a texture page image is in no format the runner reads");
}

}  // namespace
