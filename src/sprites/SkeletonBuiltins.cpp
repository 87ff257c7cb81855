/*
 * Makes the skeleton features callable from scripts: each builtin unpacks its script arguments,
 * finds the skeleton to act on, forwards to it and writes a script value as the result. Most
 * builtins work on the calling instance through SelfSkeleton, while the listings and draws start
 * from a sprite argument, and draw_skeleton_instance from an instance id. Many write their failure
 * result first, so an early return needs no further step. Templates carry the families that differ
 * only in the method called or in a flag. The table at the end ties script names to functions and
 * is handed out as Skeleton_Builtins.
 */
#include "sprites/SkeletonBuiltins.h"

#include "data/structures/DSHandleTables.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Array.h"
#include "runtime/values/Value.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/SkeletonSkin.h"
#include "sprites/SkeletonSprite.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The calling instance's skeleton, made on demand while its sprite is a skeleton sprite.
CSkeletonInstance* SelfSkeleton(TVObjectBase* self) {
    // The instance test must come before the cast, as self may be another kind of object. Builtins
    // that get a non-null skeleton from here rely on that test when they cast self to CInstance
    // themselves.
    if (!self || !TVObjectBase::IsInstance(self)) return nullptr;
    return Skeleton_Host.instanceSkeleton(static_cast<CInstance*>(self));
}

// An array result built from the last element down; fill(i, element) makes element i.
template <typename Fill>
void SetArray(RValue& result, int32_t count, Fill fill) {
    // With a count of 0 the loop does not run and the result stays the number 0. The callers here
    // ask for at least one element.
    Value_SetReal(&result, 0);
    // Going down makes the first write the one at the highest index: for count 4 the indexes are
    // 3, 2, 1, 0.
    for (int32_t i = count - 1; i >= 0; --i) {
        RValue element;
        Value_InitReal(&element, 0);
        fill(i, &element);
        Array_SetValue(&result, &element, nullptr, i);
        // Each pass has its own temporary, released once Array_SetValue has taken the value, so
        // strings made by fill do not pile up.
        Value_Free(&element);
    }
}

// The lambda refers to numbers without copying it, which holds because SetArray is done with it
// before returning.
void SetNumbers(RValue& result, const std::vector<double>& numbers) {
    SetArray(result, int32_t(numbers.size()), [&](int32_t i, RValue* element) { Value_SetReal(element, numbers[size_t(i)]); });
}

// The skeleton data of a skeleton sprite argument and the list argument; the sprite error first.
const CSkeletonSprite* SpriteAndList(const RValue* args, const char* refusal, CDS_List** list) {
    // The list is looked up only after the sprite has passed, so a call with both arguments wrong
    // reports the sprite alone.
    const CSprite* sprite = Sprite_Get(Value_GetArgInt32(args, 0));
    if (!sprite || sprite->type != SPRITE_TYPE_SKELETON || !sprite->skeleton) {
        Error_Report("%s", refusal);
        return nullptr;
    }
    *list = DS_GetList(Value_GetArgInt32(args, 1));  // reports a list that does not exist
    // The pointer returned is still owned by the sprite; callers use it within the call and do not
    // free it.
    return *list ? sprite->skeleton.get() : nullptr;
}

// The sprite-and-list listings share one shape: the refusal text and what to list.
template <void (CSkeletonSprite::*List)(CDS_List*) const>
void ListOf(RValue& result, const RValue* args, const char* refusal, bool answer) {
    // Starts as null because SpriteAndList leaves it alone when the sprite is refused.
    CDS_List* list = nullptr;
    const CSkeletonSprite* skeleton = SpriteAndList(args, refusal, &list);
    if (!skeleton) return;
    (skeleton->*List)(list);
    // Only skeleton_slot_data asks for an answer. The other listings leave result as it was passed
    // in, and so does a refused sprite or list.
    if (answer) Value_SetReal(&result, 1);
}

void skeleton_animation_list(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    ListOf<&CSkeletonSprite::ListAnimations>(result, args, "skeleton_animation_list: Sprite is not a Skeleton", false);
}
void skeleton_skin_list(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    ListOf<&CSkeletonSprite::ListSkins>(result, args, "skeleton_skin_list: Sprite is not a Skeleton", false);
}
// The bone and slot listings report with the skin listing's text.
void skeleton_bone_list(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    ListOf<&CSkeletonSprite::ListBones>(result, args, "skeleton_skin_list: Sprite is not a Skeleton", false);
}
void skeleton_slot_list(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    ListOf<&CSkeletonSprite::ListSlots>(result, args, "skeleton_skin_list: Sprite is not a Skeleton", false);
}
void skeleton_slot_data(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    ListOf<&CSkeletonSprite::ListSlotData>(result, args, "skeleton_slot_map: Sprite is not a Skeleton", true);
}

// A new animation that starts at once restarts self's image index and track 0.
void RestartOnTrackZero(CSkeletonInstance* skeleton, TVObjectBase* self, bool mixed) {
    // A mixed start blends from the animation that was playing, so image index and track position
    // are left alone; resetting them would make the pose jump.
    if (mixed) return;
    static_cast<CInstance*>(self)->imageIndex = 0;
    skeleton->SetFrame(0, 0);
}

// Starts an animation on self and answers 1, or 0 when self has no skeleton. The restart has to
// follow SetAnimation, since only that call tells whether the change is mixed, and SetFrame must
// act on the new animation.
void skeleton_animation_set(RValue& result, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, 0);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    // The animation loops when the script gives the name alone; the second argument is read only
    // when the call has one.
    const bool loop = argc == 1 || Value_GetArgBool(args, 1);
    const bool mixed = skeleton->SetAnimation(Value_GetArgString(args, 0), loop, static_cast<CInstance*>(self));
    RestartOnTrackZero(skeleton, self, mixed);
    Value_SetReal(&result, 1);
}

// The same start on a chosen track, but with -1 as the answer when self has no skeleton, where
// skeleton_animation_set gives 0.
void skeleton_animation_set_ext(RValue& result, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const int32_t track = Value_GetArgInt32(args, 1);
    const bool loop = argc == 2 || Value_GetArgBool(args, 2);
    const bool mixed =
        skeleton->SetAnimationExt(Value_GetArgString(args, 0), track, loop, static_cast<CInstance*>(self));
    // The instance has one image index, and it follows track 0, so starting an animation on track
    // 1 or above must not reset it.
    if (track == 0) RestartOnTrackZero(skeleton, self, mixed);
    Value_SetReal(&result, 1);
}

// Shared by both getters; a caller without a skeleton gets an empty string, so the result is a
// string either way.
void AnimationName(RValue& result, TVObjectBase* self, int32_t track) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    Value_SetString(&result, skeleton ? skeleton->GetAnimationName(track).c_str() : "");
}

// Track 0 unless exactly one argument names the track.
void skeleton_animation_get(RValue& result, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    AnimationName(result, self, argc == 1 ? Value_GetArgInt32(args, 0) : 0);
}
void skeleton_animation_get_ext(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    AnimationName(result, self, Value_GetArgInt32(args, 0));
}

// The result is 0 whether or not there was a skeleton to clear, so a script can't tell the two
// apart.
void skeleton_animation_clear(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0);
    if (CSkeletonInstance* skeleton = SelfSkeleton(self)) skeleton->ClearTrack(Value_GetArgInt32(args, 0));
}

void skeleton_animation_mix(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    // The first name is kept in a string of its own while the second one is read from the
    // arguments.
    const std::string from = Value_GetArgString(args, 0);
    skeleton->SetMix(from.c_str(), Value_GetArgString(args, 1), Value_GetArgFloat(args, 2));
    Value_SetReal(&result, 1);
}

// Looks the animation up by name on self's skeleton, so it need not be playing. Without a skeleton
// the answer is 0.
void skeleton_animation_get_duration(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    Value_SetReal(&result, skeleton ? skeleton->GetAnimationDuration(Value_GetArgString(args, 0)) : 0);
}

void skeleton_animation_get_frames(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    Value_SetReal(&result, skeleton ? skeleton->GetAnimationFrames(Value_GetArgString(args, 0)) : 0);
}

// Answers -1 without a skeleton, which keeps that case apart from frame 0 at the start of an
// animation.
void skeleton_animation_get_frame(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    Value_SetReal(&result, skeleton ? skeleton->GetFrame(Value_GetArgInt32(args, 0)) : -1);
}

void skeleton_animation_set_frame(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0);
    if (CSkeletonInstance* skeleton = SelfSkeleton(self))
        skeleton->SetFrame(Value_GetArgInt32(args, 0), Value_GetArgFloat(args, 1));
}

// The whole frames of the track's animation; 0 for an empty track.
double WholeFrames(const CSkeletonInstance& skeleton, int32_t track) {
    // Cutting off the fraction turns 30.7 frames into 30, and a count below 1 into 0. Both
    // position builtins use this number, so they agree on the length of the animation.
    return std::trunc(double(skeleton.GetAnimationFrameCount(nullptr, track)));
}

// Gives the track's position as a fraction from 0 to 1, or -1 when there is no skeleton or no
// whole frame to measure against.
void skeleton_animation_get_position(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const int32_t track = Value_GetArgInt32(args, 0);
    const double frames = WholeFrames(*skeleton, track);
    // Also guards the division below.
    if (frames == 0) return;
    // The frame is cut to a whole number first: frame 7.9 of 28 gives 7 / 28 = 0.25. The clamp on
    // the next step keeps a frame beyond the whole count, such as 29 of 28, at 1.
    const double position = std::trunc(double(skeleton->GetFrame(track))) / frames;
    Value_SetReal(&result, std::clamp(position, 0.0, 1.0));
}

// Moves a track to a fraction of its animation. Positions outside 0 to 1 wrap round instead of
// being refused, and the result is 0 in every case.
void skeleton_animation_set_position(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const int32_t track = Value_GetArgInt32(args, 0);
    const double frames = WholeFrames(*skeleton, track);
    if (frames == 0) return;
    const double position = Value_GetArgReal(args, 1);
    // Only the part after the point counts, so 1.25 becomes 0.25, and 1 becomes 0, the first
    // frame. Infinity and NaN have no usable fraction and go to 0 as well.
    double fraction = std::isfinite(position) ? position - std::trunc(position) : 0;
    // Truncation keeps the sign, so a negative position needs one more step to count back from the
    // end: -0.25 becomes 0.75, which is frame 30 of 40.
    if (fraction < 0) fraction += 1;
    // The upper limit matters for a tiny negative position: adding 1 to it can round to exactly 1,
    // which would give frame 40 of 40, one past the last frame, 39.
    const double frame = std::clamp(std::trunc(frames * fraction), 0.0, frames - 1);
    skeleton->SetFrame(track, float(frame));
}

// The skeleton test comes first in the condition, so without one the track is not looked at and
// the answer is false.
void skeleton_animation_is_looping(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    Value_SetBool(&result, skeleton && skeleton->IsLooping(Value_GetArgInt32(args, 0)));
}

// A caller without a skeleton gets false, the same as for an animation that is still running, so a
// script that waits for true needs a skeleton sprite to get there.
void skeleton_animation_is_finished(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    Value_SetBool(&result, skeleton && skeleton->IsFinished(Value_GetArgInt32(args, 0)));
}

// Lists the frames at which the named event fires in the named animation, as an array of numbers.
void skeleton_animation_get_event_frames(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    std::vector<float> frames;
    if (skeleton) {
        const std::string animation = Value_GetArgString(args, 0);
        skeleton->GetEventFrames(animation.c_str(), Value_GetArgString(args, 1), &frames);
    }
    if (frames.empty()) {
        // No skeleton and no matching event both give the one-element array [-1], so a script can
        // read element 0 without checking the length. The braces make a vector holding -1, not one
        // sized by it.
        SetNumbers(result, {-1});
        return;
    }
    // Widens the floats to the doubles that SetNumbers takes.
    SetNumbers(result, std::vector<double>(frames.begin(), frames.end()));
}

void skeleton_skin_set(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    // The argument is either a skin object, as made by skeleton_skin_create, or the name of a
    // skin. The kind, the pointer and the objectKind tag are tested in this order because each
    // test depends on the one before, and the downcast below relies on all three.
    if (Value_Kind(&args[0]) == VALUE_OBJECT && args[0].object &&
        args[0].object->objectKind == OBJECT_KIND_SKELETON_SKIN) {
        skeleton->SetSkinObject(static_cast<CSkeletonSkin*>(args[0].object));
        return;
    }
    skeleton->SetSkin(Value_GetArgString(args, 0));
    Value_SetReal(&result, 1);
}

void skeleton_skin_get(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    Value_SetString(&result, skeleton ? skeleton->GetSkinName().c_str() : "");
}

// A skin of the named data skins; elements that are not strings are reported and skipped.
void skeleton_skin_create(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    // Undefined is the answer on each path that makes no skin: a wrong second argument, no
    // skeleton, or a null from CreateSkin.
    Value_SetUndefined(&result);
    // The array is checked before the skeleton is looked up, so a wrong argument is reported even
    // when self has no skeleton. Messages count arguments from 1, which makes args[1] argument 2.
    if (Value_Kind(&args[1]) != VALUE_ARRAY) {
        Error_Report("skeleton_skin_create argument 2 incorrect type (%s) expecting an Array", Value_KindName(&args[1]));
        return;
    }
    std::vector<std::string> names;
    // An array value without storage counts as empty; the skin is then requested with no names.
    const int32_t count = args[1].array ? args[1].array->Length() : 0;
    for (int32_t i = 0; i < count; ++i) {
        const RValue* element = Array_PeekElement(&args[1], i);
        // A null element is tested before its kind is read, and is reported as undefined.
        if (!element || Value_Kind(element) != VALUE_STRING) {
            Error_Report("skeleton_skin_create argument 2 [array element %d] incorrect type (%s) expecting a String", i,
                         element ? Value_KindName(element) : "undefined");
            // A bad element drops out alone: from ["a", 5, "b"] the skin is made of "a" and "b",
            // after one report for element 1.
            continue;
        }
        names.emplace_back(Value_GetArgString(element, 0));
    }
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const std::string name = Value_GetArgString(args, 0);
    if (CSkeletonSkin* skin = skeleton->CreateSkin(name.c_str(), names)) Value_SetObject(&result, skin);
}

// A string names the attachment; a number is a sprite, whose name is the attachment's (a number
// naming no sprite empties the slot).
void skeleton_attachment_set(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    // Copied because the slot name is needed in up to three calls below, while other arguments are
    // read.
    const std::string slot = Value_GetArgString(args, 0);
    if (Value_Kind(&args[1]) == VALUE_STRING) {
        skeleton->SetAttachment(slot, Value_GetArgString(args, 1));
        Value_SetReal(&result, 1);
        return;
    }
    const CSprite* sprite = Sprite_Get(Value_GetArgInt32(args, 1));
    // A sprite can have a null name, which std::string must not be built from.
    const std::string name = sprite && sprite->name ? sprite->name : "";
    // Adds the sprite as an attachment the first time only; once the slot finds one by that name,
    // later calls go straight to SetAttachment. The attachment shows frame 0 and is placed by the
    // sprite's origin, with the rest of the placement left at its defaults.
    if (sprite && !skeleton->FindAttachment(slot, name, false)) {
        SkeletonPlacement placement;
        placement.x = float(sprite->originX);
        placement.y = float(sprite->originY);
        skeleton->AddAttachmentFromSprite(name.c_str(), *sprite, 0, placement, false);
    }
    // A null name is how an empty slot is asked for, so it must stay distinct from the empty
    // string that name holds when there is no sprite.
    skeleton->SetAttachment(slot, sprite ? name.c_str() : nullptr);
    Value_SetReal(&result, 1);
}

// A colour number (red in the low byte) and an alpha as a skeleton colour.
skeleton::Colour ColourOf(int32_t colour, float alpha) {
    // Each byte is scaled from 0..255 to 0..1: 0xff8000 has red 0x00 = 0, green 0x80 = 128 / 255,
    // about 0.5, and blue 0xff = 1. Alpha is passed on as given, without a clamp.
    return {float(colour & 0xff) / 255.0f, float((colour >> 8) & 0xff) / 255.0f, float((colour >> 16) & 0xff) / 255.0f,
            alpha};
}

// The six attachment makers: name, sprite, frame, x, y, xscale, yscale, rotation [, colour, alpha].
template <bool Coloured, bool Replace>
void AttachmentFromSprite(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    // One body serves all six makers: Coloured tells whether a colour and alpha follow the eight
    // common arguments, and Replace is handed on to AddAttachmentFromSprite. The answer is -1
    // unless the attachment was passed on.
    Value_SetReal(&result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    const CSprite* sprite = Sprite_Get(Value_GetArgInt32(args, 1));
    const int32_t frame = Value_GetArgInt32(args, 2);
    // These refusals are silent; only a sprite of the wrong type gets a message.
    if (!skeleton || !sprite || frame < 0) return;
    if (sprite->type != SPRITE_TYPE_BITMAP) {
        g_ReleaseConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                                 sprite->name ? sprite->name : "");
        return;
    }
    // Arguments 8 and 9 are read only in the coloured versions, as the plain ones are registered
    // with eight arguments, 0 to 7. The plain versions take the default colour instead.
    SkeletonPlacement placement{Value_GetArgFloat(args, 3), Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5),
                                Value_GetArgFloat(args, 6), Value_GetArgFloat(args, 7),
                                Coloured ? ColourOf(Value_GetArgInt32(args, 8), Value_GetArgFloat(args, 9))
                                         : skeleton::Colour{}};
    const std::string name = Value_GetArgString(args, 0);
    skeleton->AddAttachmentFromSprite(name.c_str(), *sprite, frame, placement, Replace);
    Value_SetReal(&result, 1);
}

// The result is undefined whether the attachment was destroyed, was not found or there was no
// skeleton. A name that is not found only gives a line on the debug console, so the script carries
// on.
void skeleton_attachment_destroy(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Value_SetUndefined(&result);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const std::string name = Value_GetArgString(args, 0);
    if (!skeleton->DestroyCustomAttachment(name))
        g_DebugConsole->Output("skeleton_attachment_destroy: Attempted to destroy non-existant attachment '%s'\n",
                               name.c_str());
}

void skeleton_attachment_exists(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    // Stays undefined without a skeleton, which a script can tell apart from the false given for
    // an attachment that isn't there.
    Value_SetUndefined(&result);
    if (CSkeletonInstance* skeleton = SelfSkeleton(self))
        Value_SetBool(&result, skeleton->FindAttachment("", Value_GetArgString(args, 0), true));
}

// The four bone map builtins: 1 when the bone and map were found, else 0.
template <auto Operation>
void BoneMap(RValue& result, TVObjectBase* self, RValue* args) {
    // Operation is declared auto so that it accepts both the const getters and the setters that
    // are not const. A result of -1 means self has no skeleton.
    Value_SetReal(&result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const std::string bone = Value_GetArgString(args, 0);
    Value_SetReal(&result, (skeleton->*Operation)(bone, Value_GetArgInt32(args, 1)) ? 1 : 0);
}

// The map is emptied before it is filled, so keys the script kept in it are gone afterwards;
// skeleton_bone_state_get does the same. When the bone is not found the map is left alone.
void skeleton_bone_data_get(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    BoneMap<&CSkeletonInstance::GetBoneData>(result, self, args);
}
// Only keys present in the map are written, so a script may pass just "length". The "parent" entry
// that the getter adds is not read back.
void skeleton_bone_data_set(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    BoneMap<&CSkeletonInstance::SetBoneData>(result, self, args);
}
void skeleton_bone_state_get(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    BoneMap<&CSkeletonInstance::GetBoneState>(result, self, args);
}
// World and local position compete here. If worldX or worldY in the map differs from the bone's by
// 0.01 or more, x and y are worked out from the world position and the map's own x and y are
// ignored. So with the map from skeleton_bone_state_get, changing "x" alone takes effect, but
// changing "worldX" as well overrides it.
void skeleton_bone_state_set(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    BoneMap<&CSkeletonInstance::SetBoneState>(result, self, args);
}

void skeleton_collision_draw_set(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    // The setting is kept on the instance's skeleton, so it lasts beyond this call.
    skeleton->drawCollision = Value_GetArgBool(args, 0);
    Value_SetReal(&result, 1);
}

void skeleton_get_minmax(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    // Zeroed because GetMinMax writes nothing when it fails. The script then gets [0, 0, 0, 0],
    // the same four-element shape as a real box: min x, min y, max x, max y.
    float box[4] = {};
    if (skeleton) skeleton->GetMinMax(&box[0], &box[1], &box[2], &box[3]);
    SetNumbers(result, {box[0], box[1], box[2], box[3]});
}

// The polygons counted here are numbered from 0, so with a count of 3 skeleton_get_bounds accepts
// indexes 0, 1 and 2.
void skeleton_get_num_bounds(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    Value_SetReal(&result, skeleton ? skeleton->GetBoundsCount() : 0);
}

// [point count, attachment name, x0, y0, x1, y1, ...]; [0, ""] without that polygon.
void skeleton_get_bounds(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    std::string name;
    std::vector<float> vertices;
    // Either failure leaves name and vertices empty, and the code below then builds the
    // two-element answer without a separate case.
    if (!skeleton || !skeleton->GetBounds(Value_GetArgInt32(args, 0), &name, &vertices)) vertices.clear();
    // Vertices holds x and y by turns, so a triangle has 6 numbers: points is 3 and the array has
    // 3 * 2 + 2 = 8 elements, the last being vertices[5] at index 7.
    const auto points = int32_t(vertices.size() / 2);
    SetArray(result, points * 2 + 2, [&](int32_t i, RValue* element) {
        if (i == 0) {
            Value_SetReal(element, points);
        } else if (i == 1) {
            Value_SetString(element, name.c_str());
        } else {
            Value_SetReal(element, vertices[size_t(i - 2)]);
        }
    });
}

void skeleton_slot_colour_set(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    const std::string slot = Value_GetArgString(args, 0);
    // The colour number carries only red, green and blue, so alpha comes as its own argument and
    // goes through a second call. The 1 below says that self has a skeleton, not that the slot was
    // found.
    skeleton->SetSlotColour(slot, Value_GetArgInt32(args, 1));
    skeleton->SetSlotAlpha(slot, Value_GetArgFloat(args, 2));
    Value_SetReal(&result, 1);
}

void skeleton_slot_colour_get(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    // The cast makes both arms of the conditional double, so -1 is not first converted to the
    // integer type of the colour.
    Value_SetReal(&result, skeleton ? double(skeleton->GetSlotColour(Value_GetArgString(args, 0))) : -1);
}

void skeleton_slot_alpha_get(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    Value_SetReal(&result, skeleton ? skeleton->GetSlotAlpha(Value_GetArgString(args, 0)) : -1);
}

// Gives an empty string when self has no skeleton.
void skeleton_attachment_get(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    Value_SetString(&result, skeleton ? skeleton->GetSlotAttachment(Value_GetArgString(args, 0)).c_str() : "");
}

// Fills the list from the instance's current slots, where skeleton_slot_data lists from a sprite
// and needs no instance. The skeleton is checked first, so without one a bad list goes unreported.
void skeleton_slot_data_instance(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    if (!skeleton) return;
    CDS_List* list = DS_GetList(Value_GetArgInt32(args, 0));  // reports a list that does not exist
    if (!list) return;
    skeleton->ListSlotState(list);
    Value_SetReal(&result, 1);
}

// The list argument carries the answer; the result is undefined.
void skeleton_find_slot(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Value_SetUndefined(&result);
    CSkeletonInstance* skeleton = SelfSkeleton(self);
    // The skeleton itself is not used further: the search goes through the sprite. The check still
    // matters, since it stops callers that are not instances before the cast below.
    if (!skeleton) return;
    CDS_List* list = DS_GetList(Value_GetArgInt32(args, 2));  // reports a list that does not exist
    if (!list) return;
    auto* instance = static_cast<CInstance*>(self);
    if (const CSprite* sprite = Sprite_Get(instance->spriteIndex))
        sprite->FindSkeletonSlots(instance, Value_GetArgFloat(args, 0), Value_GetArgFloat(args, 1), list);
}

// A name argument, or none for an argument that is not a string (the first animation, the
// default skin).
const char* OptionalName(const RValue* args, int index) {
    // The pointer belongs to the argument's string, so it is for use within the call and must not
    // be kept.
    return Value_Kind(&args[index]) == VALUE_STRING ? Value_GetArgString(args, index) : nullptr;
}

// The skeleton sprite a draw names; null for any other.
const CSprite* SkeletonSpriteArg(const RValue* args) {
    const CSprite* sprite = Sprite_Get(Value_GetArgInt32(args, 0));
    // Tests the sprite pointer, then its type, then its skeleton data, so the draws can use
    // sprite->skeleton without further checks.
    return sprite && sprite->type == SPRITE_TYPE_SKELETON && sprite->skeleton ? sprite : nullptr;
}

void draw_skeleton(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    const CSprite* sprite = SkeletonSpriteArg(args);
    if (!sprite) return;
    // Drawing does not need a calling instance, so a self that is missing or of another kind
    // becomes null instead of stopping the draw.
    CInstance* instance = self && TVObjectBase::IsInstance(self) ? static_cast<CInstance*>(self) : nullptr;
    // The instance is passed on only if it shows the very sprite being drawn. With sprite 7 drawn
    // from an instance showing sprite 4, the draw gets null, so state of a different skeleton is
    // not mixed in.
    if (instance && instance->spriteIndex != Value_GetArgInt32(args, 0)) instance = nullptr;
    sprite->skeleton->DrawFrame(OptionalName(args, 1), OptionalName(args, 2), Value_GetArgFloat(args, 3),
                                Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5), Value_GetArgFloat(args, 6),
                                Value_GetArgFloat(args, 7), Value_GetArgFloat(args, 8), Value_GetArgInt32(args, 9),
                                Value_GetArgFloat(args, 10), instance);
}

// Takes its arguments in the same order as draw_skeleton but goes through DrawTime, and passes no
// instance, so self has no part in it.
void draw_skeleton_time(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    const CSprite* sprite = SkeletonSpriteArg(args);
    if (!sprite) return;
    sprite->skeleton->DrawTime(OptionalName(args, 1), OptionalName(args, 2), Value_GetArgFloat(args, 3),
                               Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5), Value_GetArgFloat(args, 6),
                               Value_GetArgFloat(args, 7), Value_GetArgFloat(args, 8), Value_GetArgInt32(args, 9),
                               Value_GetArgFloat(args, 10));
}

// The colour argument is not used: the lines take the draw colour.
void draw_skeleton_collision(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    const CSprite* sprite = SkeletonSpriteArg(args);
    if (!sprite) return;
    // There is an animation but no skin argument here, so the numbers start at index 2, one
    // earlier than in the other draws. The unused colour is index 8.
    sprite->skeleton->DrawCollision(OptionalName(args, 1), Value_GetArgFloat(args, 2), Value_GetArgFloat(args, 3),
                                    Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5), Value_GetArgFloat(args, 6),
                                    Value_GetArgFloat(args, 7), sprite);
}

// Draws with the skeleton of another instance, found by id. The sprite is also taken from that
// instance, not from the caller, so the pose and the data it belongs to come from the same place.
void draw_skeleton_instance(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    const int32_t id = Value_GetArgInt32(args, 0);
    CInstance* instance = Instance_FindById(id);
    if (!instance) {
        g_DebugConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
        return;
    }
    // Goes to the host directly because SelfSkeleton is for the calling object; Instance_FindById
    // has already given a CInstance, so no kind test is needed.
    const CSkeletonInstance* source = Skeleton_Host.instanceSkeleton(instance);
    if (!source) {
        g_DebugConsole->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
        return;
    }
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    // The two lookups above explain their failure on the debug console; this last one ends
    // quietly, with -1 as the result.
    if (!sprite || sprite->type != SPRITE_TYPE_SKELETON || !sprite->skeleton) return;
    sprite->skeleton->DrawInstance(*source, OptionalName(args, 1), OptionalName(args, 2), Value_GetArgFloat(args, 3),
                                   Value_GetArgFloat(args, 4), Value_GetArgFloat(args, 5), Value_GetArgFloat(args, 6),
                                   Value_GetArgFloat(args, 7), Value_GetArgFloat(args, 8), Value_GetArgInt32(args, 9),
                                   Value_GetArgFloat(args, 10));
}

// Each row holds the script name, the function and an argument count. For skeleton_animation_set,
// skeleton_animation_set_ext and skeleton_animation_get the count leaves out the optional last
// argument, which those functions detect through argc. The colour and color spellings share one
// function, so a change to either applies to both. In the AttachmentFromSprite rows the flags are
// Coloured, then Replace, and the coloured ones must be registered with 10 arguments, since they
// read up to index 9.
const BuiltinFunctionRecord kSkeletonBuiltins[] = {
    {"skeleton_animation_set", skeleton_animation_set, 1},
    {"skeleton_animation_get", skeleton_animation_get, 0},
    {"skeleton_animation_mix", skeleton_animation_mix, 3},
    {"skeleton_animation_set_ext", skeleton_animation_set_ext, 2},
    {"skeleton_animation_get_ext", skeleton_animation_get_ext, 1},
    {"skeleton_animation_get_duration", skeleton_animation_get_duration, 1},
    {"skeleton_animation_get_frames", skeleton_animation_get_frames, 1},
    {"skeleton_animation_clear", skeleton_animation_clear, 1},
    {"skeleton_skin_set", skeleton_skin_set, 2},
    {"skeleton_skin_get", skeleton_skin_get, 2},
    {"skeleton_skin_create", skeleton_skin_create, 2},
    {"skeleton_attachment_set", skeleton_attachment_set, 2},
    {"skeleton_attachment_create", AttachmentFromSprite<false, false>, 8},
    {"skeleton_attachment_create_colour", AttachmentFromSprite<true, false>, 10},
    {"skeleton_attachment_create_color", AttachmentFromSprite<true, false>, 10},
    {"skeleton_attachment_replace", AttachmentFromSprite<false, true>, 8},
    {"skeleton_attachment_replace_colour", AttachmentFromSprite<true, true>, 10},
    {"skeleton_attachment_replace_color", AttachmentFromSprite<true, true>, 10},
    {"skeleton_attachment_destroy", skeleton_attachment_destroy, 1},
    {"skeleton_attachment_exists", skeleton_attachment_exists, 1},
    {"skeleton_collision_draw_set", skeleton_collision_draw_set, 1},
    {"skeleton_bone_data_get", skeleton_bone_data_get, 2},
    {"skeleton_bone_data_set", skeleton_bone_data_set, 2},
    {"skeleton_bone_state_get", skeleton_bone_state_get, 2},
    {"skeleton_bone_state_set", skeleton_bone_state_set, 2},
    {"draw_skeleton", draw_skeleton, 11},
    {"draw_skeleton_time", draw_skeleton_time, 11},
    {"draw_skeleton_collision", draw_skeleton_collision, 9},
    {"draw_skeleton_instance", draw_skeleton_instance, 11},
    {"skeleton_animation_list", skeleton_animation_list, 2},
    {"skeleton_skin_list", skeleton_skin_list, 2},
    {"skeleton_bone_list", skeleton_bone_list, 2},
    {"skeleton_slot_list", skeleton_slot_list, 2},
    {"skeleton_slot_data", skeleton_slot_data, 2},
    {"skeleton_animation_get_frame", skeleton_animation_get_frame, 1},
    {"skeleton_animation_set_frame", skeleton_animation_set_frame, 2},
    {"skeleton_animation_is_looping", skeleton_animation_is_looping, 1},
    {"skeleton_animation_is_finished", skeleton_animation_is_finished, 1},
    {"skeleton_animation_get_position", skeleton_animation_get_position, 1},
    {"skeleton_animation_set_position", skeleton_animation_set_position, 2},
    {"skeleton_animation_get_event_frames", skeleton_animation_get_event_frames, 2},
    {"skeleton_get_minmax", skeleton_get_minmax, 0},
    {"skeleton_get_num_bounds", skeleton_get_num_bounds, 0},
    {"skeleton_get_bounds", skeleton_get_bounds, 1},
    {"skeleton_slot_colour_set", skeleton_slot_colour_set, 3},
    {"skeleton_slot_color_set", skeleton_slot_colour_set, 3},
    {"skeleton_slot_colour_get", skeleton_slot_colour_get, 1},
    {"skeleton_slot_color_get", skeleton_slot_colour_get, 1},
    {"skeleton_slot_alpha_get", skeleton_slot_alpha_get, 1},
    {"skeleton_attachment_get", skeleton_attachment_get, 2},
    {"skeleton_slot_data_instance", skeleton_slot_data_instance, 1},
    {"skeleton_find_slot", skeleton_find_slot, 3},
};

}  // namespace

// The span takes its length from the array, so a new row needs no count updated, and it stays
// valid because the array lives as long as the program.
const std::span<const BuiltinFunctionRecord> Skeleton_Builtins = kSkeletonBuiltins;
