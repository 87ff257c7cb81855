// The music screen's "Play Music" button.
#include "demo/MusicButton.h"

namespace {

using namespace game;

GAME_OBJECT(Obj_Steam_Play, GAME_HANDLER(Create_0, demo::MusicButtonCreate<"Play Music">),
            GAME_HANDLER(Mouse_4, demo::MusicButtonPressed<"steam_music_play">));

}  // namespace
