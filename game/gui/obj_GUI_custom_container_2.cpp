// A panel that fades, slides and takes the focus after a delay; this one eases its own position,
// so the whole clipped panel moves.
#include "gui/CustomContainer.h"
#include "gui/GuiTree.h"

namespace {

using namespace game;
using namespace game::gui;

void Step(const Code& code) { ContainerStep(code, Eased::kPosition); }
void Gained(const Code& code) { ContainerHover(code, true); }
void Lost(const Code& code) { ContainerHover(code, false); }

GAME_OBJECT(obj_GUI_custom_container_2, GAME_HANDLER(PreCreate_0, ContainerPreCreate), GAME_HANDLER(Create_0, ContainerCreate),
            GAME_HANDLER(Other_24, Step), GAME_HANDLER(Other_10, Gained), GAME_HANDLER(Other_11, Lost));

}  // namespace
