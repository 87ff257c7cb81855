#pragma once

// The workshop screen's query buttons: a label, and a query sent when released; its results come to
// the screen's controller.
#include "common/GameCode.h"

namespace game::demo {

template <FixedName Label>
void QueryButtonCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, Label.text);
    code.Set(Var<"query_ID">, Value());
}

inline void SendQuery(const Code& code, const Value& query) {
    code.Set(Var<"query_ID">, code.Call<"steam_ugc_send_query">(query));
}

}  // namespace game::demo
