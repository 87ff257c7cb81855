/*
 * Answers questions about fonts and adds, replaces and deletes them for scripts. Fonts are named
 * by index and looked up anew on each call. New ones come from a file or from a sprite's frames;
 * the sprite versions make sure the sprite exists, then read one argument either as a first
 * character or as a text. The only state held here is the anti-aliasing switch, which font_add
 * reads at the moment it runs.
 */
#include "core/builtins/ResourceBuiltins.h"

#include "graphics/fonts/Font.h"
#include "graphics/fonts/FontTable.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"
#include "sprites/SpriteTable.h"

namespace {

// The anti-aliasing level of faces that font_add renders: 3 while this is on, else none.
bool g_FontAddAntialias = true;
constexpr int32_t kAntialiasOn = 3;

const CFontOV* ArgFont(const RValue* args) { return Font_Get(Value_GetArgInt32(args, 0)); }

// The truth goes out as the number 1 or 0, not as a bool value.
void SetTruth(RValue& result, bool truth) { Value_SetReal(&result, truth ? 1 : 0); }

// Queries: the font's value, or the answer for a missing font.
template <typename Field, Field CFontOV::*kField, int kMissing>
void GetField(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The member and the fallback are template arguments, so each query in the table becomes its
    // own function with the common builtin signature. For a missing font, font_get_first answers
    // -1 and font_get_bold 0.
    const CFontOV* font = ArgFont(args);
    Value_SetReal(&result, font ? double(font->*kField) : kMissing);
}

void font_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    SetTruth(result, Font_Exists(Value_GetArgInt32(args, 0)));
}

void font_get_name(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetString(&result, Font_GetName(Value_GetArgInt32(args, 0)));
}

void font_get_fontname(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CFontOV* font = ArgFont(args);
    // A missing font and one without a font name get the same answer, and Value_SetString is not
    // handed a null pointer.
    Value_SetString(&result, font && font->fontName ? font->fontName : "");
}

void font_add_enable_aa(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Counts for later font_add calls; fonts already added are not touched here.
    g_FontAddAntialias = Value_GetArgBool(args, 0);
}

void font_add_get_enable_aa(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    SetTruth(result, g_FontAddAntialias);
}

void font_add(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, Font_AddFromFile(Value_GetArgString(args, 0), Value_GetArgFloat(args, 1),
                                            Value_GetArgBool(args, 2), Value_GetArgBool(args, 3),
                                            Value_GetArgInt32(args, 4), Value_GetArgInt32(args, 5),
                                            g_FontAddAntialias ? kAntialiasOn : 0));
}

// Sprite fonts: the frames are characters counting up from a first one, or those of a text.
int32_t AddSpriteFont(int32_t sprite, const RValue* args, bool fromText) {
    // Argument 1 is left for the last step, since fromText decides whether it is read as a string
    // or as a number.
    const bool proportional = Value_GetArgBool(args, 2);
    const int32_t separation = Value_GetArgInt32(args, 3);
    return fromText ? Font_AddSpriteExt(sprite, Value_GetArgString(args, 1), proportional, separation)
                    : Font_AddSprite(sprite, Value_GetArgInt32(args, 1), proportional, separation);
}

bool ReplaceSpriteFont(int32_t font, int32_t sprite, const RValue* args, bool fromText) {
    // Each argument sits one place later than in AddSpriteFont, because the font index comes
    // first: the proportional flag is argument 3 instead of 2, the separation 4 instead of 3.
    const bool proportional = Value_GetArgBool(args, 3);
    const int32_t separation = Value_GetArgInt32(args, 4);
    return fromText ? Font_ReplaceSpriteExt(font, sprite, Value_GetArgString(args, 2), proportional, separation)
                    : Font_ReplaceSprite(font, sprite, Value_GetArgInt32(args, 2), proportional, separation);
}

template <bool kFromText>
void AddFromSprite(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t sprite = Value_GetArgInt32(args, 0);
    // Tested before anything is added, so this -1 means that no font was made.
    if (!Sprite_Exists(sprite)) {
        Error_Report("Trying to create font from non-existing sprite.");
        Value_SetReal(&result, -1);
        return;
    }
    Value_SetReal(&result, AddSpriteFont(sprite, args, kFromText));
}

// A slot left empty by font_delete is filled again; one past the table is not.
template <bool kFromText>
void ReplaceFromSprite(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t font = Value_GetArgInt32(args, 0);
    const int32_t sprite = Value_GetArgInt32(args, 1);
    // No return follows this report, unlike the one for the sprite: the font index still goes to
    // the replace call, whose answer then becomes the 1 or 0 that the script gets.
    if (!Font_Exists(font)) Error_Report("Trying to replace non-existing font.");
    if (!Sprite_Exists(sprite)) {
        Error_Report("Trying to replace font from non-existing sprite.");
        SetTruth(result, false);
        return;
    }
    SetTruth(result, ReplaceSpriteFont(font, sprite, args, kFromText));
}

void font_delete(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Font_Delete does the existence test itself; its answer both picks the report and becomes the
    // result.
    const bool deleted = Font_Delete(Value_GetArgInt32(args, 0));
    if (!deleted) Error_Report("Trying to delete non-existing font.");
    SetTruth(result, deleted);
}

// The number in each row covers the highest argument index its function reads: font_add has 6 and
// reads 0 to 5. The plain and _ext sprite rows are two instances of one template.
constexpr BuiltinFunctionRecord kFontBuiltins[] = {
    {"font_exists", font_exists, 1},
    {"font_get_name", font_get_name, 1},
    {"font_get_fontname", font_get_fontname, 1},
    {"font_get_size", GetField<float, &CFontOV::size, 0>, 1},
    {"font_get_bold", GetField<bool, &CFontOV::bold, 0>, 1},
    {"font_get_italic", GetField<bool, &CFontOV::italic, 0>, 1},
    {"font_get_first", GetField<int32_t, &CFontOV::first, -1>, 1},
    {"font_get_last", GetField<int32_t, &CFontOV::last, -1>, 1},
    {"font_add_enable_aa", font_add_enable_aa, 1},
    {"font_add_get_enable_aa", font_add_get_enable_aa, 0},
    {"font_add", font_add, 6},
    {"font_add_sprite", AddFromSprite<false>, 4},
    {"font_add_sprite_ext", AddFromSprite<true>, 4},
    {"font_replace_sprite", ReplaceFromSprite<false>, 5},
    {"font_replace_sprite_ext", ReplaceFromSprite<true>, 5},
    {"font_delete", font_delete, 1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Resource_FontBuiltins{kFontBuiltins};
