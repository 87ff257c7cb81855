/*
 * Gives scripts the properties of a nine-slice struct and ties the struct's life to its sprite.
 * Script reads and writes go through the getters and setters listed in kMembers; writes to a
 * border or a tile mode also set the changed flag, which makes Draw rebuild its cached geometry.
 * The collector reaches the struct through a Sprite_GCProxy, which SetNineSliceData creates, links
 * and lets go.
 */
#include "sprites/NineSliceData.h"

#include "functions/BuiltinResults.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/ObjectServices.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"
#include "sprites/Sprite.h"

#include <iterator>

namespace {

// One pointer for all nine-slice structs, handed by address to InitWithPrototype in each
// constructor.
TVObjectBase* s_prototype = nullptr;

// The cast is unchecked, so the accessors may be called only on a CNineSliceData.
CNineSliceData* Self(TVObjectBase* self) { return static_cast<CNineSliceData*>(self); }

// The border properties and "enabled" hold one value: any index is refused.
bool RefuseIndex(int32_t index) {
    if (index == PROPERTY_NO_INDEX) return false;
    Error_Report("trying to index a property which is not an array");
    return true;
}

// The member pointer is a template argument, so one body serves all four borders and still fits
// the table as a plain function. A refused index leaves the result unwritten.
template <int32_t CNineSliceData::*kBorder>
void GetBorder(TVObjectBase* self, RValue* value, int32_t index) {
    if (!RefuseIndex(index)) Value_InitReal(value, Self(self)->*kBorder);
}

template <int32_t CNineSliceData::*kBorder>
void SetBorder(TVObjectBase* self, RValue* value, int32_t index) {
    if (RefuseIndex(index)) return;
    Self(self)->*kBorder = Value_ToInt32(value);
    // Set even when the width is the same as before; the cost is one rebuild of the cache.
    Self(self)->changed = true;
}

// Turning nine-slicing on or off leaves the drawing cache as it is.
void GetEnabled(TVObjectBase* self, RValue* value, int32_t index) {
    if (!RefuseIndex(index)) Value_InitReal(value, Self(self)->enabled ? 1 : 0);
}

void SetEnabled(TVObjectBase* self, RValue* value, int32_t index) {
    if (!RefuseIndex(index)) Self(self)->enabled = Value_ToBool(value);
}

// An index of "tilemode" names one region; outside 0..4 it is refused.
bool RefuseRegion(int32_t index) {
    if (index >= 0 && index < NINESLICE_TILE_REGIONS) return false;
    Error_Report("trying to access index %d from an array with %d elements", index, NINESLICE_TILE_REGIONS);
    return true;
}

// Without an index, a new array of the five modes: changing it leaves the struct alone.
void GetTileMode(TVObjectBase* self, RValue* value, int32_t index) {
    if (index == PROPERTY_NO_INDEX) {
        RValue* items = Result_NewArray(*value, NINESLICE_TILE_REGIONS);
        for (int32_t i = 0; i < NINESLICE_TILE_REGIONS; ++i) Value_SetReal(&items[i], Self(self)->tilemode[i]);
    } else if (!RefuseRegion(index)) {
        Value_InitReal(value, Self(self)->tilemode[index]);
    }
}

// A single mode is stored as given; a whole array is checked, a mode outside 0..4 becoming stretch.
void SetTileMode(TVObjectBase* self, RValue* value, int32_t index) {
    CNineSliceData* data = Self(self);
    if (index != PROPERTY_NO_INDEX) {
        if (RefuseRegion(index)) return;
        data->tilemode[index] = Value_ToInt32(value);
        data->changed = true;
        return;
    }
    // Without an index only an array makes sense; any other value is ignored without an error.
    if (Value_Kind(value) != VALUE_ARRAY || !value->array) return;
    const RefDynamicArrayOfRValue* array = value->array;
    if (array->length > 0 && !array->items) {
        Error_Report("Invalid array passed to tilemode property");
        return;
    }
    // A longer array is accepted and its extra items ignored. Both refusals come before the first
    // write, so a refused array leaves all five modes as they were.
    if (array->length < NINESLICE_TILE_REGIONS) {
        Error_Report("Array passed to tilemode property is too small - should have %d elements", NINESLICE_TILE_REGIONS);
        return;
    }
    // An array of 0, 1, 7, 2, 4 is stored as 0, 1, 0, 2, 4, with one console message for the 7.
    for (int32_t i = 0; i < NINESLICE_TILE_REGIONS; ++i) {
        int32_t mode = Value_ToInt32(&array->items[i]);
        if (mode < NINESLICE_STRETCH || mode > NINESLICE_HIDDEN) {
            g_DebugConsole->Output("Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n",
                                   mode);
            mode = NINESLICE_STRETCH;
        }
        data->tilemode[i] = mode;
    }
    data->changed = true;
}

// A new property needs only a line here, as the constructor takes the count from the table itself.
constexpr PropertyTableEntry kMembers[] = {
    {"left", GetBorder<&CNineSliceData::left>, SetBorder<&CNineSliceData::left>},
    {"top", GetBorder<&CNineSliceData::top>, SetBorder<&CNineSliceData::top>},
    {"right", GetBorder<&CNineSliceData::right>, SetBorder<&CNineSliceData::right>},
    {"bottom", GetBorder<&CNineSliceData::bottom>, SetBorder<&CNineSliceData::bottom>},
    {"enabled", GetEnabled, SetEnabled},
    {"tilemode", GetTileMode, SetTileMode},
};

}  // namespace

CNineSliceData::CNineSliceData() : TVObjectBase(0, VALUE_UNSET) {
    GC_RegisterObject(this);
    // NineSlice_IsStruct recognises the struct by this kind.
    objectKind = OBJECT_KIND_NINE_SLICE;
    InitWithPrototype(&s_prototype, "NineSlice", "NineSlicePrototype", kMembers, int32_t(std::size(kMembers)));
}

// Frees at once: PreFree runs first and there is no deferred list. ThreadFree skips PreFree and
// hands on the collector's list instead.
void CNineSliceData::Free(bool keepSmallMap) {
    PreFree();
    FreeAndDelete(keepSmallMap, nullptr);
}

void CNineSliceData::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }

// The kind is tested before the object pointer is read, since only an object value holds one.
bool NineSlice_IsStruct(const RValue* value) {
    return Value_Kind(value) == VALUE_OBJECT && value->object && value->object->objectKind == OBJECT_KIND_NINE_SLICE;
}

Sprite_GCProxy::Sprite_GCProxy(CSprite* owner) : TVObjectBase(0, VALUE_UNSET), sprite(owner) {
    GC_RegisterObject(this);
    objectKind = OBJECT_KIND_CONTAINER;
}

// Only a reset of the collector's roots frees a proxy its sprite still holds, and the struct goes
// with it: the sprite must not keep either.
Sprite_GCProxy::~Sprite_GCProxy() {
    // Null when SetNineSliceData has already cut the link; the sprite may then be gone or have a
    // new proxy, and must not be touched.
    if (!sprite) return;
    sprite->gcProxy = nullptr;
    sprite->nineSlice = nullptr;
}

bool Sprite_GCProxy::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    // The struct is looked up through the sprite at marking time, so replacing it needs no change
    // to the proxy.
    if (sprite && sprite->nineSlice) sprite->nineSlice->Mark(bitmap, bits);
    return true;
}

void Sprite_GCProxy::Free(bool keepSmallMap) {
    PreFree();
    FreeAndDelete(keepSmallMap, nullptr);
}

void Sprite_GCProxy::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeAndDelete(keepSmallMap, deferred); }

void CSprite::SetNineSliceData(CNineSliceData* data) {
    nineSlice = data;
    if (data) {
        if (!gcProxy) {
            gcProxy = new Sprite_GCProxy(this);
            GC_AddToGlobalContainer(gcProxy);
        }
        // Runs for each new struct, also when the proxy already existed, because the proxy now
        // leads to an object the collector may not have seen from it.
        GC_WriteBarrier(gcProxy, data);
    } else if (gcProxy) {
        // The link is cut before the proxy is let go. The collector may delete it much later, and
        // its destructor would otherwise clear whatever struct the sprite holds by then.
        gcProxy->sprite = nullptr;
        GC_RemoveFromGlobalContainer(gcProxy);
        gcProxy = nullptr;
    }
}
