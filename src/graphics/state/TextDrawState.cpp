/*
 * Keeps the font and alignment that later text drawing uses. The setters normalise what they
 * store, so the font is -1 or an index that existed when set, and alignments stay within 0..2.
 */
#include "graphics/state/TextDrawState.h"

#include "graphics/fonts/FontTable.h"
#include "graphics/text/TextDraw.h"

TextDrawState g_TextState;

namespace {

int32_t KnownAlignment(int32_t value) { return value == 1 || value == 2 ? value : 0; }

}  // namespace

// A font that is not there selects the default font, which is made now.
void GR_Text_Set_Font(int32_t font) {
    if (Font_Exists(font)) {
        g_TextState.font = font;
        return;
    }
    // The missing index is not kept, so GR_Text_Get_Font returns -1 afterwards.
    g_TextState.font = -1;
    GR_Text_Make_Default_Font();
}
int32_t GR_Text_Get_Font() { return g_TextState.font; }
void GR_Text_Set_Halign(int32_t value) { g_TextState.halign = KnownAlignment(value); }
void GR_Text_Set_Valign(int32_t value) { g_TextState.valign = KnownAlignment(value); }
int32_t GR_Text_Get_Halign() { return g_TextState.halign; }
int32_t GR_Text_Get_Valign() { return g_TextState.valign; }
