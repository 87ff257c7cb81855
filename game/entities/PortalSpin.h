#pragma once

// What a portal and its appearing animation share: their spin, which falls back to its resting
// speed, the stream of particles at the portal and its blue light.
#include "common/VariableDefaults.h"

namespace game {

inline constexpr double kPortalRestingSpin = 2, kPortalSpinFall = 0.02;

// Sets the fields in the order given, then starts the portal's stream.
inline void PortalSpin_Create(const Code& code, std::initializer_list<VariableDefault> fields) {
    constexpr int kParticleType = 2, kBackSystem = 2;
    for (const auto& [name, value] : fields) code.Set(*name, value);
    code.CallScript<"particles_create_stream">(kParticleType, kBackSystem, 1, code.Get(BuiltinVar<"x">),
                                               code.Get(BuiltinVar<"y">));
}

inline Value PortalSpin_LightColour(const Code& code) { return code.Call<"make_colour_rgb">(10, 30, 200); }

// One tick's fall of the spin towards the resting speed.
inline void PortalSpin_Slow(const Code& code) {
    const Value spin = code.CallScript<"Approach">(code.Get(Var<"_image_speed">), code.Get(Var<"image_speed_min">),
                                                   code.Get(Var<"image_speed_acc">));
    code.Set(Var<"_image_speed">, spin);
}

}  // namespace game
