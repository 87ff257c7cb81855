/*
 * Gives scripts their sprite functions: queries, changes to origin, box, mask and nine-slice,
 * creation from files and surfaces, copying, deleting, saving to PNG, and loading or evicting
 * textures. Handlers turn a sprite index into a CSprite through the sprite table and treat null as
 * a missing sprite, which is answered, logged or ignored depending on the builtin. After a change
 * to a sprite's bounds, Instance_RefreshSpriteBounds must run last, so that instances pick up the
 * finished values. Saving works only from bitmaps kept in memory. The texture builtins share one
 * template path, and the playback speed functions have a table of their own.
 */
#include "core/builtins/ResourceBuiltins.h"

#include "core/instances/InstanceSprite.h"
#include "core/services/Skeletons.h"
#include "core/services/SpriteLoading.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/bitmaps/TBitmap.h"
#include "graphics/images/ImageLimits.h"
#include "graphics/images/PngWriter.h"
#include "graphics/surfaces/SurfacePixels.h"
#include "graphics/textures/TextureGroups.h"
#include "graphics/textures/TextureResidency.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SpriteSequence.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/Value.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Null when the index has no sprite. The sprite still belongs to the table, so callers only borrow
// the pointer.
CSprite* ArgSprite(const RValue* args, int index = 0) { return Sprite_Get(Value_GetArgInt32(args, index)); }

void SetTruth(RValue& result, bool truth) { Value_SetReal(&result, truth ? 1 : 0); }

// Script flags count as set above 0.
bool Positive(const RValue* args, int index) { return Value_GetArgReal(args, index) > 0; }

// Queries: the sprite's value, or the answer for a missing sprite.
template <typename Field, Field CSprite::*kField>
void GetField(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CSprite* sprite = ArgSprite(args);
    // The same -1 can be a real origin or box side, so sprite_exists is the way to tell a missing
    // sprite from such a value.
    Value_SetReal(&result, sprite ? double(sprite->*kField) : -1);
}

void sprite_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    SetTruth(result, ArgSprite(args) != nullptr);
}

void sprite_get_name(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetString(&result, Sprite_GetName(Value_GetArgInt32(args, 0)));
}

// The playback queries log a missing sprite. A sprite keeps its own speed: sequences that drive a
// sprite's frames are not read from the data file yet.
// The sequence that drives the sprite's frames, when one does: its speed is the sprite's.
CSequence* DrivingSequence(const CSprite* sprite) {
    // Filled in by the lookup, and handed on only when the lookup also finds a frames track;
    // otherwise the caller gets null and uses the sprite's own fields.
    CSequence* sequence = nullptr;
    return SpriteSequence_FramesTrack(sprite, &sequence) ? sequence : nullptr;
}

// One getter serves both the speed and its type. The two member pointers share the type T, so the
// sprite's field and the sequence's field must be declared alike.
template <typename T, T CSprite::* kSpriteField, T CSequence::* kSequenceField>
void GetPlayback(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) {
        g_DebugConsole->Output("Sprite id %d not found\n", index);
        return Value_SetReal(&result, -1);
    }
    const CSequence* driving = DrivingSequence(sprite);
    // The driving sequence wins over the sprite's own field, which is why sprite_set_speed writes
    // to both.
    Value_SetReal(&result, driving ? double(driving->*kSequenceField) : double(sprite->*kSpriteField));
}

void sprite_set_speed(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CSprite* sprite = ArgSprite(args);
    if (!sprite) return;
    sprite->playbackSpeed = Value_GetArgFloat(args, 1);
    sprite->playbackSpeedType = Value_GetArgInt32(args, 2);
    // Without this copy a sprite driven by a sequence would go on answering its old speed, since
    // GetPlayback reads the sequence first.
    if (CSequence* driving = DrivingSequence(sprite)) {
        driving->playbackSpeed = sprite->playbackSpeed;
        driving->playbackSpeedType = sprite->playbackSpeedType;
    }
}

// Box and origin: each change reaches the instances that show the sprite.
void sprite_set_offset(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CSprite* sprite = ArgSprite(args);
    if (!sprite) return;
    sprite->originX = Value_GetArgInt32(args, 1);
    sprite->originY = Value_GetArgInt32(args, 2);
    // Worked out once both origin coordinates are stored, and before the instances are refreshed,
    // so that no step sees a half-changed origin.
    sprite->ComputeMaxRadius();
    Instance_RefreshSpriteBounds(sprite->index);
}

// Only a manual box takes sides from scripts.
void sprite_set_bbox(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CSprite* sprite = ArgSprite(args);
    if (!sprite) return;
    sprite->SetManualBBox(Value_GetArgFloat(args, 1), Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3),
                          Value_GetArgFloat(args, 4));
    // Runs whether or not the sprite took the new sides.
    Instance_RefreshSpriteBounds(sprite->index);
}

void sprite_set_bbox_mode(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CSprite* sprite = ArgSprite(args);
    if (!sprite) return;
    sprite->SetBBoxMode(Value_GetArgInt32(args, 1));
    // The sprite index is read back from the sprite, and the refresh follows the mode change so
    // instances see the box that results from it.
    Instance_RefreshSpriteBounds(sprite->index);
}

// The alpha tolerance goes into the top byte of its word, so it is held to a byte first: a larger
// one would lose its high bits, a negative one set them all.
void sprite_collision_mask(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CSprite* sprite = ArgSprite(args);
    // A missing sprite and one without frames are both passed over silently, as there is no frame
    // to make a mask for.
    if (!sprite || sprite->frameCount < 1) return;
    if (sprite->type == SPRITE_TYPE_VECTOR) {
        Error_Report("sprite_collision_mask: not supported for vector sprites");
        return;
    }
    const int32_t shape = Value_GetArgInt32(args, 7);
    // 300 is held to 255 and ends up as 0xFF000000. Shifted as it came, 300 would keep only its
    // low byte and give 0x2C000000, a tolerance of 44; the clamp also turns -1 into 0.
    const uint32_t tolerance = uint32_t(std::clamp(Value_GetArgInt32(args, 8), 0, 255));
    // This field and the collision kind both depend on whether the shape is 1, and both are set
    // before the mask is built, so SetCollisionMask finds them up to date.
    sprite->collisionClip = shape != 1;
    // A rectangle makes a box sprite; every other shape a precise one.
    sprite->collisionKind = shape == 1 ? SPRITE_COLLISION_BOX : SPRITE_COLLISION_PRECISE;
    const SpriteBox box{Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5),
                        Value_GetArgFloat(args, 6)};
    // The script's argument order differs from the order here: the box sides are arguments 3 to 6,
    // while the shape and the tolerance follow them as 7 and 8.
    sprite->SetCollisionMask(Positive(args, 1), Value_GetArgInt32(args, 2), box, shape, tolerance << 24);
    Instance_RefreshSpriteBounds(sprite->index);
}

// Nine-slice settings.
void sprite_get_nineslice(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (argc != 1) {
        Error_Report("Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
        return;
    }
    const int32_t index = Value_GetArgInt32(args, 0);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) {
        g_DebugConsole->Output("Sprite id %d not found\n", index);
        return;
    }
    // Asking is enough to give a sprite nine-slice settings: the first query attaches a fresh
    // object, and later queries find that one.
    if (!sprite->nineSlice) sprite->SetNineSliceData(new CNineSliceData());
    // The script receives the sprite's own object and not a copy, so edits to the struct act on
    // the sprite.
    Value_SetObject(&result, sprite->nineSlice);
}

void sprite_set_nineslice(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Nothing overwrites this later, so the answer is -1 even when the settings were changed.
    Value_SetReal(&result, -1);
    if (argc != 2) {
        Error_Report("Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
        return;
    }
    const int32_t index = Value_GetArgInt32(args, 0);
    CSprite* sprite = Sprite_Get(index);
    if (!sprite) {
        g_DebugConsole->Output("Sprite id %d not found\n", index);
    } else if (NineSlice_IsStruct(&args[1])) {
        // The cast relies on NineSlice_IsStruct having accepted the value. The object itself is
        // passed on, not a copy made here.
        sprite->SetNineSliceData(static_cast<CNineSliceData*>(args[1].object));
    } else if (Value_Kind(&args[1]) != VALUE_OBJECT && Value_GetArgReal(args, 1) == -1) {
        // The number -1 takes the settings away. The kind is tested first so that an unrelated
        // struct is not converted to a number but ends in the message below.
        sprite->SetNineSliceData(nullptr);
    } else {
        g_DebugConsole->Output(
            "Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n");
    }
}

void sprite_nineslice_create(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetObject(&result, new CNineSliceData());
}

// Creation from files, URLs and surfaces.
void sprite_add(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, Sprite_Add(Value_GetArgString(args, 0), Value_GetArgInt32(args, 1), false, Positive(args, 2),
                                      Positive(args, 3), Value_GetArgInt32(args, 4), Value_GetArgInt32(args, 5)));
}

void sprite_add_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The flag is read with Value_GetArgBool here, while sprite_add uses the above-0 test of
    // Positive for its flags.
    Value_SetReal(&result, Sprite_AddExt(Value_GetArgString(args, 0), Value_GetArgInt32(args, 1),
                                         Value_GetArgInt32(args, 2), Value_GetArgInt32(args, 3),
                                         Value_GetArgBool(args, 4)));
}

void sprite_replace(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    // Checked before loading, so the three answers stay distinct: -1 for no such sprite, 0 for a
    // failed load and 1 for a replaced sprite.
    if (!Sprite_Exists(index)) {
        Value_SetReal(&result, -1);
        return;
    }
    const bool loaded = Sprite_Replace(index, Value_GetArgString(args, 1), Value_GetArgInt32(args, 2), true,
                                       Positive(args, 3), Positive(args, 4), Value_GetArgInt32(args, 5),
                                       Value_GetArgInt32(args, 6));
    SetTruth(result, loaded);
    // Done after a failed load as well, so the instances match whatever state the sprite is left
    // in.
    Instance_RefreshSpriteBounds(index);
}

// The rectangle of a surface as a new bitmap: the surface at argument `first`, then x, y, width
// and height. Null when it cannot be read.
TBitmap* SurfaceRectangle(const RValue* args, int first) {
    // Reads five arguments in a row: with first 0 these are arguments 0 to 4, with first 1 they
    // are 1 to 5. The bitmap belongs to the caller, who deletes it.
    return GR_Surface_Screenshot_Part(Value_GetArgInt32(args, first), Value_GetArgInt32(args, first + 1),
                                      Value_GetArgInt32(args, first + 2), Value_GetArgInt32(args, first + 3),
                                      Value_GetArgInt32(args, first + 4));
}

// The new sprite is answered even when the surface cannot be read.
void sprite_create_from_surface(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The sprite is made before the surface is read, so a failed read leaves a valid index whose
    // sprite was given no image here.
    const int32_t index = Sprite_AddEmpty();
    if (TBitmap* bitmap = SurfaceRectangle(args, 0)) {
        // The rectangle uses arguments 0 to 4, so the flags start at 5.
        Sprite_SetFromBitmap(Sprite_Get(index), bitmap, Positive(args, 5), Positive(args, 6),
                             Value_GetArgInt32(args, 7), Value_GetArgInt32(args, 8));
        // The bitmap is only lent to the call above; the sprite must not hold on to it.
        delete bitmap;
    }
    Value_SetReal(&result, index);
}

void sprite_add_from_surface(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CSprite* sprite = ArgSprite(args);
    if (!sprite) return;
    // Tested before the bitmaps, so a vector sprite gets the message about its type and not the
    // one about duplicating.
    if (sprite->type == SPRITE_TYPE_VECTOR) {
        Error_Report("sprite_add_from_surface: not supported with vector sprites");
        return;
    }
    // New frames can join only a sprite that keeps its frames as bitmaps in memory. One without
    // any is refused, and the message tells the script's author to duplicate the sprite first.
    if (sprite->bitmaps.empty()) {
        Error_Report("sprite_add_from_surface() requires the destination sprite to have been duplicated");
        return;
    }
    // Argument 0 is the destination here, so the rectangle starts one later and the flags move to
    // 6 and 7.
    if (TBitmap* bitmap = SurfaceRectangle(args, 1)) {
        Sprite_AddBitmapFrame(sprite, bitmap, Positive(args, 6), Positive(args, 7));
        delete bitmap;
    }
}

// Copies.
void sprite_duplicate(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    const int32_t index = Value_GetArgInt32(args, 0);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite && sprite->type == SPRITE_TYPE_VECTOR) {
        Error_Report("sprite_duplicate: not supported for vector sprites");
    } else if (sprite && sprite->type == SPRITE_TYPE_SKELETON) {
        Error_Report("sprite_duplicate: not supported for skeleton based sprites");
    } else {
        // A missing sprite also gets here, since both tests above require one. Its answer is then
        // whatever Sprite_Duplicate returns for that index.
        Value_SetReal(&result, Sprite_Duplicate(index));
    }
}

// The refusals of a copy between two sprites, in the order they are checked.
struct CopyTexts {
    const char* missing;
    const char* vectorDestination;
    const char* vectorSource;
    const char* skeletonDestination;
    const char* skeletonSource;
};

// Filled in by position, so the texts must stay in the order of the struct's fields; a swapped
// pair would compile and report the wrong sprite.
constexpr CopyTexts kAssignTexts = {
    "Cannot assign to or from non-existing sprite",
    "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite",
    "sprite_assign: not supported for vector sprites - source sprite is a vector sprite",
    "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
    "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite",
};
constexpr CopyTexts kMergeTexts = {
    "Cannot merge to or from non-existing sprite",
    "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite",
    "sprite_merge: not supported for vector sprites - source sprite is a vector sprite",
    "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
    "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite",
};

// Whether the two sprites of the arguments may be copied between, the first refusal reported.
bool CopyAllowed(const RValue* args, const CopyTexts& texts) {
    const CSprite* destination = ArgSprite(args, 0);
    const CSprite* source = ArgSprite(args, 1);
    const char* refusal = nullptr;
    // Comes first because the tests below read both sprites' types. Each type is checked on the
    // destination before the source, so a copy between two vector sprites reports the destination
    // only.
    if (!destination || !source) {
        refusal = texts.missing;
    } else if (destination->type == SPRITE_TYPE_VECTOR) {
        refusal = texts.vectorDestination;
    } else if (source->type == SPRITE_TYPE_VECTOR) {
        refusal = texts.vectorSource;
    } else if (destination->type == SPRITE_TYPE_SKELETON) {
        refusal = texts.skeletonDestination;
    } else if (source->type == SPRITE_TYPE_SKELETON) {
        refusal = texts.skeletonSource;
    }
    if (refusal) Error_ReportText(refusal);
    return !refusal;
}

void sprite_assign(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The assignment runs only when the copy is allowed, and the error is for an assignment that
    // then fails. A refused copy has already been reported by CopyAllowed and adds nothing here.
    if (CopyAllowed(args, kAssignTexts) && !Sprite_Assign(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1)))
        Error_Report("Error assigning a sprite.");
}

void sprite_merge(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The sprites are looked up a second time without a null test; CopyAllowed has just found
    // both.
    if (CopyAllowed(args, kMergeTexts)) Sprite_AddFromSprite(ArgSprite(args, 0), ArgSprite(args, 1));
}

void sprite_set_alpha_from_sprite(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    CSprite* destination = ArgSprite(args, 0);
    const CSprite* source = ArgSprite(args, 1);
    // A missing sprite on either side ends the call without a report, unlike in sprite_assign and
    // sprite_merge.
    if (!destination || !source) return;
    if (destination->type == SPRITE_TYPE_VECTOR) {
        Error_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector "
                     "sprite");
    } else if (source->type == SPRITE_TYPE_VECTOR) {
        Error_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency "
                     "from is a vector sprite");
    } else {
        Sprite_SetAlphaFromSprite(destination, source);
    }
}

void sprite_delete(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t index = Value_GetArgInt32(args, 0);
    // Success is 1 and failure -1, so a script that tests for 0 will not notice a failed delete.
    if (Sprite_Delete(index)) {
        SetTruth(result, true);
    } else {
        Value_SetReal(&result, -1);
    }
}

// Saving. A kept frame bitmap holds its pixels' bytes red, green, blue, alpha, as the PNG writer
// takes them.
const CBitmap32* KeptBitmap(const CSprite& sprite, int32_t frame) {
    // The frame has to be within both the frame count and the list of kept bitmaps, as a sprite
    // can have 4 frames and keep no bitmaps at all. The negative test comes before the conversion
    // to size_t, where -1 would turn into a huge number.
    if (sprite.type != SPRITE_TYPE_BITMAP || frame < 0 || frame >= sprite.frameCount ||
        size_t(frame) >= sprite.bitmaps.size())
        return nullptr;
    const CBitmap32* bitmap = sprite.bitmaps[size_t(frame)];
    // Callers get either a bitmap they can read or null, and need no further test. The sprite
    // keeps ownership.
    return bitmap && bitmap->IsValid() ? bitmap : nullptr;
}

// The bitmap is written at its own size, which is the sprite's for any frame the loader made.
void sprite_save(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CSprite* sprite = ArgSprite(args);
    if (!sprite) return;
    if (sprite->type == SPRITE_TYPE_VECTOR) {
        Error_Report("sprite_save: not supported for vector sprites");
        return;
    }
    const CBitmap32* bitmap = KeptBitmap(*sprite, Value_GetArgInt32(args, 1));
    // Covers a frame out of range, a sprite that is not of the bitmap type and a bitmap that is
    // not valid alike; the log does not tell them apart.
    if (!bitmap) {
        g_DebugConsole->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    // GetBits wants a place for a byte count. The count is not used, as the writer works from
    // width and height.
    int32_t bytes = 0;
    write_png_file(Value_GetArgString(args, 2), reinterpret_cast<const uint8_t*>(bitmap->GetBits(&bytes)),
                   bitmap->GetWidth(), bitmap->GetHeight());
}

// The strip's size is counted in 64 bits and held to what any image may be, so that a sprite of
// many wide frames can neither wrap the count nor claim more memory than an image could use. A
// frame bitmap that is not the sprite's size is copied only where the two overlap.
void sprite_save_strip(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CSprite* sprite = ArgSprite(args);
    if (!sprite) return;
    if (sprite->type == SPRITE_TYPE_VECTOR) {
        Error_Report("sprite_save_strip: not supported for vector sprites");
        return;
    }
    if (sprite->frameCount < 1) return;
    // Both factors are int32_t, and 65536 pixels times 32768 frames is already 2147483648, one
    // more than that type holds. Hence the widening before the product.
    const int64_t stripWidth = int64_t(sprite->width) * sprite->frameCount;
    const int64_t height = sprite->height;
    // The sizes are known to be at least 1 before the unsigned product is taken, since a negative
    // one would convert to an enormous value. Ten frames of 64 by 48 make a strip of 640 by 48, or
    // 30720 pixels.
    if (sprite->width < 1 || height < 1 || uint64_t(stripWidth) * uint64_t(height) > IMAGE_MAX_PIXELS) {
        g_DebugConsole->Output("sprite_save_strip() failed - the strip would be too large\n");
        return;
    }
    constexpr uint32_t kOpaqueBlack = 0xFF000000;
    // Starting from opaque black decides how the uncovered parts look: where a frame's bitmap is
    // smaller than the sprite, the rest of its cell stays black and not transparent.
    std::vector<uint32_t> strip(size_t(stripWidth * height), kOpaqueBlack);
    for (int32_t frame = 0; frame < sprite->frameCount; ++frame) {
        const CBitmap32* bitmap = KeptBitmap(*sprite, frame);
        // One missing frame gives up the whole strip. The file is written only after the loop, so
        // no partial image is left behind.
        if (!bitmap) {
            g_DebugConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        int32_t bytes = 0;
        const uint32_t* pixels = bitmap->GetBits(&bytes);
        // The smaller of the two widths keeps a wide bitmap from running into the next frame's
        // cell and a narrow one from being read past its row.
        const size_t columns = size_t(std::min(bitmap->GetWidth(), sprite->width));
        const int32_t rows = std::min<int32_t>(bitmap->GetHeight(), sprite->height);
        for (int32_t y = 0; y < rows; ++y) {
            // Target and source step by different widths: the strip's for the target, the bitmap's
            // own for the source. With ten frames 64 wide, row 3 of frame 2 starts at 3 * 640 + 2
            // * 64 = 2048.
            std::memcpy(&strip[size_t(y) * size_t(stripWidth) + size_t(frame) * size_t(sprite->width)],
                        pixels + size_t(y) * size_t(bitmap->GetWidth()), columns * sizeof(uint32_t));
        }
    }
    write_png_file(Value_GetArgString(args, 1), reinterpret_cast<const uint8_t*>(strip.data()), int32_t(stripWidth),
                   int32_t(height));
}

// Texture residency. Each builtin logs with its own texts, each naming the sprite index.
struct ResidencyTexts {
    // This text and the next three are format strings with one %d for the sprite index. The last
    // two are printed as plain text and take no number.
    const char* notFound;
    const char* vector;
    const char* atlasTexture;
    const char* noSkeleton;
    const char* parameter;  // the _multi forms only
    const char* array;
};

// What became of one sprite.
enum class Residency { Processed, Missing, Refused };

// Loads or evicts the textures of one sprite, as kPrefetch says. The texture indexes are gathered
// first, from the skeleton's atlas pages or from the frames, so that a single loop handles both
// sorts. Problems are logged here, and the callers only translate the outcome into an answer.
template <bool kPrefetch>
Residency ApplyToSprite(int32_t index, const ResidencyTexts& texts) {
    const CSprite* sprite = Sprite_Get(index);
    if (!sprite) {
        g_DebugConsole->Output(texts.notFound, index);
        // Kept apart from Refused because callers do not count a missing sprite as a failure: the
        // single forms answer 0 for it and the _multi forms carry on.
        return Residency::Missing;
    }
    if (sprite->type == SPRITE_TYPE_VECTOR) {
        g_DebugConsole->Output(texts.vector, index);
        return Residency::Refused;
    }
    std::vector<int32_t> textures;
    Residency outcome = Residency::Processed;
    if (sprite->type == SPRITE_TYPE_SKELETON) {
        // Skeleton pages are made resident too, but the answer stays a failure.
        outcome = Residency::Refused;
        // Without atlas pages there is nothing to load or evict, so the sprite is refused before
        // the loop.
        if (!Skeleton_GetAtlasPageTextures(sprite, &textures)) {
            g_DebugConsole->Output(texts.noSkeleton, index);
            return outcome;
        }
    } else {
        for (int32_t frame = 0; frame < sprite->frameCount; ++frame)
            textures.push_back(sprite->FrameTextureIndex(frame));
    }
    int32_t group = -1;
    for (int32_t texture : textures) {
        // A page without a valid texture is logged and skipped; the remaining pages are still
        // handled.
        if (texture < 0 && sprite->type == SPRITE_TYPE_SKELETON) {
            g_DebugConsole->Output(texts.atlasTexture, index);
        } else if (kPrefetch) {
            // Only answers of 0 or more are kept, and the last one wins: 2, -1, 3 leaves group 3.
            if (const int32_t loaded = Texture_Prefetch(texture); loaded >= 0) group = loaded;
        } else {
            Texture_Evict(texture);
        }
    }
    // Runs once after the loop, so the status is brought up to date when all of the sprite's
    // textures have been asked for. If no prefetch gave a group, there is nothing to update.
    if (kPrefetch && group >= 0) TextureGroup_UpdateStatus(group);
    return outcome;
}

// The texts are a template argument because a builtin's signature has no room for them. Each
// registered instance is thereby a function of its own with its texts built in.
template <bool kPrefetch, const ResidencyTexts& kTexts>
void ResidencyOne(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Vertices already queued may still use the textures about to be evicted, so they are drawn
    // first. Prefetching takes nothing away and needs no flush.
    if (!kPrefetch) GR_VertexBuilder_Flush();
    // Only a refusal gives -1. A missing sprite is logged and answers 0, the same as a processed
    // one.
    Value_SetReal(&result, ApplyToSprite<kPrefetch>(Value_GetArgInt32(args, 0), kTexts) == Residency::Refused ? -1 : 0);
}

// Missing sprites are skipped; a refused one ends the call.
template <bool kPrefetch, const ResidencyTexts& kTexts>
void ResidencyMulti(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Holds until the whole array has been gone through; each early return below leaves it as the
    // answer.
    Value_SetReal(&result, -1);
    if (Value_Kind(&args[0]) != VALUE_ARRAY) {
        g_DebugConsole->Output("%s", kTexts.parameter);
        return;
    }
    const RefDynamicArrayOfRValue* array = args[0].array;
    // The value can have the array kind and still carry no items, which has a message of its own.
    if (!array || !array->items) {
        g_DebugConsole->Output("%s", kTexts.array);
        return;
    }
    // One flush serves the whole array, and it waits until the argument has proved usable.
    if (!kPrefetch) GR_VertexBuilder_Flush();
    for (int32_t i = 0; i < array->length; ++i) {
        // For a bitmap sprite, a missing one, a vector sprite and another bitmap sprite, the first
        // is handled, the second logged and skipped, and the third ends the call with -1; the
        // fourth is not reached. What was done to the first is not undone. A skeleton sprite ends
        // the call too, after its pages have been handled.
        if (ApplyToSprite<kPrefetch>(Value_ToInt32(&array->items[i]), kTexts) == Residency::Refused) return;
    }
    Value_SetReal(&result, 0);
}

// The last two texts are null because ResidencyOne takes an index and does not read them. The
// object must be a constant with static storage to serve as a template argument.
constexpr ResidencyTexts kPrefetchTexts = {
    "sprite_prefetch: Sprite id %d not found\n",
    "sprite_prefetch: not supported for vector sprites (sprite id %d)\n",
    "sprite_prefetch: spine sprite atlas texture not valid (sprite id %d)\n",
    "sprite_prefetch: spine sprite does not have skeleton (sprite id %d)\n",
    nullptr,
    nullptr,
};
constexpr ResidencyTexts kFlushTexts = {
    "sprite_flush: Sprite id %d not found\n",
    "sprite_flush: not supported for vector sprites (sprite id %d)\n",
    "sprite_flush: spine sprite atlas texture not valid (sprite id %d)\n",
    "sprite_flush: spine sprite does not have skeleton (sprite id %d)\n",
    nullptr,
    nullptr,
};
// Here all six texts are needed, since ResidencyMulti also reports an argument that is not a
// usable array.
constexpr ResidencyTexts kPrefetchMultiTexts = {
    "sprite_prefetch_multi: Sprite id %d not found\n",
    "sprite_prefetch_multi: not supported for vector sprites (sprite id %d)\n",
    "sprite_prefetch_multi: spine sprite atlas texture not valid (sprite id %d)\n",
    "sprite_prefetch_multi: spine sprite does not have skeleton (sprite id %d)\n",
    "sprite_prefetch_multi: parameter should be array of sprite indices\n",
    "sprite_prefetch_multi: array parameter invalid\n",
};
constexpr ResidencyTexts kFlushMultiTexts = {
    "sprite_flush_multi: Sprite id %d not found\n",
    "sprite_flush_multi: not supported for vector sprites (sprite id %d)\n",
    "sprite_flush_multi: spine sprite atlas texture not valid (sprite id %d)\n",
    "sprite_flush_multi: spine sprite does not have skeleton (sprite id %d)\n",
    "sprite_flush_multi: parameter should be array of sprite indices\n",
    "sprite_flush_multi: array parameter invalid\n",
};

// Most handlers read their arguments by fixed position without looking at argc, so each count has
// to cover the highest position read: sprite_collision_mask goes up to argument 8 and is listed
// with 9. The order of the entries is the registration order.
constexpr BuiltinFunctionRecord kSpriteBuiltins[] = {
    {"sprite_exists", sprite_exists, 1},
    {"sprite_get_name", sprite_get_name, 1},
    {"sprite_get_number", GetField<int32_t, &CSprite::frameCount>, 1},
    {"sprite_get_width", GetField<int32_t, &CSprite::width>, 1},
    {"sprite_get_height", GetField<int32_t, &CSprite::height>, 1},
    {"sprite_get_xoffset", GetField<int32_t, &CSprite::originX>, 1},
    {"sprite_get_yoffset", GetField<int32_t, &CSprite::originY>, 1},
    {"sprite_get_bbox_mode", GetField<int32_t, &CSprite::bboxMode>, 1},
    {"sprite_get_bbox_left", GetField<float, &CSprite::bboxLeft>, 1},
    {"sprite_get_bbox_top", GetField<float, &CSprite::bboxTop>, 1},
    {"sprite_get_bbox_right", GetField<float, &CSprite::bboxRight>, 1},
    {"sprite_get_bbox_bottom", GetField<float, &CSprite::bboxBottom>, 1},
    {"sprite_get_nineslice", sprite_get_nineslice, 1},
    {"sprite_set_offset", sprite_set_offset, 3},
    {"sprite_set_bbox_mode", sprite_set_bbox_mode, 2},
    {"sprite_set_bbox", sprite_set_bbox, 5},
    {"sprite_collision_mask", sprite_collision_mask, 9},
    {"sprite_set_nineslice", sprite_set_nineslice, 2},
    {"sprite_nineslice_create", sprite_nineslice_create, 0},
    {"sprite_set_alpha_from_sprite", sprite_set_alpha_from_sprite, 2},
    {"sprite_add", sprite_add, 6},
    {"sprite_add_ext", sprite_add_ext, 5},
    {"sprite_replace", sprite_replace, 7},
    {"sprite_create_from_surface", sprite_create_from_surface, 9},
    {"sprite_add_from_surface", sprite_add_from_surface, 8},
    {"sprite_duplicate", sprite_duplicate, 1},
    {"sprite_assign", sprite_assign, 2},
    {"sprite_merge", sprite_merge, 2},
    {"sprite_delete", sprite_delete, 1},
    {"sprite_save", sprite_save, 3},
    {"sprite_save_strip", sprite_save_strip, 2},
    {"sprite_prefetch", ResidencyOne<true, kPrefetchTexts>, 1},
    {"sprite_flush", ResidencyOne<false, kFlushTexts>, 1},
    {"sprite_prefetch_multi", ResidencyMulti<true, kPrefetchMultiTexts>, 1},
    {"sprite_flush_multi", ResidencyMulti<false, kFlushMultiTexts>, 1},
};

// Kept apart from the table above so that it can be registered on its own, for version-2 games
// only.
constexpr BuiltinFunctionRecord kSpriteSpeedBuiltins[] = {
    {"sprite_set_speed", sprite_set_speed, 3},
    {"sprite_get_speed_type", GetPlayback<int32_t, &CSprite::playbackSpeedType, &CSequence::playbackSpeedType>, 1},
    {"sprite_get_speed", GetPlayback<float, &CSprite::playbackSpeed, &CSequence::playbackSpeed>, 1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Resource_SpriteBuiltins{kSpriteBuiltins};
const std::span<const BuiltinFunctionRecord> Resource_SpriteSpeedBuiltins{kSpriteSpeedBuiltins};
