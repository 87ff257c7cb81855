/*
 * Builds a size's text key, whose bar keeps 1 by 23 apart from 12 by 3.
 */
#include "effects/SurfacePool.h"

namespace game {

Value SurfacePool_Key(const Code& code, const Value& width, const Value& height) {
    return Value(code.Call<"string">(width).Text() + "|" + code.Call<"string">(height).Text());
}

}  // namespace game
