/*
 * Holds a small but complete set of game sources as text in memory and turns it into folders on
 * disk that a test can compile. WriteSources copies the table, applies the caller's replacements
 * and writes the files out; Compile loads such a folder together with the script table inside it
 * and returns the bytes of the data file. Tests describe a changed or broken game as a few
 * replacements instead of carrying whole files. The wording and line breaks of the table therefore
 * matter: replacements search for exact text, and expected faults name line numbers in it.
 */
#pragma once

#include "gamedata/Compile.h"
#include "gamedata/GameSource.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace fixture {

// A small game: a parent chain, a hole at object 3, an object whose name holds underscores, a room
// with a tile grid and two instances marked for creation code, and a level room left to its stub.
inline const std::map<std::string, std::string> kFixture = {
    {"game.json", R"({
  "name": "fixture",
  "rooms": [{"name": "rm_start", "template": "meta"}, {"name": "rm_stub", "template": "level"}],
  "room_order": ["rm_start", "rm_stub"]
})"},
    {"templates.json", R"({
  "meta": {"layers": ["Instances"]},
  "level": {"layers": ["Instances"], "wall": "obj_wall", "player": "obj_player", "goal": "obj_player",
            "creation_code_object": "obj_door_big", "requires": ["obj_base"]},
  "intro": {"layers": ["Instances"], "requires": ["obj_player"]}
})"},
    {"objects.json", R"([
  {"index": 0, "name": "obj_base"},
  {"index": 1, "name": "obj_wall", "parent": "obj_base"},
  {"index": 2, "name": "obj_player", "depth": -5},
  {"index": 4, "name": "obj_door_big", "parent": "obj_door"},
  {"index": 5, "name": "obj_door", "variables": ["target"]},
  {"index": 6, "name": "obj_mover", "variables": ["pace"]},
  {"index": 7, "name": "Obj_Tavi_text"},
  {"index": 8, "name": "Obj_Tavi_textbox", "parent": "Obj_Tavi_text", "sprite": 0},
  {"index": 9, "name": "Obj_Steam_Goto", "parent": "Obj_Tavi_text"}
])"},
    {"rooms/rm_start.room", R"(room 0 rm_start
size 64 32
template meta
layer Instances 0
tiles Ground 100 0
....
##..
end
legend # 7
instance obj_player 16 0
instance obj_door_big 32 0 cc
instance obj_door_big 48 0 cc scale 2 3
)"},
    {"sprites.json", R"([
  {"index": 0, "name": "spr_block", "recipe": "block", "width": 4, "height": 3, "origin": [2, 1]},
  {"index": 2, "name": "spr_dot", "recipe": "circle", "width": 5, "height": 5, "frames": 2, "collision": "precise"}
])"},
    {"tilesets.json", R"([{"index": 0, "name": "ts_ground", "tiles": 8}])"},
    {"sounds.json", R"([
  {"index": 0, "name": "snd_beep", "recipe": "tone", "frequency": 1000, "length": 10, "volume": 50},
  {"index": 2, "name": "snd_hiss", "recipe": "noise", "length": 20}
])"},
    {"extensions.json", R"([{"name": "ext_store", "version": "2.1.0",
  "files": [{"name": "libstore.so", "init": "store_init", "functions": [
    {"name": "store_open", "arguments": ["string", "number"], "result": "string"},
    {"name": "store_close", "external": "store_close_all"}]}],
  "options": [{"name": "key", "value": "ab", "type": "string"}]}])"},
    {"fonts.json", R"([{"index": 0, "name": "fnt_small", "face": "/usr/share/fonts/opentype/spleen/spleen-8x16.otf", "size": 8}, {"index": 2, "name": "fnt_big", "face": "/usr/share/fonts/opentype/spleen/spleen-8x16.otf", "size": 10, "scale": 2}])"},
    {"shaders/1-shd_tint.vsh", R"(#version 330 core
layout(std140) uniform VSConstants0 { mat4 ov_Matrices[5]; };
in vec3 POSITION0;
in vec2 TEXCOORD0;
out vec2 vUv;
void main() { gl_Position = ov_Matrices[4] * vec4(POSITION0, 1.0); vUv = TEXCOORD0; }
)"},
    {"shaders/1-shd_tint.fsh", R"(#version 330 core
#define ov_BaseTexture PSTexture0
layout(std140) uniform PSConstants1 { float u_amount; vec3 u_tint; vec2 u_steps[3]; };
uniform sampler2D ov_BaseTexture;
in vec2 vUv;
out vec4 outColour;
void main() { outColour = texture(ov_BaseTexture, vUv) * vec4(u_tint * u_amount, 1.0); }
)"},
    {"i18n/en.json", R"({"menu": {"play": "Play", "list": ["a", 2]}})"},
    {"i18n/ger.json", R"({"menu": {"play": "Spielen", "list": ["a", 2]}})"},
    {"i18n/fre.json", R"({"menu": {"play": "Jouer", "list": ["a", 2]}})"},
    {"i18n/spa.json", R"({"menu": {"play": "Jugar", "list": ["a", 2]}})"},
    {"i18n/mex.json", R"({"menu": {"list": ["a", 2], "play": "Jugar"}})"},
    {"i18n/por.json", R"({"menu": {"play": "Jogar", "list": ["a", 2]}})"},
    {"i18n/kor.json", R"({"menu": {"play": "시작", "list": ["a", 2]}})"},
    {"i18n/jap.json", R"({"menu": {"play": "スタート", "list": ["a", 2]}})"},
    {"i18n/chi.json", R"({"menu": {"play": "开始", "list": ["a", 2]}})"},
    {"i18n/chi_t.json", R"({"menu": {"play": "開始", "list": ["a", 2]}})"},
    {"../levels/roomcc.txt", "# room number kind assignments\nrm_start 1 Create target=2\nrm_stub 0 Create pace=3\n"},
    {"script_table.txt", R"(ovl_GlobalScript_zeta
ovl_Object_obj_door_big_Step_2
ovl_GlobalScript_alpha
ovl_RoomCC_rm_start_1_Create
ovl_RoomCC_rm_start_0_PreCreate
ovl_Object_obj_player_Create_0
ovl_Script_scr_jump
ovl_RoomCC_rm_stub_0_Create
ovl_Script____struct___1_scr_jump_ovl_Script_scr_jump
)"},
};

// Writes the fixture, with each (file, from, to) edit applied, into a fresh folder.
inline std::string WriteSources(const std::string& name,
                         const std::vector<std::tuple<std::string, std::string, std::string>>& edits = {}) {
    // The sources sit in data/, the room creation code beside them in levels/.
    const std::string folder = probe::MakeTestFolder("gamedata-" + name) + "/data";
    // The edits go into a copy, so one test's changes never reach the shared table that the next
    // test starts from.
    std::map<std::string, std::string> files = kFixture;
    for (const auto& [file, from, to] : edits) {
        // Edits run in the given order, and two edits of one file build on each other. A file name
        // that is not in the table yields an empty text here, so a search for any real text fails
        // below and is reported.
        std::string& text = files[file];
        // Only the first occurrence is replaced, so the search text must be long enough to pick
        // its place. Objects 8 and 9 both have the parent Obj_Tavi_text, for example, and an edit
        // aimed at object 9 has to include the closing bracket on the next line.
        const size_t at = text.find(from);
        if (at == std::string::npos) {
            // A missed edit fails the test instead of quietly leaving the fixture intact. It is a
            // non-fatal failure because the fatal gtest macros need a function that returns void.
            ADD_FAILURE() << name << ": fixture text not found: " << from;
            continue;
        }
        text.replace(at, from.size(), to);
    }
    for (const auto& [file, text] : files) {
        // The map is walked in key order, so "../levels/roomcc.txt" comes first, before data/
        // holds a file. Its path runs through data/, which must exist for the ".." to resolve, so
        // the directories are made before each write.
        const std::filesystem::path path = std::filesystem::path(folder) / file;
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps the bytes exactly as given; tests compare locale tables byte for byte
        // and put a carriage return into a line.
        std::ofstream(path, std::ios::binary) << text;
    }
    // The path ends in "data" without a slash: callers append "/script_table.txt" to it or cut off
    // its last four letters to reach the folder above.
    return folder;
}

// The listing is the folder's own script_table.txt, so an edit of that file changes which routines
// exist. A fault in the sources leaves as a gamedata::SourceError; tests that expect one catch it
// around this call.
inline std::vector<uint8_t> Compile(const std::string& folder) {
    return gamedata::CompileGame(gamedata::LoadGameSource(folder, folder + "/script_table.txt"));
}

}  // namespace fixture
