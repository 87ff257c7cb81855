// The older panel's picture of the window scale, 1 to 5; any other scale leaves it as it was.
#include "common/GameCode.h"

#include <iterator>

namespace {

using namespace game;

constexpr int kScalePictures[] = {374, 78, 312, 456, 43};

void ScalePictureShow(const Code& code) {
    const Value scale = code.Get(Global<"scale">);
    for (int i = 0; i < int(std::size(kScalePictures)); ++i) {
        if (Equal(scale, Value(i + 1))) code.Set(BuiltinVar<"sprite_index">, kScalePictures[i]);
    }
}

void ScalePictureCreate(const Code& code) {
    code.EventInherited();
    code.Call<"event_user">(10);
}

GAME_OBJECT(obj_text_scale, GAME_HANDLER(Create_0, ScalePictureCreate), GAME_HANDLER(Other_20, ScalePictureShow));

}  // namespace
