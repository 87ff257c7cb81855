// A blob block: an entity whose body is drawn into the blob view alone, neither as a light nor on
// the playfield; what that view shows is the render set-up's business.
#include "entities/EntityBody.h"

namespace {

using namespace game;

constexpr int kBlobView = 6;

void BlobBlockDraw(const Code& code) {
    if (Equal(code.Get(BuiltinVar<"view_current">), Value(kBlobView))) DrawEntityBody(code);
}

}  // namespace

GAME_OBJECT(obj_blob_block, GAME_HANDLER(Draw_0, BlobBlockDraw));
