/*
 * Sets up the script side of each kind of keyframe key, frees the texts that some keys own and
 * tells the garbage collector which curves and sequences keys refer to. Each key constructor goes
 * through InitKeyClass, which picks the property table by the class's kTrackType. Curves and
 * sequences named by index are looked up in their managers when they are needed, so a key holds no
 * pointer to them.
 */
#include "layers/sequences/TrackKeys.h"
#include "layers/sequences/ScriptClasses.h"

#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceManager.h"
#include "runtime/memory/MemoryManager.h"

namespace {

// One shared prototype per key class.
template <typename K>
TVObjectBase* s_prototype = nullptr;

// K must be the concrete key class, because it selects both the prototype slot and the property
// table; passing a base would make several classes share them.
template <typename K>
void InitKeyClass(K* key, const char* name, const char* prototypeName) {
    const std::span<const PropertyTableEntry> properties = TrackKey_ScriptProperties(K::kTrackType);
    key->InitWithPrototype(&s_prototype<K>, name, prototypeName, properties.data(), int32_t(properties.size()));
}

}  // namespace

CTrackKeyBase::CTrackKeyBase() { objectKind = OBJECT_KIND_TRACK_KEY; }

CAnimCurve* KeyCurveRef::Get() const {
    // Both the flag and the pointer are needed: a set flag without an embedded curve falls back to
    // the index, and the result may be null.
    if (embedded && embeddedCurve) return embeddedCurve;
    return g_AnimCurveManager.GetCurve(curveIndex);
}

void KeyCurveRef::QueueMarks() const {
    // Both curves are queued whatever the flag says, so the one not in use at the moment survives
    // as well and the flag can be switched later.
    if (CAnimCurve* indexed = g_AnimCurveManager.GetCurve(curveIndex)) TVObjectBase::QueueMark(indexed, false);
    if (embeddedCurve) TVObjectBase::QueueMark(embeddedCurve, false);
}

CGraphicTrackKey::CGraphicTrackKey() {
    InitKeyClass(this, "SequenceGraphicKeyframeData", "SequenceGraphicKeyframeDataPrototype");
}

CAudioTrackKey::CAudioTrackKey() { InitKeyClass(this, "SequenceAudioKeyframeData", "SequenceAudioKeyframeDataPrototype"); }

CRealTrackKey::CRealTrackKey() { InitKeyClass(this, "SequenceRealKeyframeData", "SequenceRealKeyframeDataPrototype"); }

bool CRealTrackKey::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    curve.QueueMarks();
    return true;
}

CColorTrackKey::CColorTrackKey() {
    InitKeyClass(this, "SequenceColourKeyframeData", "SequenceColourKeyframeDataPrototype");
}

bool CColorTrackKey::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    curve.QueueMarks();
    return true;
}

CBoolTrackKey::CBoolTrackKey() { InitKeyClass(this, "SequenceBoolKeyframeData", "SequenceBoolKeyframeDataPrototype"); }

CStringTrackKey::CStringTrackKey() {
    InitKeyClass(this, "SequenceStringKeyframeData", "SequenceStringKeyframeDataPrototype");
}

CStringTrackKey::~CStringTrackKey() { MemoryManager_Free(value); }

CSequenceTrackKey::CSequenceTrackKey() {
    InitKeyClass(this, "SequenceSequenceKeyframeData", "SequenceSequenceKeyframeDataPrototype");
}

bool CSequenceTrackKey::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    // An index that has no sequence queues nothing and does not make the mark fail.
    if (CSequence* sequence = g_SequenceManager.GetSequence(sequenceIndex)) QueueMark(sequence, false);
    return true;
}

CSpriteFramesTrackKey::CSpriteFramesTrackKey() {
    InitKeyClass(this, "SequenceSpriteFramesKeyframeData", "SequenceSpriteFramesKeyframeDataPrototype");
}

CInstanceTrackKey::CInstanceTrackKey() {
    InitKeyClass(this, "SequenceInstanceKeyframeData", "SequenceInstanceKeyframeDataPrototype");
}

CMessageEventKey::CMessageEventKey() {
    InitKeyClass(this, "SequenceMessageEventKeyframeData", "SequenceMessageEventKeyframeDataPrototype");
}

CMessageEventKey::~CMessageEventKey() {
    // The texts go first, since the array is the only way to reach them. eventCount must therefore
    // match the number of entries in events.
    for (int32_t i = 0; i < eventCount; ++i) MemoryManager_Free(events[i]);
    MemoryManager_Free(events);
}

CMomentEventKey::CMomentEventKey() {
    InitKeyClass(this, "SequenceKeyframeData", "SequenceKeyframeDataPrototype");
    // Holds the method that the moment runs once the game's functions are bound.
    AddReal("event", -1.0, 0);
}

CMomentEventKey::~CMomentEventKey() { MemoryManager_Free(eventFunctionName); }

CTextTrackKey::CTextTrackKey() { InitKeyClass(this, "SequenceTextKeyframeData", "SequenceTextKeyframeDataPrototype"); }

CTextTrackKey::~CTextTrackKey() { MemoryManager_Free(text); }

CParticleTrackKey::CParticleTrackKey() {
    InitKeyClass(this, "SequenceParticleKeyframeData", "SequenceParticleKeyframeDataPrototype");
}
