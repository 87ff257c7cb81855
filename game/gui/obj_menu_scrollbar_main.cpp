// The vertical scroll bar beside a scrolled page, which its extra creation argument names.
#include "gui/ScrollBar.h"

namespace {

using namespace game;
using namespace game::gui;

constexpr int kHead = 1112;  // obj_menu_scrollbar_head_main

GAME_OBJECT(obj_menu_scrollbar_main, GAME_HANDLER(Create_0, (ScrollBarCreate<kHead, 0, 0>)));

}  // namespace
