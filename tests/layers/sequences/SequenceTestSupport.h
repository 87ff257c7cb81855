/*
 * Gives tests of sequences a world in which the garbage collector's marking can be checked, with
 * helpers that build curves and reach properties as scripts do. The fixture installs a walk of the
 * references that sequence objects keep in native fields, and the collector tests compare their
 * marking against it. That walk goes one step from an object to its direct targets and hands
 * keyframes to a template that tries the key classes in turn. Curves are made in the global curve
 * table, so the fixture empties that table after each test. Objects a test makes stay alive only
 * while something reachable holds them, which is what the holder helpers are for.
 */
#pragma once

#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/Track.h"
#include "layers/sequences/TrackEvalNode.h"
#include "runtime/CollectorTestSupport.h"
#include "runtime/code/VariableNames.h"
#include "runtime/objects/PropertyObject.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace sequences {

// Calls visit with each key of the keyframe, whatever its key class.
template <typename Visit>
void ForEachKey(KeyframeBase* keyframe, Visit&& visit) {
    // The typed pointer is null when the keyframe is of another key class, so of the calls below
    // only the one for its own class visits keys.
    auto each = [&](auto* typed) {
        if (!typed) return;
        typed->channels->ForEach([&](auto& element) { visit(static_cast<CTrackKeyBase*>(element.value)); });
    };
    each(Keyframe_As<CGraphicTrackKey>(keyframe));
    each(Keyframe_As<CAudioTrackKey>(keyframe));
    each(Keyframe_As<CRealTrackKey>(keyframe));
    each(Keyframe_As<CColorTrackKey>(keyframe));
    each(Keyframe_As<CBoolTrackKey>(keyframe));
    each(Keyframe_As<CStringTrackKey>(keyframe));
    each(Keyframe_As<CSequenceTrackKey>(keyframe));
    each(Keyframe_As<CSpriteFramesTrackKey>(keyframe));
    each(Keyframe_As<CInstanceTrackKey>(keyframe));
    each(Keyframe_As<CMessageEventKey>(keyframe));
    each(Keyframe_As<CMomentEventKey>(keyframe));
    each(Keyframe_As<CTextTrackKey>(keyframe));
    each(Keyframe_As<CParticleTrackKey>(keyframe));
}

// What each sequence object holds in its native fields, as the marking of its kind follows it:
// the collector tests' own walk of what the roots reach.
inline void SequenceReferences(TVObjectBase* object, std::vector<TVObjectBase*>& out) {
    // Native fields may be null, so every case can pass its fields on unchecked.
    auto add = [&out](TVObjectBase* target) {
        if (target) out.push_back(target);
    };
    switch (object->objectKind) {
    case OBJECT_KIND_SEQUENCE: {
        auto* sequence = static_cast<CSequence*>(object);
        add(sequence->messageEvents);
        add(sequence->moments);
        // The first track is enough: each track adds its next sibling and its first child, which
        // leads to the rest of the tree.
        add(sequence->firstTrack);
        break;
    }
    case OBJECT_KIND_SEQUENCE_TRACK: {
        auto* track = static_cast<CSequenceBaseTrack*>(object);
        for (int32_t i = 0; i < track->ownCurveCount; ++i) add(track->ownCurves[i]);
        add(track->parent);
        add(track->firstChild);
        add(track->next);
        CSequenceBaseTrack* linked = Track_GetLinkedTrack(track);
        add(linked);
        // A linked track takes its keyframes from the track it links to, so the store is looked up
        // through the link; an unlinked one gives its own.
        add(linked ? Track_GetKeyframeStore(track) : track->GetKeyframeStore());
        // The mask and subject of a clip mask are followed only when the track is not linked; a
        // linked one reaches them through the track added above.
        if (track->type == TRACK_CLIP_MASK && !linked) {
            add(static_cast<CSequenceClipMaskTrack*>(track)->mask);
            add(static_cast<CSequenceClipMaskTrack*>(track)->subject);
        }
        break;
    }
    case OBJECT_KIND_ANIM_CURVE: {
        auto* curve = static_cast<CAnimCurve*>(object);
        for (int32_t i = 0; i < curve->channelCount; ++i) add(curve->channels[i]);
        break;
    }
    case OBJECT_KIND_ANIM_CURVE_CHANNEL: {
        auto* channel = static_cast<CAnimCurveChannel*>(object);
        for (int32_t i = 0; i < channel->pointCount; ++i) add(channel->points[i]);
        break;
    }
    case OBJECT_KIND_KEYFRAME_STORE: {
        auto* store = static_cast<IKeyframeStore*>(object);
        for (int32_t i = 0; i < store->count; ++i) add(store->keyframes[i]);
        break;
    }
    case OBJECT_KIND_KEYFRAME:
        ForEachKey(static_cast<KeyframeBase*>(object), [&](CTrackKeyBase* key) { add(key); });
        break;
    case OBJECT_KIND_TRACK_KEY: {
        // Of the key classes only real and colour keys refer to curves; for any other key the
        // pointer stays null and nothing is added.
        const KeyCurveRef* curve = nullptr;
        if (auto* real = dynamic_cast<CRealTrackKey*>(object)) curve = &real->curve;
        if (auto* colour = dynamic_cast<CColorTrackKey*>(object)) curve = &colour->curve;
        if (curve) {
            // A key can name a curve in the table by index and also carry an embedded one, so both
            // are offered and a null one is dropped.
            add(g_AnimCurveManager.GetCurve(curve->curveIndex));
            add(curve->embeddedCurve);
        }
        break;
    }
    default:
        break;
    }
}

// The collector's world with the curve table and the track ids of the sequence objects.
class SequenceTest : public CollectorTest {
protected:
    void SetUp() override {
        CollectorTest::SetUp();
        // Set after the base set-up and cleared last in TearDown, so the walk is still in place
        // while the base class tears its world down.
        s_nativeReferences = SequenceReferences;
    }
    void TearDown() override {
        CollectorTest::TearDown();
        // The curve table is global: curves left in it would be seen by the next test.
        g_AnimCurveManager.FreeAll();
        s_nativeReferences = nullptr;
    }

    // A struct held by the global container: what it holds lives as a script value keeps it.
    static TVObjectBase* NewHolder() {
        TVObjectBase* holder = NewStruct();
        GC_AddToGlobalContainer(holder);
        return holder;
    }
    static void Hold(TVObjectBase* holder, const char* name, TVObjectBase* object) { holder->AddObject(name, object, 0); }
    // Overwrites the member with the number 0, which ends the holder's reference; the object then
    // lives only if something else reaches it.
    static void Drop(TVObjectBase* holder, const char* name) { holder->AddReal(name, 0, 0); }

    static CCurvePoint* NewPoint(float x, float y) {
        auto* point = new CCurvePoint();
        point->posx = x;
        point->value = y;
        return point;
    }

    // A channel of these points, as the loader fills one.
    static CAnimCurveChannel* NewChannel(int32_t type, int32_t iterations, std::initializer_list<std::pair<float, float>> points) {
        auto* channel = new CAnimCurveChannel();
        channel->type = type;
        channel->iterations = iterations;
        // One slot more than the points, so an empty list still asks for a block of nonzero size.
        channel->points = static_cast<CCurvePoint**>(
            MemoryManager_Alloc(sizeof(CCurvePoint*) * (points.size() + 1), __FILE__, __LINE__, true));
        for (const auto& [x, y] : points) {
            channel->points[channel->pointCount++] = NewPoint(x, y);
            // The count has already grown, so the point just stored is at pointCount - 1. The
            // barrier comes after the store and tells the collector of the channel's new
            // reference.
            GC_WriteBarrier(channel, channel->points[channel->pointCount - 1]);
        }
        return channel;
    }

    // A curve in the curve table with the given channels.
    static CAnimCurve* NewCurve(const char* name, std::initializer_list<CAnimCurveChannel*> channels) {
        CAnimCurve* curve = g_AnimCurveManager.CreateCurve();
        curve->name = MemoryManager_StrDup(name);
        curve->channels = static_cast<CAnimCurveChannel**>(
            MemoryManager_Alloc(sizeof(CAnimCurveChannel*) * (channels.size() + 1), __FILE__, __LINE__, true));
        // The channels were made before the curve and are reachable from it only once stored here,
        // each followed by its write barrier.
        for (CAnimCurveChannel* channel : channels) {
            curve->channels[curve->channelCount++] = channel;
            GC_WriteBarrier(curve, channel);
        }
        return curve;
    }

    // A property read or write through the object's class, as a script's access makes it.
    static RValue ReadMember(TVObjectBase* object, const char* name, int32_t index = PROPERTY_NO_INDEX) {
        // The property's cell is found on the prototype by the variable id of the name. The result
        // is not checked for null, so the name must be a property of the object's class.
        RValue* cell = object->prototype->FindMember(Variable_Find(name));
        RValue result;
        // The result is put in a defined unset state before the property read fills it.
        Value_InitUnset(&result);
        Property_Get(cell->object, object, &result, index);
        return result;
    }
    static void WriteMember(TVObjectBase* object, const char* name, const RValue& value, int32_t index = PROPERTY_NO_INDEX) {
        RValue* cell = object->prototype->FindMember(Variable_Find(name));
        Property_Set(cell->object, object, &value, index);
    }
};

}  // namespace sequences
