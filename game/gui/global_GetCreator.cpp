// Takes the creator from the hand-over slot, which is read once: it holds noone afterwards.
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

Value global_GetCreator(const Script& s) {
    const Value creator = s.Get(Global<"_creator">);
    s.Set(Global<"_creator">, kNoone);
    return creator;
}

GAME_SCRIPT_ASSET(global_GetCreator, GAME_FUNCTION(global_GetCreator));

}  // namespace
