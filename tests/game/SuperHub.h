#pragma once

// A new slot 1 in the super hub, its player settled on the floor, with the means to press confirm,
// hear which sounds start, and read and write the slot.
#include "game/NewSlotLevel.h"
#include "support/ImageCompare.h"

#include <string>
#include <vector>

// The frame drawn last, against the golden image of that name.
inline ::testing::AssertionResult MatchesScreen(harness::GameHarness& game, const std::string& golden) {
    const std::string file = golden + ".png";
    game.call("screen_save", {harness::Value::Of(file)});
    testimage::Image image;
    if (!testimage::ReadPng(game.saveArea() + file, &image)) return ::testing::AssertionFailure() << "no " << file;
    return testimage::MatchesGolden(image, golden);
}

struct SuperHub : NewSlotLevel {
    static constexpr int kRoom = 188;

    SuperHub() : NewSlotLevel(kRoom) {
        if (!entered) return;
        // Settled on the floor, so that nothing but the tests moves it.
        game.run(30);
        player = Player();
    }

    // Space pressed: the key is seen from the step after it goes down, which is the last step run.
    void Confirm() {
        Call("keyboard_key_press", {Num(kKeySpace)});
        game.run(1);
        Call("keyboard_key_release", {Num(kKeySpace)});
        game.run(1);
    }
    // Confirm, and the names of the sounds started in that step.
    std::vector<std::string> ConfirmAndListen() {
        return Listen([this] { Confirm(); });
    }
    // The names of the sounds started while the body runs.
    template <class Body>
    std::vector<std::string> Listen(Body body) {
        const double first = NextVoice();
        body();
        const double next = NextVoice();
        std::vector<std::string> sounds;
        // The voice may have ended already (the device plays in real time); its sound stays.
        for (double voice = first; voice < next - 1; ++voice) sounds.push_back(Call("audio_get_name", {Num(voice)}).Text());
        return sounds;
    }
    // The voice id that the next sound gets; the counting play is stopped at once.
    double NextVoice() {
        const double voice = Call("audio_play_sound", {Num(kClickSound), Num(0), Num(0)}).Number();
        Call("audio_stop_sound", {Num(voice)});
        return voice + 1;
    }
    std::string SoundName(int sound) { return Call("audio_get_name", {Num(sound)}).Text(); }

    // An object made on the player's position, on the room's middle layer.
    int Beside(int object) { return Create(Get(player, "x"), Get(player, "y"), object, "Objects_Middle"); }
    double Field(int field) { return Call("array_get", {game.global("savefile"), Num(field)}).Number(); }
    void SetField(int field, double value) { Call("array_set", {game.global("savefile"), Num(field), Num(value)}); }
    int Count(int object) { return int(game.instances(object).size()); }
    bool FileExists(const std::string& name) { return Call("file_exists", {Text(name)}).Number() != 0; }
    std::string LayerOf(int instance) { return Call("layer_get_name", {Num(Get(instance, "layer"))}).Text(); }

    ::testing::AssertionResult Capture(const std::string& golden) { return MatchesScreen(game, golden); }

    static constexpr int kKeySpace = 32, kClickSound = 3;
    int player = 0;
};
