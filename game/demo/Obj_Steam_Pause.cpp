// The music screen's "Pause Music" button.
#include "demo/MusicButton.h"

namespace {

using namespace game;

GAME_OBJECT(Obj_Steam_Pause, GAME_HANDLER(Create_0, demo::MusicButtonCreate<"Pause Music">),
            GAME_HANDLER(Mouse_4, demo::MusicButtonPressed<"steam_music_pause">));

}  // namespace
