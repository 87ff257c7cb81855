// The music screen's "Play Previous Track" button.
#include "demo/MusicButton.h"

namespace {

using namespace game;

GAME_OBJECT(Obj_Steam_Play_Previous, GAME_HANDLER(Create_0, demo::MusicButtonCreate<"Play Previous Track">),
            GAME_HANDLER(Mouse_4, demo::MusicButtonPressed<"steam_music_play_previous">));

}  // namespace
