// The value bar of an option row whose choice is set by dragging.
#include "gui/ScrollBar.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kHead = 1114;  // obj_menu_scrollbar_head

GAME_OBJECT(obj_menu_scrollbar, GAME_HANDLER(Create_0, (ScrollBarCreate<kHead, 5, 5>)));

}  // namespace
