// The script accessors of keyframe stores, keyframes and every key class.
#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "layers/sequences/KeyframeStore.h"
#include "layers/sequences/PropertyAccess.h"
#include "layers/sequences/ScriptClasses.h"
#include "layers/sequences/Sequence.h"
#include "runtime/gc/GarbageCollector.h"

#include <algorithm>
#include <array>
#include <type_traits>

namespace {

// Calls visit with the keyframe as the keyframe of its own key class.
template <typename Visit>
void VisitKeyframe(KeyframeBase* keyframe, Visit&& visit) {
    // The casts hold because a Keyframe<K> reports its own K's kind. For a kind not listed, visit
    // is not called and the caller's result stays as it was initialised, so a new key class needs
    // a case here.
    switch (keyframe->KeyType()) {
    case TRACK_GRAPHIC: visit(static_cast<Keyframe<CGraphicTrackKey>*>(keyframe)); break;
    case TRACK_AUDIO: visit(static_cast<Keyframe<CAudioTrackKey>*>(keyframe)); break;
    case TRACK_REAL: visit(static_cast<Keyframe<CRealTrackKey>*>(keyframe)); break;
    case TRACK_COLOUR: visit(static_cast<Keyframe<CColorTrackKey>*>(keyframe)); break;
    case TRACK_BOOL: visit(static_cast<Keyframe<CBoolTrackKey>*>(keyframe)); break;
    case TRACK_STRING: visit(static_cast<Keyframe<CStringTrackKey>*>(keyframe)); break;
    case TRACK_SEQUENCE: visit(static_cast<Keyframe<CSequenceTrackKey>*>(keyframe)); break;
    case TRACK_SPRITE_FRAMES: visit(static_cast<Keyframe<CSpriteFramesTrackKey>*>(keyframe)); break;
    case TRACK_INSTANCE: visit(static_cast<Keyframe<CInstanceTrackKey>*>(keyframe)); break;
    case TRACK_MESSAGE_EVENT: visit(static_cast<Keyframe<CMessageEventKey>*>(keyframe)); break;
    case TRACK_MOMENT: visit(static_cast<Keyframe<CMomentEventKey>*>(keyframe)); break;
    case TRACK_TEXT: visit(static_cast<Keyframe<CTextTrackKey>*>(keyframe)); break;
    case TRACK_PARTICLE: visit(static_cast<Keyframe<CParticleTrackKey>*>(keyframe)); break;
    default: break;
    }
}

// The key class of a keyframe, for decltype.
template <typename K>
K* KeyClassOf(Keyframe<K>*);

void GetStoreKeyframes(TVObjectBase* self, RValue* value, int32_t index) {
    KeyframeStore_ReadKeyframes(static_cast<IKeyframeStore*>(self), value, index);
}

// The last argument is the report for a missing store. It can be null because self is the store.
void SetStoreKeyframes(TVObjectBase* self, RValue* value, int32_t index) {
    KeyframeStore_WriteKeyframes(static_cast<IKeyframeStore*>(self), value, index, nullptr);
}

// The keys of the channel map in slot order.
template <typename K>
std::vector<CTrackKeyBase*> SlotOrder(Keyframe<K>* keyframe) {
    std::vector<CTrackKeyBase*> keys;
    keyframe->channels->ForEach([&keys](auto& element) { keys.push_back(element.value); });
    return keys;
}

void GetChannels(TVObjectBase* self, RValue* value, int32_t index) {
    std::vector<CTrackKeyBase*> keys;
    // Each key class gives its own instance of the lambda, so the keys are collected as base
    // pointers that fit one vector.
    VisitKeyframe(static_cast<KeyframeBase*>(self), [&keys](auto* keyframe) { keys = SlotOrder(keyframe); });
    // An element is the key of that occupied slot; the whole array is sorted by channel.
    if (index == PROPERTY_NO_INDEX) {
        // Sorting just the whole array means that positions can differ between the two forms of
        // access. With channels 2 and 0 in slot order, element 0 is the key of channel 2, while
        // the whole array begins with channel 0.
        std::stable_sort(keys.begin(), keys.end(),
                         [](const CTrackKeyBase* a, const CTrackKeyBase* b) { return a->channel < b->channel; });
    }
    Property_ReadList(value, index, keys);
}

// A key of another class would be read as the keyframe's own class by playback: refused like any
// other wrong entry.
void SetChannels(TVObjectBase* self, RValue* value, int32_t index) {
    const RefDynamicArrayOfRValue* array = Property_ArrayToWrite(value, index, "channels");
    if (!array) return;
    VisitKeyframe(static_cast<KeyframeBase*>(self), [array](auto* keyframe) {
        using K = std::remove_pointer_t<decltype(KeyClassOf(keyframe))>;
        // All entries are checked before a map is built, so one wrong entry leaves the keyframe
        // with its old channels.
        for (int32_t i = 0; i < array->length; ++i) {
            TVObjectBase* object = Property_ObjectOfKind(&array->items[i], OBJECT_KIND_TRACK_KEY);
            // The object kind covers keys of all classes; the dynamic_cast then narrows it to the
            // class of this keyframe.
            if (!object || !dynamic_cast<K*>(object)) {
                Error_Report("Entry %d in array passed to channels property is not an keyframe channel", i);
                return;
            }
        }
        auto* channels = new typename Keyframe<K>::ChannelMap(1);
        for (int32_t i = 0; i < array->length; ++i) {
            // The static cast relies on the dynamic_cast that the same entry passed in the loop
            // above.
            K* key = static_cast<K*>(array->items[i].object);
            // When two entries share a channel, the later one wins: keys a, b, c on channels 0, 1,
            // 0 leave c on channel 0 and b on channel 1.
            if (auto* same = channels->Find(key->channel)) {
                same->value = key;
            } else {
                channels->Insert(key->channel, key);
            }
            // The keyframe is about to refer to this key, and the collector has to be told of a
            // reference stored in an existing object.
            GC_WriteBarrier(keyframe, key);
        }
        // The map is handed over once it is complete. The old one is deleted in this call, so
        // pointers to it must not be kept across a write.
        keyframe->TakeChannels(channels);
    });
}

constexpr PropertyTableEntry kKeyframeProperties[] = {
    {"frame", Property_GetReal<&KeyframeBase::frame>, Property_SetFloat<&KeyframeBase::frame>},
    {"length", Property_GetReal<&KeyframeBase::length>, Property_SetFloat<&KeyframeBase::length>},
    {"stretch", Property_GetReal<&KeyframeBase::stretch>, Property_SetBool<&KeyframeBase::stretch>},
    {"disabled", Property_GetReal<&KeyframeBase::disabled>, Property_SetBool<&KeyframeBase::disabled>},
    {"channels", GetChannels, SetChannels},
};

// Real and colour keys: a new value, or a colour, replaces the curve.
void DropCurve(KeyCurveRef& curve) {
    // All three fields go together: with the index at -1 but the embedded curve left in place, the
    // key would still refer to a curve.
    curve.curveIndex = -1;
    curve.embedded = 0;
    curve.embeddedCurve = nullptr;
}

template <typename K>
void GetCurve(TVObjectBase* self, RValue* value, int32_t index) {
    // The curve is looked up through the key's reference at each read, and a null result is passed
    // on as no object.
    if (Property_NotIndexed(index)) Property_InitObjectOrNone(value, static_cast<K*>(self)->curve.Get());
}

// A curve object becomes the key's curve: embedded when it is in no table, else by its id. Any
// other value keeps the curve the key has, and is an error when the key's index names none; a
// number is not taken as an index.
template <typename K>
void SetCurve(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    K* key = static_cast<K*>(self);
    KeyCurveRef& curve = key->curve;
    if (auto* given = static_cast<CAnimCurve*>(Property_ObjectOfKind(value, OBJECT_KIND_ANIM_CURVE))) {
        // An id of -1 marks a curve that is in no table, so the key has to hold the object itself.
        // A curve with id 7 is stored as index 7 with no embedded pointer, and one with id -1 as
        // the pointer with index -1.
        curve.embedded = given->id == -1 ? 1 : 0;
        curve.embeddedCurve = given->id == -1 ? given : nullptr;
        curve.curveIndex = given->id;
        GC_WriteBarrier(key, given);
        return;
    }
    // The lookup tests the index the key already has, not the value that was passed, so the report
    // depends on the key's state.
    if (!g_AnimCurveManager.GetCurve(curve.curveIndex)) {
        Error_Report("Invalid curve passed to curve property of keyframe channel");
        return;
    }
    // A real key gives up its embedded curve here, so that the one named by its index remains. A
    // colour key passes through unchanged.
    if constexpr (std::is_same_v<K, CRealTrackKey>) {
        curve.embedded = 0;
        curve.embeddedCurve = nullptr;
    }
}

void SetRealValue(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    auto* key = static_cast<CRealTrackKey*>(self);
    key->value = Sequence_ToFloat(Value_ToReal(value));
    // Comes after the new value is stored; an indexed write returned earlier and so keeps both the
    // old value and the curve.
    DropCurve(key->curve);
}

// The packed colour's byte of each of alpha, red, green and blue.
constexpr int kColourShifts[4] = {24, 0, 8, 16};

// Alpha is in the high byte and red in the low one. 0xFF0000FF therefore reads as {1, 1, 0, 0}:
// alpha and red full, green and blue none.
void GetColour(TVObjectBase* self, RValue* value, int32_t index) {
    const uint32_t colour = uint32_t(static_cast<CColorTrackKey*>(self)->colour);
    if (index == PROPERTY_NO_INDEX) {
        RValue* items = Result_NewArray(*value, 4);
        for (int32_t i = 0; i < 4; ++i) Value_InitReal(&items[i], double((colour >> kColourShifts[i]) & 0xFF) / 255.0);
        return;
    }
    // Elements can be read one at a time, but the setter below takes the colour as a whole.
    if (index < 0 || index >= 4) {
        Error_Report("trying to access index %d from an array with 4 elements", index);
        return;
    }
    Value_InitReal(value, double((colour >> kColourShifts[index]) & 0xFF) / 255.0);
}

void SetColour(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    auto* key = static_cast<CColorTrackKey*>(self);
    // An array holds alpha, red, green and blue as fractions of 1, the form the getter returns, so
    // a read array can be changed and written back.
    if (Value_Kind(value) == VALUE_ARRAY) {
        const RefDynamicArrayOfRValue* array = value->array;
        if (!array || !array->items || array->length != 4) {
            Error_Report("Invalid array passed to color property");
            return;
        }
        uint32_t packed = 0;
        for (int32_t i = 0; i < 4; ++i) {
            RValue scaled;
            Value_InitReal(&scaled, Value_ToReal(&array->items[i]) * 255.0);
            // A component of 1.0 becomes 255 and fills its byte. The mask keeps a component from
            // spilling into the bytes of its neighbours.
            packed |= (uint32_t(Value_ToInt32(&scaled)) & 0xFF) << kColourShifts[i];
        }
        // The colour is replaced after all four components are converted, and an array refused
        // above leaves both colour and curve alone.
        key->colour = int32_t(packed);
    } else {
        // A number is taken as already packed in the key's own layout: alpha, blue, green, red
        // from the high byte down. This is not the order that the colour factors of evaluation
        // nodes take.
        key->colour = Value_ToInt32(value);
    }
    DropCurve(key->curve);
}

void GetSequenceKey(TVObjectBase* self, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) {
        // The key keeps a sequence number, not a pointer, so the object is looked up at each read
        // and the answer follows the manager's table.
        Property_InitObjectOrNone(value, g_SequenceManager.GetSequence(static_cast<CSequenceTrackKey*>(self)->sequenceIndex));
    }
}

void SetSequenceKey(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    auto* key = static_cast<CSequenceTrackKey*>(self);
    if (auto* sequence = static_cast<CSequence*>(Property_ObjectOfKind(value, OBJECT_KIND_SEQUENCE))) {
        // A sequence object is reduced to its id and needs no lookup, unlike a plain number.
        key->sequenceIndex = sequence->id;
        return;
    }
    // Another kind of object is no sequence number either.
    const int32_t number = Value_Kind(value) == VALUE_OBJECT ? -1 : Value_ToInt32(value);
    // The number has to name a sequence before it is stored. An object of another kind arrives
    // here as -1, and a failed lookup leaves the key as it was.
    if (!g_SequenceManager.GetSequence(number)) {
        Error_Report("Invalid sequence passed to sequence property of keyframe channel");
        return;
    }
    key->sequenceIndex = number;
}

void SetAlignmentH(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    int32_t& alignment = static_cast<CTextTrackKey*>(self)->alignment;
    // The horizontal alignment is the low byte of the shared field, and the bits above it are
    // kept. Writing 0 into 0x0102 leaves 0x0100, so the vertical part survives.
    alignment = int32_t((uint32_t(alignment) & ~0xFFu) | (uint32_t(Value_ToInt32(value)) & 0xFF));
}

void GetAlignmentV(TVObjectBase* self, RValue* value, int32_t index) {
    // The shift alone is enough for a value written by SetAlignmentV, which clears the bits above
    // the second byte.
    if (Property_NotIndexed(index)) Property_InitInt32(value, static_cast<CTextTrackKey*>(self)->alignment >> 8);
}

void SetAlignmentV(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    int32_t& alignment = static_cast<CTextTrackKey*>(self)->alignment;
    // The vertical alignment goes into the second byte and the horizontal one below it is kept.
    // Vertical 1 with horizontal 2 gives 0x0102, which is 258.
    alignment = int32_t((uint32_t(alignment) & 0xFFu) | ((uint32_t(Value_ToInt32(value)) & 0xFF) << 8));
}

void GetAlignmentH(TVObjectBase* self, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) Property_InitInt32(value, static_cast<CTextTrackKey*>(self)->alignment & 0xFF);
}

void GetEvents(TVObjectBase* self, RValue* value, int32_t index) {
    const auto* key = static_cast<CMessageEventKey*>(self);
    if (index == PROPERTY_NO_INDEX) {
        RValue* items = Result_NewArray(*value, key->eventCount);
        // A slot may hold a null pointer, so a literal stands in for it and Result_InitText is not
        // handed null. The element read below does the same.
        for (int32_t i = 0; i < key->eventCount; ++i) Result_InitText(&items[i], key->events[i] ? key->events[i] : "");
        return;
    }
    // With no events the count is 0 and any index is reported, while the whole read above gives an
    // array of no items.
    if (index < 0 || index >= key->eventCount) {
        Error_Report("Trying to access entry %d in an array with %d elements", index, key->eventCount);
        return;
    }
    Result_InitText(value, key->events[index] ? key->events[index] : "");
}

void SetEvents(TVObjectBase* self, RValue* value, int32_t index) {
    const RefDynamicArrayOfRValue* array = Property_ArrayToWrite(value, index, "events");
    if (!array) return;
    // The entries are checked in a pass of their own because the old events are freed next; a
    // wrong entry found later would leave the key with neither the old list nor a complete new
    // one.
    for (int32_t i = 0; i < array->length; ++i) {
        const RValue& item = array->items[i];
        if (Value_Kind(&item) != VALUE_STRING || !item.str || !item.str->text) {
            Error_Report("Entry %d in array passed to events property is not a string", i);
            return;
        }
    }
    auto* key = static_cast<CMessageEventKey*>(self);
    // The texts go before the array that holds their pointers, as they could not be reached
    // afterwards.
    for (int32_t i = 0; i < key->eventCount; ++i) MemoryManager_Free(key->events[i]);
    MemoryManager_Free(key->events);
    // An empty array is stored as a null pointer with count 0, which the loops over the events
    // pass over without touching it.
    key->events = array->length
                      ? static_cast<char**>(MemoryManager_Alloc(sizeof(char*) * size_t(array->length), __FILE__, __LINE__, true))
                      : nullptr;
    key->eventCount = array->length;
    // The key gets its own copies, since it frees them itself at the next write and must not
    // depend on how long the script's strings live.
    for (int32_t i = 0; i < array->length; ++i) key->events[i] = MemoryManager_StrDup(array->items[i].str->text);
}

// Every key class begins with its channel.
constexpr PropertyTableEntry kChannel = {"channel", Property_GetReal<&CTrackKeyBase::channel>,
                                         Property_SetInt32<&CTrackKeyBase::channel>};

// Puts the channel entry in front and sizes the array to match: no arguments give 1 entry, and the
// five of the text key give 6.
template <typename... Rest>
constexpr std::array<PropertyTableEntry, 1 + sizeof...(Rest)> KeyTable(Rest... rest) {
    return {kChannel, rest...};
}

// Serves kinds that have no table of their own, such as the moment key.
constexpr auto kBaseKey = KeyTable();
constexpr auto kGraphicKey = KeyTable(PropertyTableEntry{"spriteIndex", Property_GetReal<&CGraphicTrackKey::spriteIndex>,
                                                         Property_SetInt32<&CGraphicTrackKey::spriteIndex>});
constexpr auto kAudioKey = KeyTable(
    PropertyTableEntry{"soundIndex", Property_GetReal<&CAudioTrackKey::soundIndex>, Property_SetInt32<&CAudioTrackKey::soundIndex>},
    PropertyTableEntry{"emitterIndex", Property_GetReal<&CAudioTrackKey::emitterIndex>,
                       Property_SetInt32<&CAudioTrackKey::emitterIndex>},
    PropertyTableEntry{"playbackMode", Property_GetReal<&CAudioTrackKey::playbackMode>,
                       Property_SetInt32<&CAudioTrackKey::playbackMode>});
// The value is read generically but has its own setter, because writing it also has to drop the
// curve. The curve accessors are instantiated per key class, as the curve field belongs to each
// class and not to the shared base.
constexpr auto kRealKey = KeyTable(PropertyTableEntry{"value", Property_GetReal<&CRealTrackKey::value>, SetRealValue},
                                   PropertyTableEntry{"curve", GetCurve<CRealTrackKey>, SetCurve<CRealTrackKey>});
// Both spellings use the same accessors and thus the same field.
constexpr auto kColourKey = KeyTable(PropertyTableEntry{"color", GetColour, SetColour}, PropertyTableEntry{"colour", GetColour, SetColour},
                                     PropertyTableEntry{"curve", GetCurve<CColorTrackKey>, SetCurve<CColorTrackKey>});
constexpr auto kBoolKey =
    KeyTable(PropertyTableEntry{"value", Property_GetReal<&CBoolTrackKey::value>, Property_SetBool<&CBoolTrackKey::value>});
constexpr auto kStringKey =
    KeyTable(PropertyTableEntry{"value", Property_GetText<&CStringTrackKey::value>, Property_SetText<&CStringTrackKey::value>});
constexpr auto kSequenceKey = KeyTable(PropertyTableEntry{"sequence", GetSequenceKey, SetSequenceKey});
constexpr auto kSpriteFramesKey = KeyTable(PropertyTableEntry{
    "imageIndex", Property_GetReal<&CSpriteFramesTrackKey::imageIndex>, Property_SetInt32<&CSpriteFramesTrackKey::imageIndex>});
constexpr auto kInstanceKey = KeyTable(PropertyTableEntry{"objectIndex", Property_GetReal<&CInstanceTrackKey::objectIndex>,
                                                          Property_SetInt32<&CInstanceTrackKey::objectIndex>});
constexpr auto kMessageEventKey = KeyTable(PropertyTableEntry{"events", GetEvents, SetEvents});
// alignmentV and alignmentH are two views of one integer field, so their setters must each
// preserve the other's byte.
constexpr auto kTextKey = KeyTable(
    PropertyTableEntry{"text", Property_GetText<&CTextTrackKey::text>, Property_SetText<&CTextTrackKey::text>},
    PropertyTableEntry{"wrap", Property_GetReal<&CTextTrackKey::wrap>, Property_SetBool<&CTextTrackKey::wrap>},
    PropertyTableEntry{"alignmentV", GetAlignmentV, SetAlignmentV}, PropertyTableEntry{"alignmentH", GetAlignmentH, SetAlignmentH},
    PropertyTableEntry{"fontIndex", Property_GetReal<&CTextTrackKey::fontIndex>, Property_SetInt32<&CTextTrackKey::fontIndex>});
constexpr auto kParticleKey = KeyTable(PropertyTableEntry{"particleSystemIndex", Property_GetReal<&CParticleTrackKey::particleSystemIndex>,
                                                          Property_SetInt32<&CParticleTrackKey::particleSystemIndex>});

}  // namespace

void KeyframeStore_ReadKeyframes(IKeyframeStore* store, RValue* value, int32_t index) {
    // The pointers are copied in store order, and an empty store gives an empty list. The store
    // must not be null here, whereas the write function below accepts null and reports it.
    Property_ReadList(value, index, std::vector<KeyframeBase*>(store->keyframes, store->keyframes + store->count));
}

// A keyframe of another key class would be read as the store's own class by playback and
// dispatch: refused like any other wrong entry.
void KeyframeStore_WriteKeyframes(IKeyframeStore* store, const RValue* value, int32_t index, const char* noStore) {
    // Comes before the null check, so an indexed write gets this report even when there is no
    // store.
    if (index != PROPERTY_NO_INDEX) {
        Error_Report("Can't currently set an individual element of the keyframes property");
        return;
    }
    if (!store) {
        // A caller that may pass a null store has to supply the text for this report.
        Error_ReportText(noStore);
        return;
    }
    const RefDynamicArrayOfRValue* array = Property_ArrayToWrite(value, index, "keyframes");
    if (!array) return;
    for (int32_t i = 0; i < array->length; ++i) {
        auto* keyframe = static_cast<KeyframeBase*>(Property_ObjectOfKind(&array->items[i], OBJECT_KIND_KEYFRAME));
        // The kind is compared with the store's own, so a keyframe object is refused when it
        // belongs to a store of another key class. As the whole array is checked first, one
        // refused entry leaves the store unchanged.
        if (!keyframe || keyframe->KeyType() != store->KeyType()) {
            Error_Report("Invalid value found in keyframe array passed to keyframes property");
            return;
        }
    }
    std::vector<KeyframeBase*> keyframes;
    for (int32_t i = 0; i < array->length; ++i) keyframes.push_back(static_cast<KeyframeBase*>(array->items[i].object));
    // The vector ends with this function, so the pointer handed over is good for the duration of
    // the call. An empty array arrives as a count of 0.
    store->SetKeyframes(keyframes.data(), int32_t(keyframes.size()));
}

void KeyframeStore_AddKeyframesMember(IKeyframeStore* store) {
    // Without the service that creates properties there is nothing to add, and the store goes
    // without the "keyframes" member.
    if (!g_ObjectServices.createProperty) return;
    store->AddObject("keyframes", g_ObjectServices.createProperty(store, GetStoreKeyframes, SetStoreKeyframes), 0);
}

std::span<const PropertyTableEntry> Keyframe_ScriptProperties() { return kKeyframeProperties; }

// The tables differ in length, so they are returned as spans over arrays with static storage,
// which remain valid for the caller. A new key class needs a case here, or scripts see just its
// channel.
std::span<const PropertyTableEntry> TrackKey_ScriptProperties(TrackType kind) {
    switch (kind) {
    case TRACK_GRAPHIC: return kGraphicKey;
    case TRACK_AUDIO: return kAudioKey;
    case TRACK_REAL: return kRealKey;
    case TRACK_COLOUR: return kColourKey;
    case TRACK_BOOL: return kBoolKey;
    case TRACK_STRING: return kStringKey;
    case TRACK_SEQUENCE: return kSequenceKey;
    case TRACK_SPRITE_FRAMES: return kSpriteFramesKey;
    case TRACK_INSTANCE: return kInstanceKey;
    case TRACK_MESSAGE_EVENT: return kMessageEventKey;
    case TRACK_TEXT: return kTextKey;
    case TRACK_PARTICLE: return kParticleKey;
    default: return kBaseKey;
    }
}
