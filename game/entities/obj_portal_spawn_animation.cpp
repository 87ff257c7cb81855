// The animation of a portal appearing: it spins as a resting portal for a while, then shrinks away
// and goes. It carries a portal's pairing number, which it never reads.
#include "entities/PortalSpin.h"
#include "entities/SharedDefaults.h"

namespace {

using namespace game;

constexpr int kLightSprite = 177;
constexpr double kShrink = 0.1;

void PortalSpawnAnimationPreCreate(const Code& code) { PortalPairDefaults(code); }

// The light is created last, since its colour comes from PortalSpin_LightColour, which is called
// after PortalSpin_Create has set up the instance.
void PortalSpawnAnimationCreate(const Code& code) {
    code.EventInherited();
    PortalSpin_Create(code, {{&Var<"timer_portal">, 0},
                             {&Var<"timepoint_disappear">, 30},
                             {&Var<"image_speed_min">, kPortalRestingSpin},
                             {&Var<"image_speed_acc">, kPortalSpinFall},
                             {&Var<"_image_speed">, kPortalRestingSpin}});
    code.CallScript<"light_create">(kLightSprite, PortalSpin_LightColour(code), 0.5, 1);
}

void PortalSpawnAnimationStep(const Code& code) {
    code.EventInherited();
    // The count is raised before it is compared and the comparison is strict: with a timepoint of
    // 30, steps 1 to 30 leave the scale alone and step 31 makes the first cut.
    const double timer = code.Get(Var<"timer_portal">).Real() + 1;
    code.Set(Var<"timer_portal">, timer);
    PortalSpin_Slow(code);
    if (Greater(timer, code.Get(Var<"timepoint_disappear">).Real())) {
        // At 0.1 a step, a scale of 1 is gone in about ten steps. The vertical scale is copied
        // from the horizontal one, so a height set differently is lost at the first cut.
        const Value scale = code.CallScript<"Approach">(code.Get(BuiltinVar<"image_xscale">), 0, kShrink);
        code.Set(BuiltinVar<"image_xscale">, scale);
        code.Set(BuiltinVar<"image_yscale">, scale);
    }
    // The end depends on Approach stopping at 0 instead of stepping past it. The test stands
    // outside the timer check, so an instance whose scale is already 0 goes at once.
    if (Equal(code.Get(BuiltinVar<"image_xscale">).Real(), 0)) code.Call<"instance_destroy">();
}

}  // namespace

GAME_OBJECT(obj_portal_spawn_animation, GAME_HANDLER(PreCreate_0, PortalSpawnAnimationPreCreate),
            GAME_HANDLER(Create_0, PortalSpawnAnimationCreate), GAME_HANDLER(Other_12, PortalSpawnAnimationStep));
