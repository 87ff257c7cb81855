#pragma once

// The gates of the super hub that bar a way on until the slot's progress allows it. Each carries a
// row or column of locks; while the player touches the gate (the hub's handling sets `light_up`)
// the locks light one by one, as far as the progress reaches, and go dark again, the last lit
// first, once the player has left. With every lock lit the gate opens for good: the slot records
// it at once, a sound plays, and a second later the gate gives way to its crumbling picture.
#include "common/GameCode.h"

#include <optional>

namespace game {

struct HubGate {
    int locks, lockObject;
    // Lock k stands at (firstX + stepX * (k % perRow), firstY + stepY * (k / perRow)) from the gate.
    double firstX, firstY;
    int perRow;
    double stepX, stepY;
    // How far a touch fills the gate; none leaves the fill where it is.
    std::optional<double> (*fillTarget)(const Code& code);
    // Records the door opened in the slot.
    void (*open)(const Code& code);
    int leftBehind;
};

void HubGate_Create(const Code& code, const HubGate& gate);
void HubGate_Tick(const Code& code, const HubGate& gate);
// The gate's locks go with it.
void HubGate_Destroy(const Code& code);
void HubGate_CleanUp(const Code& code);

template <const HubGate& Gate>
void HubGateCreate(const Code& code) {
    HubGate_Create(code, Gate);
}
template <const HubGate& Gate>
void HubGateTick(const Code& code) {
    HubGate_Tick(code, Gate);
}

}  // namespace game
