/*
 * Gives scripts an instance's builtin variables for its bounding box, sprite, image, collision
 * mask, path and timeline. Each row of kImageRows joins a name to a getter and, where assignment
 * is allowed, a setter; many are templates that take the field or member function as a parameter.
 * They first pass self through Variable_Instance: for a self that is no instance, a getter returns
 * false and leaves result alone, while a setter stores nothing and returns true. Fields with
 * dependent state are set through the instance's own methods or followed by an update, and the
 * others are stored directly.
 */
#include "core/variables/BuiltinGlobals.h"
#include "core/variables/InstanceVariableAccess.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinVariables.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

namespace {

// Frees the old content of result before writing over it. It returns true so that a getter can end
// with it, also behind a null check joined by &&.
bool Result(RValue* result, double value) {
    Value_Free(result);
    Value_InitReal(result, value);
    return true;
}

// Rounded to the nearest integer, halves to even, after narrowing to a float.
int32_t Rounded(const RValue* value) { return Variable_RoundToInt32(float(Variable_Number(value))); }

// The box is brought up to date before it is read.
template <float CInstance::*kEdge>
bool GetBBox(CInstance* self, int32_t, RValue* result) {
    CInstance* instance = Variable_Instance(self);
    if (!instance) return false;
    // While the flag is set the stored edges may be out of date, so this must come before the read
    // below. A box that is up to date costs only the flag test.
    if (instance->instanceFlags & INSTANCE_FLAG_BBOX_DIRTY) instance->ComputeBoundingBox(true);
    return Result(result, instance->*kEdge);
}

// Converted with Value_ToInt32, not with Rounded as the mask index is. The instance's own method
// does the change, not a plain store.
bool SetSpriteIndex(CInstance* self, int32_t, const RValue* value) {
    if (CInstance* instance = Variable_Instance(self)) instance->SetSpriteIndex(Value_ToInt32(value));
    return true;
}

bool GetImageIndex(CInstance* self, int32_t, RValue* result) {
    CInstance* instance = Variable_Instance(self);
    // Without an instance the && stops before Result, so false is returned and result stays
    // untouched.
    return instance && Result(result, instance->GetImageIndex());
}

// -1 while the image animates (a NaN speed animates too), else the frame.
bool GetImageSingle(CInstance* self, int32_t, RValue* result) {
    CInstance* instance = Variable_Instance(self);
    if (!instance) return false;
    return Result(result, instance->imageSpeed != 0 ? -1.0 : double(instance->GetImageIndex()));
}
// The counterpart of GetImageSingle. Assigning 3 stores frame 3 and speed 0, so reading gives 3
// again; assigning -1 sets speed 1 and keeps the current frame, so reading gives -1.
bool SetImageSingle(CInstance* self, int32_t, const RValue* value) {
    CInstance* instance = Variable_Instance(self);
    if (!instance) return true;
    const double number = Variable_Number(value);
    if (number < 0) {
        instance->imageSpeed = 1;
    } else {
        instance->imageIndex = float(number);
        instance->imageSpeed = 0;
    }
    return true;
}

bool GetImageNumber(CInstance* self, int32_t, RValue* result) {
    CInstance* instance = Variable_Instance(self);
    return instance && Result(result, instance->GetImageNumber());
}

// A size or offset of the sprite times the instance's scale; 0 without a sprite.
template <int32_t CSprite::*kSize, float CInstance::*kScale>
bool GetSpriteScaled(CInstance* self, int32_t, RValue* result) {
    CInstance* instance = Variable_Instance(self);
    if (!instance) return false;
    const CSprite* sprite = Sprite_Get(instance->spriteIndex);
    // The sign of the scale is kept: a sprite 32 wide at scale -1.5 reads as -48, and an origin of
    // 16 at scale 2 reads as 32.
    return Result(result, sprite ? float(sprite->*kSize) * (instance->*kScale) : 0.0f);
}

template <float CInstance::*kField>
bool StoreAndUpdateDraw(CInstance* self, int32_t, const RValue* value) {
    if (CInstance* instance = Variable_Instance(self)) {
        instance->*kField = float(Variable_Number(value));
        // Called after the store, so that the update sees the new value. A plain
        // Variable_StoreFloat would leave the flag as it was.
        instance->UpdateSimpleDrawFlag();
    }
    return true;
}

// The colour is held as an int32, so it goes through uint32_t to read as a positive number: stored
// bits of -1 give 4294967295, not -1.
bool GetImageBlend(CInstance* self, int32_t, RValue* result) {
    CInstance* instance = Variable_Instance(self);
    return instance && Result(result, double(uint32_t(instance->imageBlend)));
}
bool SetImageBlend(CInstance* self, int32_t, const RValue* value) {
    if (CInstance* instance = Variable_Instance(self)) {
        // Read as unsigned and then cast, which keeps the 32 bits as they are for GetImageBlend to
        // turn back.
        instance->imageBlend = int32_t(Value_GetArgUInt32(value, 0));
        instance->UpdateSimpleDrawFlag();
    }
    return true;
}

bool SetMaskIndex(CInstance* self, int32_t, const RValue* value) {
    if (CInstance* instance = Variable_Instance(self)) instance->SetMaskIndex(Rounded(value));
    return true;
}

// Path and timeline rows read their defaults while the instance has no path state; the setters
// make it.
template <auto kField, int32_t kDefault>
bool GetPathField(CInstance* self, int32_t, RValue* result) {
    // kField is declared auto so that members of different types can share this getter; each is
    // widened to double. With no path state, path_scale reads 1 and path_index reads -1.
    CInstance* instance = Variable_Instance(self);
    if (!instance) return false;
    return Result(result, instance->GetPathState() ? double(instance->GetPathState()->*kField) : double(kDefault));
}

// For the instance setters that take an integer; those that take a float use Variable_SetThrough.
// A value of 2.5 is passed on as 2, and 3.5 as 4.
template <void (CInstance::*kSetter)(int32_t)>
bool SetRoundedThrough(CInstance* self, int32_t, const RValue* value) {
    if (CInstance* instance = Variable_Instance(self)) (instance->*kSetter)(Rounded(value));
    return true;
}

// A rounded 1 or more sets the flag; anything less clears it.
template <uint32_t kFlag>
bool SetTimelineFlag(CInstance* self, int32_t, const RValue* value) {
    // So 0.6 rounds to 1 and sets the flag, 0.5 rounds to 0 and clears it, and -1 clears it as
    // well.
    if (CInstance* instance = Variable_Instance(self)) Variable_SetFlag(instance, kFlag, Rounded(value) >= 1);
    return true;
}

using S = InstancePathState;

// Horizontal sizes and offsets must be paired with imageXScale and vertical ones with imageYScale.
// A null setter leaves a row without assignment; path_index is the only path row like that. The
// defaults given to GetPathField are what scripts see before a path state exists.
const BuiltinVariableRow kImageRows[] = {
    {"bbox_left", GetBBox<&CInstance::bboxLeft>, nullptr},
    {"bbox_right", GetBBox<&CInstance::bboxRight>, nullptr},
    {"bbox_top", GetBBox<&CInstance::bboxTop>, nullptr},
    {"bbox_bottom", GetBBox<&CInstance::bboxBottom>, nullptr},
    {"sprite_index", Variable_GetField<&CInstance::spriteIndex>, SetSpriteIndex},
    {"image_index", GetImageIndex, Variable_StoreFloat<&CInstance::imageIndex>},
    {"image_single", GetImageSingle, SetImageSingle},
    {"image_number", GetImageNumber, nullptr},
    {"sprite_width", GetSpriteScaled<&CSprite::width, &CInstance::imageXScale>, nullptr},
    {"sprite_height", GetSpriteScaled<&CSprite::height, &CInstance::imageYScale>, nullptr},
    {"sprite_xoffset", GetSpriteScaled<&CSprite::originX, &CInstance::imageXScale>, nullptr},
    {"sprite_yoffset", GetSpriteScaled<&CSprite::originY, &CInstance::imageYScale>, nullptr},
    {"image_xscale", Variable_GetField<&CInstance::imageXScale>, Variable_SetThrough<&CInstance::SetImageXScale>},
    {"image_yscale", Variable_GetField<&CInstance::imageYScale>, Variable_SetThrough<&CInstance::SetImageYScale>},
    {"image_angle", Variable_GetField<&CInstance::imageAngle>, Variable_SetThrough<&CInstance::SetImageAngle>},
    {"image_alpha", Variable_GetField<&CInstance::imageAlpha>, StoreAndUpdateDraw<&CInstance::imageAlpha>},
    {"image_blend", GetImageBlend, SetImageBlend},
    {"image_speed", Variable_GetField<&CInstance::imageSpeed>, Variable_StoreFloat<&CInstance::imageSpeed>},
    {"mask_index", Variable_GetField<&CInstance::maskIndex>, SetMaskIndex},
    {"path_index", GetPathField<&S::pathIndex, -1>, nullptr},
    {"path_position", GetPathField<&S::pathPosition, 0>, Variable_SetThrough<&CInstance::SetPathPosition>},
    {"path_positionprevious", GetPathField<&S::pathPositionPrevious, 0>,
     Variable_SetThrough<&CInstance::SetPathPositionPrevious>},
    {"path_speed", GetPathField<&S::pathSpeed, 0>, Variable_SetThrough<&CInstance::SetPathSpeed>},
    {"path_scale", GetPathField<&S::pathScale, 1>, Variable_SetThrough<&CInstance::SetPathScale>},
    {"path_orientation", GetPathField<&S::pathOrientation, 0>, Variable_SetThrough<&CInstance::SetPathOrientation>},
    {"path_endaction", GetPathField<&S::pathEndAction, 0>, SetRoundedThrough<&CInstance::SetPathEndAction>},
    {"timeline_index", GetPathField<&S::timelineIndex, -1>, SetRoundedThrough<&CInstance::SetTimelineIndex>},
    {"timeline_position", GetPathField<&S::timelinePosition, -1>, Variable_SetThrough<&CInstance::SetTimelinePosition>},
    {"timeline_speed", GetPathField<&S::timelineSpeed, -1>, Variable_SetThrough<&CInstance::SetTimelineSpeed>},
    {"timeline_running", Variable_GetFlag<INSTANCE_FLAG_TIMELINE_RUNNING>, SetTimelineFlag<INSTANCE_FLAG_TIMELINE_RUNNING>},
    {"timeline_loop", Variable_GetFlag<INSTANCE_FLAG_TIMELINE_LOOP>, SetTimelineFlag<INSTANCE_FLAG_TIMELINE_LOOP>},
};

}  // namespace

void Variable_RegisterInstanceImage() { Variable_BuiltIn_AddRows(kImageRows); }
