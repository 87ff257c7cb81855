#pragma once

// Level 1 finished on a new slot 1 and entered again as the replay of the run, under the
// level-clear screen, with the keys of an input script from frame kKeysFrame.
#include "game/PlayerRoom.h"

#include <map>
#include <string>

struct ClearedLevel : PlayerRoom {
    static constexpr int kLevelRoom = 18, kClearMenu = 259;
    // The run that finishes level 1: D held, a potion thrown down and behind the player.
    static constexpr const char* kRun = "frame 4 hold D 400\nframe 10 click 30 330\n";
    // The frame from which the keys of a test come, well inside the replay.
    static constexpr int kKeysFrame = 400;

    explicit ClearedLevel(const std::string& keys = "", std::map<std::string, std::string> saves = {})
        : PlayerRoom(std::string(kRun) + keys, std::move(saves)) {}

    bool EnterReplay() {
        if (!game.boot()) return false;
        FixSeed(game);
        Call("variable_global_set", {Text("savefile_current"), Text("1")});
        Call("scr_new_savefile");
        SetGlobal("auto_skip_level_clear", 0);
        Run(1);
        game.goto_room(kLevelRoom);
        Run(1);
        for (int frame = 0; frame < 300 && game.global("replay").Number() == 0; ++frame) Run(1);
        Run(1);
        return game.room() == kLevelRoom && game.global("replay").Number() == 1;
    }
    void Run(int count) { frames += game.run(count); }
    // Runs up to and including the frame.
    void RunTo(int frame) { Run(frame - frames); }
    int frames = 0;
    int Root() { return game.instances(kClearMenu).at(0); }
    int Element(const std::string& path) { return int(CallAs(Root(), "scr_GUI_get", {Text(path)}).Number()); }
    std::string ElementText(const std::string& name) {
        return game.var(Element("|/Screen_Levelclear/Container_Texts/" + name), "text").Text();
    }
    std::string Hint(const char* variable) {
        const int texts = Element("|/Screen_Levelclear/Container_Texts");
        return game.var(int(game.var(texts, variable).Number()), "text").Text();
    }
    bool Exists(const std::string& name) {
        const int texts = Element("|/Screen_Levelclear/Container_Texts");
        return Call("ds_map_exists", {game.var(texts, "child_map"), Text(name)}).Number() != 0;
    }
};
