// The music screen's "Play Next Track" button.
#include "demo/MusicButton.h"

namespace {

using namespace game;

GAME_OBJECT(Obj_Steam_Play_Next, GAME_HANDLER(Create_0, demo::MusicButtonCreate<"Play Next Track">),
            GAME_HANDLER(Mouse_4, demo::MusicButtonPressed<"steam_music_play_next">));

}  // namespace
