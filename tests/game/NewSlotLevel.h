#pragma once

// A level entered with a new slot 1 loaded, as a player starts one, its own player read after the
// room's first tick; input lines drive that player.
#include "game/PlayerRoom.h"

#include <string>
#include <vector>

struct NewSlotLevel : PlayerRoom {
    static constexpr int kGoal = 330;

    explicit NewSlotLevel(int room, const std::string& input = {}) : PlayerRoom(input) {
        if (!game.boot()) return;
        FixSeed(game);
        Call("variable_global_set", {Text("savefile_current"), Text("1")});
        Call("scr_new_savefile");
        game.run(1);
        entered = Reenter(room);
    }

    // Into the room again, as a restart would; true when it runs with its player.
    bool Reenter(int room) {
        game.goto_room(room);
        game.run(2);
        return game.room() == room && Player() != 0;
    }

    int Player() const { return Only(kPlayer); }
    int Only(int object) const {
        const std::vector<int> found = game.instances(object);
        return found.size() == 1 ? found[0] : 0;
    }
    double Flag(const char* global) const { return game.global(global).Number(); }
    void SetText(int instance, const char* name, const std::string& text) {
        Call("variable_instance_set", {Num(instance), Text(name), Text(text)});
    }

    bool entered = false;
};

// Runs single frames until the condition holds after one; the frames run, or -1.
template <class Condition>
int FramesUntil(PlayerRoom& room, Condition condition, int most) {
    for (int frames = 1; frames <= most; ++frames) {
        room.game.run(1);
        if (condition()) return frames;
    }
    return -1;
}
