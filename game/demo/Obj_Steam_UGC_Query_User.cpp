// The workshop screen's "User" button: asks for the user's own items.
#include "demo/WorkshopQuery.h"

namespace {

using namespace game;

constexpr int kPublished = 0, kMatchingItems = 0, kCreationOrderDesc = 2, kFirstPage = 1;

void QueryUserLeftReleased(const Code& code) {
    demo::SendQuery(code, code.Call<"steam_ugc_create_query_user">(kPublished, kMatchingItems, kCreationOrderDesc, kFirstPage));
}

GAME_OBJECT(Obj_Steam_UGC_Query_User, GAME_HANDLER(Create_0, demo::QueryButtonCreate<"User">),
            GAME_HANDLER(Mouse_7, QueryUserLeftReleased));

}  // namespace
