#pragma once

// The glowing decorations' lights: a light of the shared light sprite in a colour, pulsing over
// four seconds in step with every other one, or steady.
#include "common/GameCode.h"

namespace game {

struct DecorLight {
    int red, green, blue;
    double scale, alpha;
    // The top of the pulse; a steady light has none.
    double scaleMax = -1;
};

constexpr int kDecorLightSprite = 177;
constexpr double kDecorPulseSeconds = 4;

inline void DecorLightCreate(const Code& code, const DecorLight& light) {
    const Value colour = code.Call<"make_colour_rgb">(light.red, light.green, light.blue);
    if (light.scaleMax < 0) {
        code.CallScript<"light_create">(kDecorLightSprite, colour, light.scale, light.alpha);
    } else {
        code.CallScript<"light_create">(kDecorLightSprite, colour, light.scale, light.alpha, light.scaleMax,
                                        kDecorPulseSeconds, 0);
    }
}

// The Create of a lamp or torch: the parent's, then its light.
inline void LightedDecorCreate(const Code& code, const DecorLight& light) {
    code.EventInherited();
    DecorLightCreate(code, light);
}

}  // namespace game
