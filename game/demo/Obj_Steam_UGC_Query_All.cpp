// The workshop screen's "All" button: asks for every item.
#include "demo/WorkshopQuery.h"

namespace {

using namespace game;

constexpr int kRankedByPublicationDate = 3, kMatchingItems = 0, kFirstPage = 1;

void QueryAllLeftReleased(const Code& code) {
    demo::SendQuery(code, code.Call<"steam_ugc_create_query_all">(kRankedByPublicationDate, kMatchingItems, kFirstPage));
}

GAME_OBJECT(Obj_Steam_UGC_Query_All, GAME_HANDLER(Create_0, demo::QueryButtonCreate<"All">),
            GAME_HANDLER(Mouse_7, QueryAllLeftReleased));

}  // namespace
