/*
 * Gives scripts property access to curves, channels and points. The constructors of the three
 * classes call the init functions at the end, which attach a table of getters and setters to the
 * object. Lists of channels and points pass through ReadObjectList and WriteObjectList, which copy
 * between script arrays and the owned pointer arrays. Setters also keep the lazy bake correct: a
 * point's setter only stamps the point, while a channel's setters must deal with the samples
 * before they stamp the channel, because NeedsBake compares the points' stamps with the channel's
 * own.
 */
#include "layers/sequences/AnimCurveProperties.h"

#include "functions/BuiltinResults.h"
#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/PropertyAccess.h"
#include "layers/sequences/SequenceManager.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/Value.h"

#include <iterator>

namespace {

// One prototype slot for each class, passed by address whenever an object of that class is
// constructed.
TVObjectBase* s_curvePrototype = nullptr;
TVObjectBase* s_channelPrototype = nullptr;
TVObjectBase* s_pointPrototype = nullptr;

// The texts of one object array property (a curve's channels, a channel's points).
struct ObjectListTexts {
    const char* property;
    // A format string: its %d receives the zero-based index of the first entry of the wrong kind.
    const char* notAnItem;
};
constexpr ObjectListTexts kChannelTexts = {"channels",
                                           "Entry %d in array passed to channels property is not an animation curve channel"};
constexpr ObjectListTexts kPointTexts = {"points", "Entry %d in array passed to points property is not a point"};

// Reads a whole list as a new array of its objects, or one entry of it.
template <typename T>
void ReadObjectList(RValue* value, int32_t index, T* const* items, int32_t count) {
    if (index == PROPERTY_NO_INDEX) {
        Value_MakeObjectArray(value, items, count);
        return;
    }
    if (index < 0 || index >= count) {
        Error_Report("Trying to access entry %d in an array with %d elements", index, count);
        return;
    }
    Value_InitObject(value, items[index]);
}

// Replaces a list with the objects of a script array, each of the given kind; false, with nothing
// changed, when the write is refused.
template <typename T>
bool WriteObjectList(TVObjectBase* owner, const RValue* value, int32_t index, int32_t kind, const ObjectListTexts& texts,
                     T**& items, int32_t& count) {
    if (index != PROPERTY_NO_INDEX) {
        Error_Report("Can't currently set an individual element of the %s property", texts.property);
        return false;
    }
    // A value that is not an array is refused without an error report.
    if (Value_Kind(value) != VALUE_ARRAY || !value->array) return false;
    const RefDynamicArrayOfRValue* array = value->array;
    if (array->length > 0 && !array->items) {
        Error_Report("Invalid array passed to %s property", texts.property);
        return false;
    }
    // Every entry is checked before the old list is freed, so a wrong third entry leaves the
    // previous list whole. The kind check is also what makes the static_cast below valid, so kind
    // must be the one that T's constructor sets.
    for (int32_t i = 0; i < array->length; ++i) {
        const RValue& item = array->items[i];
        if (Value_Kind(&item) != VALUE_OBJECT || !item.object || item.object->objectKind != kind) {
            Error_Report(texts.notAnItem, i);
            return false;
        }
    }
    // Only the pointer array is owned here; the objects in it belong to the collector. An empty
    // script array leaves a null list with count 0.
    MemoryManager_Free(items);
    items = array->length ? static_cast<T**>(MemoryManager_Alloc(sizeof(T*) * size_t(array->length), __FILE__, __LINE__, true))
                          : nullptr;
    count = array->length;
    for (int32_t i = 0; i < count; ++i) {
        items[i] = static_cast<T*>(array->items[i].object);
        GC_WriteBarrier(owner, items[i]);
    }
    return true;
}

// These casts check nothing: they rely on each property table being attached only to objects of
// its own class, as the init functions below do.
CAnimCurve* Curve(TVObjectBase* self) { return static_cast<CAnimCurve*>(self); }
CAnimCurveChannel* Channel(TVObjectBase* self) { return static_cast<CAnimCurveChannel*>(self); }
CCurvePoint* Point(TVObjectBase* self) { return static_cast<CCurvePoint*>(self); }

void SetCurveName(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    CAnimCurve* curve = Curve(self);
    Property_ReplaceText(curve->name, value);
    curve->ChangedSince(curve->changeStamp);
    curve->MarkChanged();
}

void GetCurveChannels(TVObjectBase* self, RValue* value, int32_t index) {
    ReadObjectList(value, index, Curve(self)->channels, Curve(self)->channelCount);
}

void SetCurveChannels(TVObjectBase* self, RValue* value, int32_t index) {
    CAnimCurve* curve = Curve(self);
    if (!WriteObjectList(curve, value, index, OBJECT_KIND_ANIM_CURVE_CHANNEL, kChannelTexts, curve->channels,
                         curve->channelCount))
        return;
    curve->ChangedSince(curve->changeStamp);
    // The curve needs a stamp of its own, since RefreshChangeStamp only looks for channels newer
    // than the curve and the new ones may be older. The channels' bakes are untouched.
    curve->MarkChanged();
}

void SetChannelName(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    CAnimCurveChannel* channel = Channel(self);
    Property_ReplaceText(channel->name, value);
    // A pending point change must be baked before the channel is stamped. With the channel at
    // stamp 5 and a point at 7, stamping the channel 8 first would make the point look old, and
    // NeedsBake would keep the outdated samples.
    if (channel->NeedsBake()) channel->Bake();
    channel->MarkChanged();
}

// A new type or iteration count drops the bake.
void SetChannelInt(TVObjectBase* self, const RValue* value, int32_t index, int32_t CAnimCurveChannel::*field) {
    if (!Property_NotIndexed(index)) return;
    CAnimCurveChannel* channel = Channel(self);
    // Stored unchecked: baking treats a type other than catmull-rom or bezier as linear, and a
    // negative iteration count as 0.
    channel->*field = Value_ToInt32(value);
    // NeedsBake compares only point stamps, so an emptied list is what tells it of the new
    // setting. For a bezier channel of 3 points, going from 16 iterations to 8 changes the bake
    // from 2 * 2 * 16 + 1 = 65 samples to 33.
    channel->ClearBake();
    channel->MarkChanged();
}

void SetChannelType(TVObjectBase* self, RValue* value, int32_t index) {
    SetChannelInt(self, value, index, &CAnimCurveChannel::type);
}

void SetChannelIterations(TVObjectBase* self, RValue* value, int32_t index) {
    SetChannelInt(self, value, index, &CAnimCurveChannel::iterations);
}

void GetChannelPoints(TVObjectBase* self, RValue* value, int32_t index) {
    ReadObjectList(value, index, Channel(self)->points, Channel(self)->pointCount);
}

void SetChannelPoints(TVObjectBase* self, RValue* value, int32_t index) {
    CAnimCurveChannel* channel = Channel(self);
    if (!WriteObjectList(channel, value, index, OBJECT_KIND_CURVE_POINT, kPointTexts, channel->points, channel->pointCount))
        return;
    // The new points may carry older stamps than the channel, so their stamps alone would not
    // cause a bake.
    channel->ClearBake();
    channel->MarkChanged();
}

void SetPointFloat(TVObjectBase* self, const RValue* value, int32_t index, float CCurvePoint::*field) {
    if (!Property_NotIndexed(index)) return;
    Point(self)->*field = Sequence_ToFloat(Value_ToReal(value));
    // A point has no link to the channels that hold it. Its new stamp is enough: each of them
    // finds it newer than its own stamp at the next NeedsBake.
    Point(self)->MarkChanged();
}

void SetPointPosx(TVObjectBase* self, RValue* value, int32_t index) { SetPointFloat(self, value, index, &CCurvePoint::posx); }

void SetPointValue(TVObjectBase* self, RValue* value, int32_t index) {
    SetPointFloat(self, value, index, &CCurvePoint::value);
}

constexpr PropertyTableEntry kCurveProperties[] = {
    {"name", Property_GetText<&CAnimCurve::name>, SetCurveName},
    {"channels", GetCurveChannels, SetCurveChannels},
};
constexpr PropertyTableEntry kChannelProperties[] = {
    {"name", Property_GetText<&CAnimCurveChannel::name>, SetChannelName},
    {"type", Property_GetReal<&CAnimCurveChannel::type>, SetChannelType},
    {"iterations", Property_GetReal<&CAnimCurveChannel::iterations>, SetChannelIterations},
    {"points", GetChannelPoints, SetChannelPoints},
};
// The bezier handles have no entry, so this table gives scripts no access to them.
constexpr PropertyTableEntry kPointProperties[] = {
    {"posx", Property_GetReal<&CCurvePoint::posx>, SetPointPosx},
    {"value", Property_GetReal<&CCurvePoint::value>, SetPointValue},
};

}  // namespace

void AnimCurve_InitScriptObject(CAnimCurve* curve) {
    curve->InitWithPrototype(&s_curvePrototype, "AnimationCurve", "AnimationCurvePrototype", kCurveProperties,
                             int32_t(std::size(kCurveProperties)));
}

void AnimCurveChannel_InitScriptObject(CAnimCurveChannel* channel) {
    channel->InitWithPrototype(&s_channelPrototype, "AnimationCurveChannel", "AnimationCurveChannelPrototype",
                               kChannelProperties, int32_t(std::size(kChannelProperties)));
}

void CurvePoint_InitScriptObject(CCurvePoint* point) {
    point->InitWithPrototype(&s_pointPrototype, "CurvePoint", "CurvePointPrototype", kPointProperties,
                             int32_t(std::size(kPointProperties)));
}
