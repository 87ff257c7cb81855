/*
 * Draws sprites for scripts and for compiled game code. The draw_sprite builtins read their
 * arguments, look the sprite up by index and hand the work to one of CSprite's draw methods; a
 * missing sprite or a refused kind is reported and nothing is drawn. The Graphics_ entries take
 * plain arguments instead and share DrawSelf and DrawExtFor with the builtins, but follow their
 * own rule for negative sub-images and their own error text. Skeleton_CurrentInstance is the state
 * shared with skeleton drawing: it must be set before CSprite::Draw runs and reset after it. The
 * remaining builtins and entries only set draw state or the surface target.
 */
#include "sprites/SpriteDrawBuiltins.h"

#include "graphics/cameras/ViewHost.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/state/TextDrawState.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Double.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteDraw.h"
#include "sprites/SpriteTable.h"

#include <cmath>

namespace {

constexpr int32_t kWhite = 0xFFFFFF;
// White with the top byte set as well. Only draw_sprite_pos passes it, converted to int32_t, where
// it reads as -1; the other draws use the 24-bit kWhite and give alpha separately.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// A builtin's self may be null or an object that is no instance. The kind is tested before the
// cast because static_cast checks nothing itself; callers get null in both cases, and the resolve
// functions then take image index 0.
CInstance* AsInstance(TVObjectBase* object) {
    return object && TVObjectBase::IsInstance(object) ? static_cast<CInstance*>(object) : nullptr;
}

// The sprite a draw builtin names, or null after reporting that it does not exist.
const CSprite* SpriteToDraw(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) Error_Report("Trying to draw non-existing sprite.");
    return sprite;
}

// Vector and skeleton sprites have no frame rectangles for the part, general and position draws
// to cut; the builtin names itself in the refusal.
bool KindRefused(const CSprite& sprite, const char* builtin, bool refuseVector) {
    // Only this test depends on the caller: the stretched and tiled builtins pass false and let
    // vector sprites through, while skeleton sprites are refused for every caller.
    if (refuseVector && sprite.type == SPRITE_TYPE_VECTOR) {
        Error_Report("%s: not supported for vector sprites", builtin);
        return true;
    }
    if (sprite.type == SPRITE_TYPE_SKELETON) {
        Error_Report("%s: not supported for skeleton based sprites", builtin);
        return true;
    }
    return false;
}

// Draws for an instance through CSprite::Draw, with the skeleton instance set to self when self
// shows this sprite, and the previous one restored.
void DrawExtFor(CInstance* self, const CSprite& sprite, int32_t index, float subImage, float x, float y, float xScale,
                float yScale, float angle, int32_t colour, float alpha) {
    // Saved so that a draw made while another is in progress gives the outer one its instance
    // back.
    CInstance* previous = Skeleton_CurrentInstance;
    // An instance lends its animation state only to its own sprite. With self->spriteIndex 7,
    // drawing index 7 sets self, while drawing index 9 sets null even though self is a valid
    // instance.
    Skeleton_CurrentInstance = self && self->spriteIndex == index ? self : nullptr;
    sprite.Draw(subImage, x, y, xScale, yScale, angle, colour, alpha);
    Skeleton_CurrentInstance = previous;
}

// Shared by the draw_self builtin and Graphics_DrawSelf; a null self draws nothing and reports
// nothing. The sprite is self's own by definition, so the skeleton instance is set without the
// index comparison DrawExtFor makes, and imageIndex goes in as it is, with its fraction.
void DrawSelf(CInstance* self) {
    if (!self) return;
    const CSprite* sprite = SpriteToDraw(self->spriteIndex);
    if (!sprite) return;
    Skeleton_CurrentInstance = self;
    sprite->Draw(self->imageIndex, self->x, self->y, self->imageXScale, self->imageYScale, self->imageAngle,
                 self->imageBlend, self->imageAlpha);
    Skeleton_CurrentInstance = nullptr;
}

void draw_self(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue*) { DrawSelf(AsInstance(self)); }

void draw_sprite(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    // The sub-image stays a float here: with image_index 2.5, an argument of -1 becomes 2.5, where
    // the int32 frame builtins would get 2.
    const float subImage = Sprite_ResolveSubImage(Value_GetArgFloat(args, 1), AsInstance(self));
    const CSprite* sprite = SpriteToDraw(Value_GetArgInt32(args, 0));
    if (sprite) sprite->DrawSimple(subImage, Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3));
}

// The index is kept in a variable because DrawExtFor needs it beside the sprite, to decide whether
// self is drawing its own sprite.
void draw_sprite_ext(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    const float subImage = Sprite_ResolveSubImage(Value_GetArgFloat(args, 1), AsInstance(self));
    const CSprite* sprite = SpriteToDraw(index);
    if (!sprite) return;
    DrawExtFor(AsInstance(self), *sprite, index, subImage, Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3),
               Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5), Value_GetArgFloat(args, 6),
               Value_GetArgInt32(args, 7), Value_GetArgFloat(args, 8));
}

// The sprite and frame of the int32-frame builtins (-1 standing for self's image_index), or null
// after a report when the sprite is missing or of a kind the builtin refuses.
const CSprite* FrameBuiltinSprite(TVObjectBase* self, RValue* args, const char* builtin, bool refuseVector,
                                  int32_t* frame) {
    *frame = Sprite_ResolveFrame(Value_GetArgInt32(args, 1), AsInstance(self));
    // The frame has been written by now, so it is set even when null is returned; callers must
    // test the sprite, not the frame.
    const CSprite* sprite = SpriteToDraw(Value_GetArgInt32(args, 0));
    // The null test has to come first, since KindRefused takes a reference. It also means that a
    // failed call makes one report: either the missing sprite or the refused kind.
    return sprite && !KindRefused(*sprite, builtin, refuseVector) ? sprite : nullptr;
}

// Takes sixteen arguments: after the sprite and frame come nine floats, then four int32 colours
// (11 to 14), one for each corner, and the alpha last.
void draw_sprite_general(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    int32_t frame = 0;
    const CSprite* sprite = FrameBuiltinSprite(self, args, "draw_sprite_general", true, &frame);
    if (!sprite) return;
    sprite->DrawGeneral(frame, Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4),
                        Value_GetArgFloat(args, 5), Value_GetArgFloat(args, 6), Value_GetArgFloat(args, 7),
                        Value_GetArgFloat(args, 8), Value_GetArgFloat(args, 9), Value_GetArgFloat(args, 10),
                        Value_GetArgInt32(args, 11), Value_GetArgInt32(args, 12), Value_GetArgInt32(args, 13),
                        Value_GetArgInt32(args, 14), Value_GetArgFloat(args, 15));
}

// The same DrawPart call as draw_sprite_part_ext, with the missing arguments filled in: scale 1 by
// 1, white, and the current draw alpha.
void draw_sprite_part(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    int32_t frame = 0;
    const CSprite* sprite = FrameBuiltinSprite(self, args, "draw_sprite_part", true, &frame);
    if (!sprite) return;
    sprite->DrawPart(frame, Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4),
                     Value_GetArgFloat(args, 5), Value_GetArgFloat(args, 6), Value_GetArgFloat(args, 7), 1, 1, kWhite,
                     GR_Draw_Get_Alpha());
}

void draw_sprite_part_ext(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    int32_t frame = 0;
    const CSprite* sprite = FrameBuiltinSprite(self, args, "draw_sprite_part_ext", true, &frame);
    if (!sprite) return;
    sprite->DrawPart(frame, Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4),
                     Value_GetArgFloat(args, 5), Value_GetArgFloat(args, 6), Value_GetArgFloat(args, 7),
                     Value_GetArgFloat(args, 8), Value_GetArgFloat(args, 9), Value_GetArgInt32(args, 10),
                     Value_GetArgFloat(args, 11));
}

// The frame is used as given: -1 is the last frame here, not the instance's.
void draw_sprite_pos(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Looks the sprite up directly instead of through FrameBuiltinSprite, which would turn a frame
    // of -1 into self's image_index.
    const CSprite* sprite = SpriteToDraw(Value_GetArgInt32(args, 0));
    if (!sprite || KindRefused(*sprite, "draw_sprite_pos", true)) return;
    // Arguments 2 to 9 are four x, y pairs, one for each corner. The colour is fixed and argument
    // 10 gives the alpha.
    sprite->DrawPos(Value_GetArgInt32(args, 1), Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3),
                    Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5), Value_GetArgFloat(args, 6),
                    Value_GetArgFloat(args, 7), Value_GetArgFloat(args, 8), Value_GetArgFloat(args, 9),
                    int32_t(kOpaqueWhite), Value_GetArgFloat(args, 10));
}

void draw_sprite_stretched(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    int32_t frame = 0;
    // Passing false accepts vector sprites here and in draw_sprite_stretched_ext; skeleton sprites
    // are still refused.
    const CSprite* sprite = FrameBuiltinSprite(self, args, "draw_sprite_stretched", false, &frame);
    if (!sprite) return;
    sprite->DrawStretched(frame, Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4),
                          Value_GetArgFloat(args, 5), kWhite, GR_Draw_Get_Alpha());
}

void draw_sprite_stretched_ext(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    int32_t frame = 0;
    const CSprite* sprite = FrameBuiltinSprite(self, args, "draw_sprite_stretched_ext", false, &frame);
    if (!sprite) return;
    sprite->DrawStretched(frame, Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4),
                          Value_GetArgFloat(args, 5), Value_GetArgInt32(args, 6), Value_GetArgFloat(args, 7));
}

// Tiles over the whole room; outside a room nothing is drawn.
void DrawTiledBuiltin(TVObjectBase* self, RValue* args, const char* builtin, float xScale, float yScale,
                      int32_t colour, float alpha) {
    int32_t roomWidth = 0, roomHeight = 0;
    // Tested before the sprite lookup, so outside a room even a missing sprite goes unreported.
    if (!View_RoomSize(&roomWidth, &roomHeight)) return;
    int32_t frame = 0;
    const CSprite* sprite = FrameBuiltinSprite(self, args, builtin, false, &frame);
    if (!sprite) return;
    // The area handed over starts at 0, 0 and has the room's size. The scales, colour and alpha
    // come from the caller, because only draw_sprite_tiled_ext has arguments for them.
    sprite->DrawTiled(frame, Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3), xScale, yScale, true, true, 0, 0,
                      float(roomWidth), float(roomHeight), colour, alpha);
}

void draw_sprite_tiled(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    DrawTiledBuiltin(self, args, "draw_sprite_tiled", 1, 1, kWhite, GR_Draw_Get_Alpha());
}

void draw_sprite_tiled_ext(RValue&, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    DrawTiledBuiltin(self, args, "draw_sprite_tiled_ext", Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5),
                     Value_GetArgInt32(args, 6), Value_GetArgFloat(args, 7));
}

// This setter and the three after it pass their argument on unchanged; draw_set_swf_aa_level is
// the one that limits its value here.
void draw_set_circle_precision(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    GR_Draw_Set_Circle_Precision(Value_GetArgInt32(args, 0));
}

void draw_set_font(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    GR_Text_Set_Font(Value_GetArgInt32(args, 0));
}

void draw_set_halign(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    GR_Text_Set_Halign(Value_GetArgInt32(args, 0));
}

void draw_set_valign(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    GR_Text_Set_Valign(Value_GetArgInt32(args, 0));
}

// NaN counts as 0.
void draw_set_swf_aa_level(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const float level = Value_GetArgFloat(args, 0);
    // Limits the level to 0 to 1: 1.5 gives 1, 0.25 stays and -3 gives 0. The order of the tests
    // matters for NaN, which fails both comparisons and so falls through to 0.
    g_DrawState.swfAntiAliasLevel = level > 1 ? 1 : level >= 0 ? level : 0;
}

// Script name, handler and argument count. The handlers read args without looking at the count
// they are passed, so each number here has to cover the highest index its handler reads:
// draw_sprite_general reads up to argument 15 and has 16.
const BuiltinFunctionRecord kSpriteDrawBuiltins[] = {
    {"draw_set_circle_precision", draw_set_circle_precision, 1},
    {"draw_set_font", draw_set_font, 1},
    {"draw_set_halign", draw_set_halign, 1},
    {"draw_set_valign", draw_set_valign, 1},
    {"draw_self", draw_self, 0},
    {"draw_sprite", draw_sprite, 4},
    {"draw_sprite_ext", draw_sprite_ext, 9},
    {"draw_sprite_pos", draw_sprite_pos, 11},
    {"draw_sprite_stretched", draw_sprite_stretched, 6},
    {"draw_sprite_stretched_ext", draw_sprite_stretched_ext, 8},
    {"draw_sprite_part", draw_sprite_part, 8},
    {"draw_sprite_part_ext", draw_sprite_part_ext, 12},
    {"draw_sprite_general", draw_sprite_general, 16},
    {"draw_sprite_tiled", draw_sprite_tiled, 4},
    {"draw_sprite_tiled_ext", draw_sprite_tiled_ext, 8},
    {"draw_set_swf_aa_level", draw_set_swf_aa_level, 1},
};

// A negative sub-image of compiled code stands for the instance's frame.
float EntrySubImage(const CInstance* self, float subImage) {
    // Wider than the builtins' rule, which only replaces values close to -1 and keeps the
    // fraction. Here -0.5 also selects the instance's frame, and an image index of 2.7 becomes 2.
    // Without an instance the result is 0.
    return subImage < 0 ? std::trunc(self ? self->imageIndex : 0.0f) : subImage;
}

// The entries take no existence test: a missing sprite is reported as one that cannot be rendered.
const CSprite* EntrySprite(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) Error_Report("Unable to render sprite %d\n", index);
    return sprite;
}

}  // namespace

const std::span<const BuiltinFunctionRecord> SpriteDraw_Builtins = kSpriteDrawBuiltins;

// Null is allowed: DrawSelf returns at once.
void Graphics_DrawSelf(CInstance* self) { DrawSelf(self); }

void Graphics_DrawSprite(CInstance* self, int32_t sprite, float subImage, float x, float y) {
    subImage = EntrySubImage(self, subImage);
    if (const CSprite* drawn = EntrySprite(sprite)) drawn->DrawSimple(subImage, x, y);
}

void Graphics_DrawSpriteExt(CInstance* self, int32_t sprite, float subImage, float x, float y, float xScale,
                            float yScale, float angle, int32_t colour, float alpha) {
    subImage = EntrySubImage(self, subImage);
    // The mask drops the top byte, so 0xFF112233 draws as 0x112233; draw_sprite_ext passes its
    // colour on unmasked. As in that builtin, the index goes along so that a skeleton sprite can
    // use self's animation state when it is self's own.
    if (const CSprite* drawn = EntrySprite(sprite))
        DrawExtFor(self, *drawn, sprite, subImage, x, y, xScale, yScale, angle, colour & 0xFFFFFF, alpha);
}

void Graphics_DrawSetFont(int32_t font) { GR_Text_Set_Font(font); }
void Graphics_DrawSetHAlign(int32_t value) { GR_Text_Set_Halign(value); }
void Graphics_DrawSetVAlign(int32_t value) { GR_Text_Set_Valign(value); }
// The target slot is fixed at 0; the result is passed back for the caller to test.
bool Graphics_SurfaceSetTarget(int32_t surface) { return GR_Surface_Set_Target(0, surface); }
