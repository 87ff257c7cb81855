// The bell in the hub at which souls buy the next skin: a violet light, and a prompt above it that
// shows the confirm button while the player stands at the bell.
#include "gui/TooltipOwner.h"

namespace {

using namespace game;

constexpr int kLightSprite = 177;
constexpr double kPromptAbove = 70;

void BellCreate(const Code& code) {
    code.EventInherited();
    code.CallScript<"light_create">(kLightSprite, code.Call<"make_colour_rgb">(193, 75, 255), 0.7, 0.9);
    TooltipOwner_Create(code, kPromptAbove);
}

void BellTick(const Code& code) {
    code.EventInherited();
    TooltipOwner_Tick(code);
}

GAME_OBJECT(obj_reaper_bell, GAME_HANDLER(Create_0, BellCreate), GAME_HANDLER(Other_16, TooltipOwner_PlayerAt),
            GAME_HANDLER(Other_12, BellTick));

}  // namespace
