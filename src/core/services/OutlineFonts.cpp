/*
 * Hands back a new font marked invalid, whatever face is asked for.
 */
#include "core/services/OutlineFonts.h"

#include "graphics/fonts/Font.h"

CFontOV* Font_AddFromFace(const char*, float, bool, bool, int32_t, int32_t, int32_t) {
    auto* font = new CFontOV();
    font->valid = false;
    return font;
}
