// A block of a gate: the gate opens block by block from its leading block once a switch of the same
// gate triggers that leader. Every block counts its leader's time; an opening block triggers the
// gate blocks it touches, of whatever gate.
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

constexpr int kGateBlock = 193, kOpening = 14;
constexpr int kLookUpLeader = 4;
constexpr int kOpenSound = 41, kSoundPause = 3;

void GateBlockPreCreate(const Code& code) { GateBlockDefaults(code); }

void GateBlockCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"triggered">, false);
    code.Set(Var<"timer">, 0);
    code.Set(Var<"id_leader">, code.Get(BuiltinVar<"id">));
    code.Set(Var<"first_step">, true);
}

// The first leader of the gate in instance order; a gate without one leaves the block its own.
void GateBlockFindLeader(const Code& code) {
    const Value gate = code.Get(Var<"gate_id">);
    bool found = false;
    code.With(Value(kGateBlock), [&](const Code& block) {
        if (found || !block.Get(Var<"first">).Truth() || !Equal(block.Get(Var<"gate_id">), gate)) return;
        code.Set(Var<"id_leader">, block.Get(BuiltinVar<"id">));
        found = true;
    });
    code.Set(Var<"unlockduration">, code.GetOn(code.Get(Var<"id_leader">), Var<"unlockduration">));
}

void Open(const Code& code) {
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    const double neighbours[][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& [nx, ny] : neighbours) {
        const Value block = code.Call<"instance_place">(nx, ny, kGateBlock);
        if (code.Call<"instance_exists">(block).Truth()) code.SetOn(block, Var<"triggered">, true);
    }
    code.Call<"instance_create_layer">(x, y, "Objects_Back", kOpening);
    if (Less(code.Get(Global<"play_switchblock_timer">).Real(), 0)) {
        code.Call<"audio_sound_pitch">(kOpenSound, code.Call<"random_range">(0.95, 1.05));
        code.Call<"audio_play_sound">(kOpenSound, 100, false, code.Get(Global<"sound_volume">));
        code.Set(Global<"play_switchblock_timer">, kSoundPause);
    }
    code.Call<"instance_destroy">();
}

// The leader is looked up in the first update, when every block the room places exists.
void GateBlockUpdate(const Code& code) {
    code.EventInherited();
    if (code.Get(Var<"first_step">).Truth()) {
        code.Call<"event_user">(kLookUpLeader);
        code.Set(Var<"first_step">, false);
    }
    if (code.Get(Var<"triggered">).Truth()) code.Set(Var<"timer">, code.Get(Var<"timer">).Real() + 1);
    if (GreaterEqual(code.Get(Var<"timer">), code.Get(Var<"unlockduration">))) Open(code);
}

}  // namespace

GAME_OBJECT(obj_gateblock, GAME_HANDLER(PreCreate_0, GateBlockPreCreate), GAME_HANDLER(Create_0, GateBlockCreate),
            GAME_HANDLER(Other_12, GateBlockUpdate), GAME_HANDLER(Other_14, GateBlockFindLeader));
