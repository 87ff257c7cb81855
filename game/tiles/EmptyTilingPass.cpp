/*
 * Seeds the generator twice in turn; the tilemap arguments go unread.
 */
#include "tiles/EmptyTilingPass.h"

namespace game {

Value EmptyTilingPass(const Script& s) {
    s.Call<"random_set_seed">(s.Arg(0));
    s.Call<"random_set_seed">(s.Get(Global<"seed">));
    return Value();
}

}  // namespace game
