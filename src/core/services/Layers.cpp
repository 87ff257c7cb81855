#include "core/services/Layers.h"

#include "core/objects/EventDispatch.h"

namespace {

constexpr int32_t kDrawEvent = 8;

struct DrawPass {
    int32_t subtype;
};
constexpr DrawPass kDrawPasses[] = {
    {76},  // pre-draw
    {72},  // draw begin
    {0},   // draw
    {73},  // draw end
    {77},  // post-draw
    {74},  // draw GUI begin
    {64},  // draw GUI
    {75},  // draw GUI end
};

}  // namespace

bool Sequence_Prepare() { return true; }

void Draw_Screen() {
    for (const DrawPass& pass : kDrawPasses) Event_DispatchPass(kDrawEvent, pass.subtype);
}

