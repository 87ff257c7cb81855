#pragma once

#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// A level room under the real game data, entered on frame 2, with a window at the drawing size and
// aiming by the mouse alone, in which tests create players and probes and call the game's scripts
// on them.
class PlayerRoom {
public:
    static constexpr int kPlayer = 290, kFirstLevel = 18;

    explicit PlayerRoom(const std::string& input = {})
        : game(harness::Options(GAME_DATA, input,
                                {{"settings.ini", "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\n"
                                                  "[gameplay]\r\nsmart_controls=\"0\"\r\n"}})) {}

    // Boots and enters the room, which starts at the end of frame 2.
    bool Enter(int room = kFirstLevel) {
        if (!game.boot()) return false;
        game.run(1);
        game.goto_room(room);
        game.run(1);
        return game.room() == room;
    }

    int Create(double x, double y, int object = kPlayer, const char* layer = "Player") {
        return int(Call("instance_create_layer", {Num(x), Num(y), Text(layer), Num(object)}).Number());
    }
    double Get(int instance, const char* name) const { return game.var(instance, name).Number(); }
    void Set(int instance, const char* name, double value) {
        Call("variable_instance_set", {Num(instance), Text(name), Num(value)});
    }
    void SetGlobal(const char* name, double value) { Call("variable_global_set", {Text(name), Num(value)}); }
    harness::Value Call(const char* name, std::initializer_list<harness::Value> args = {}) { return game.call(name, args); }
    harness::Value CallAs(int instance, const char* script, std::initializer_list<harness::Value> args = {}) {
        return game.call_as(instance, script, args);
    }

    static harness::Value Num(double number) { return harness::Value::Of(number); }
    static harness::Value Text(const std::string& text) { return harness::Value::Of(text); }

    harness::GameHarness game;
};
