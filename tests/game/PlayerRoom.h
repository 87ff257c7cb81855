#pragma once

#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A level room under the real game data, entered on frame 2, with a window at the drawing size and
// aiming by the mouse alone, in which tests create players and probes and call the game's scripts
// on them.
class PlayerRoom {
public:
    static constexpr int kPlayer = 290, kFirstLevel = 18, kOpeningWipe = 261;

    // Takes away the circle wipe that opens every game room, so that the frames drawn from now on
    // show the room itself.
    static void LiftOpeningWipe(harness::GameHarness& game) {
        game.call("instance_destroy", {harness::Value::Of(kOpeningWipe)});
    }

    // More files of the save area may come with the room's settings.
    explicit PlayerRoom(const std::string& input = {}, std::map<std::string, std::string> saves = {})
        : game(harness::Options(GAME_DATA, input, WithSettings(std::move(saves)))) {}

    // Boots and enters the room, which starts at the end of frame 2. The game's seed, drawn from the
    // clock at boot, is fixed so that what the room start makes at random (the rain) repeats.
    bool Enter(int room = kFirstLevel) {
        if (!game.boot()) return false;
        FixSeed(game);
        game.run(1);
        game.goto_room(room);
        game.run(1);
        LiftOpeningWipe(game);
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

    static std::map<std::string, std::string> WithSettings(std::map<std::string, std::string> saves) {
        saves.emplace("settings.ini", "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\n"
                                      "[gameplay]\r\nsmart_controls=\"0\"\r\n");
        return saves;
    }
    static void FixSeed(harness::GameHarness& game) {
        game.call("variable_global_set", {harness::Value::Of("seed"), harness::Value::Of(1)});
    }
    static harness::Value Num(double number) { return harness::Value::Of(number); }
    static harness::Value Text(const std::string& text) { return harness::Value::Of(text); }

    harness::GameHarness game;
};

// A suite whose tests share one player room, entered before the first and closed after the last.
class SharedPlayerRoomTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        room_ = std::make_unique<PlayerRoom>();
        ASSERT_TRUE(room_->Enter());
    }
    static void TearDownTestSuite() { room_.reset(); }
    void SetUp() override { ASSERT_NE(room_, nullptr); }

    static inline std::unique_ptr<PlayerRoom> room_;
};

// The room's own player, spawned at room start, after its first tick (frame 3).
struct Level : PlayerRoom {
    static constexpr int kPlayerMask = 476;

    explicit Level(const std::string& input = {}, int room = kFirstLevel) : PlayerRoom(input) {
        entered = Enter(room);
        if (!entered) return;
        game.run(1);
        const std::vector<int> players = game.instances(kPlayer);
        if (players.size() == 1) id = players[0];
    }
    double Get(const char* name) const { return PlayerRoom::Get(id, name); }
    // A thing the player meets, with the player's box as its mask.
    int Thing(int object, double x, double y) {
        const int thing = Create(x, y, object, "Main");
        Set(thing, "mask_index", kPlayerMask);
        return thing;
    }
    // Puts the player in the air where gravity does not change its speed, so that one frame moves
    // it by the speed given.
    void Hover(double x, double y, double hsp = 0, double vsp = 0) {
        for (const auto& [name, value] : {std::pair{"x", x}, {"y", y}, {"hsp", hsp}, {"vsp", vsp}, {"gravityinc", 0.0},
                                          {"xacc", 0.0}, {"yacc", 0.0}}) {
            Set(id, name, value);
        }
    }

    bool entered = false;
    int id = 0;
};
