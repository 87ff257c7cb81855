#pragma once

#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/KeyframeStore.h"
#include "layers/sequences/SequenceBase.h"
#include "layers/sequences/TrackTags.h"
#include "layers/sequences/TrackType.h"
#include "runtime/containers/HashMap.h"

#include <cstdint>

class TrackEvalNode;

// The base of every track. A track sits in one list (its sequence's top-level tracks or its
// parent's children), may have child tracks, owns the curves embedded in its keys (which also sit
// in the curve table while the track lives) and is found by its id in TrackIdMap.
class CSequenceBaseTrack : public CSequenceBaseClass {
public:
    using TagMap = HashMap<int, TrackTag*>;

    CSequenceBaseTrack();
    ~CSequenceBaseTrack() override;

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void Free(bool keepSmallMap) override;
    void PreFree() override;

    // Makes the track a script object of its track class.
    virtual void InitScriptObject();
    // The track's keyframe-store field, or null for tracks without one.
    virtual IKeyframeStore** GetKeyframeStoreRef() { return nullptr; }
    IKeyframeStore* GetKeyframeStore() {
        IKeyframeStore** ref = GetKeyframeStoreRef();
        return ref ? *ref : nullptr;
    }

    // Appends a curve that belongs to the track.
    void AddOwnCurve(CAnimCurve* curve);
    // Adds a tag, replacing one of the same kind; the track owns it from now on.
    void AddTag(TrackTag* tag);
    TrackTag* FindTag(int32_t kind) const;
    // Evaluates the track's parameter sub-tracks at the head into the node; mask holds the
    // parameters the node may take (those its parent did not set, or claimed).
    void GatherParameters(float head, float length, TrackEvalNode* node, uint32_t mask);
    // False when the track carries a disable tag: playback skips it.
    bool IsEnabled() const { return !FindTag(TRACK_TAG_DISABLE); }
    // False when the track carries an invisible tag: drawing skips it.
    bool IsVisible() const { return !FindTag(TRACK_TAG_INVISIBLE); }

    int32_t id;
    uint32_t type = 0;
    char* name = nullptr;  // owned
    int32_t subType = 0;
    int32_t traits = 0;
    uint8_t creationFlag = 0;
    int32_t ownCurveCount = 0;
    int32_t ownCurveCapacity = 0;
    CAnimCurve** ownCurves = nullptr;
    CSequenceBaseTrack* parent = nullptr;
    CSequenceBaseTrack* firstChild = nullptr;
    CSequenceBaseTrack* lastChild = nullptr;
    TagMap* tags = nullptr;
    CSequenceBaseTrack* next = nullptr;
    CSequenceBaseTrack* previous = nullptr;

protected:
    // The own curves leave the curve table and the global container, and the id leaves
    // TrackIdMap; safe to run more than once.
    void Unregister();
};

// One baked row of a parameter track: (position, value) points; a count of -1 means never baked.
struct ParameterRow {
    int32_t pointCount = -1;
    int32_t capacity = 0;
    CurveSample* points = nullptr;
};

// A track of parameter rows, driven by real or colour keys.
class CSequenceParameterTrack : public CSequenceBaseTrack {
public:
    ~CSequenceParameterTrack() override;

    // The row, made to exist with every row before it (new rows never baked); null for a
    // negative row.
    ParameterRow* Row(int32_t row);
    // Appends a point to the row; the row's capacity doubles when full.
    void AddRowPoint(int32_t row, float position, float value);

    // The parameter at the head: a real track's row, or a colour track's four rows packed with
    // alpha in bits 24-31, blue 16-23, green 8-15 and red 0-7 (the row is then ignored; a double
    // holds every packed colour exactly). False for
    // a disabled track, one without keyframes, or a row without points.
    bool Evaluate(int32_t row, float head, float length, double* out);
    // The row's value at the head, rebaked first when the keyframes changed.
    bool EvaluateRow(int32_t row, float head, float length, float* out);
    // Rebuilds the row's points from the keyframes of the link chain's final store.
    void BakeRow(int32_t row, float length);
    // The area under the row's points from `from` to `to`, as baked (no rebake); 0 for an empty or
    // backward span.
    bool IntegrateRow(int32_t row, float from, float to, float* out);
    bool KeyframeStoreChangedSince(int32_t stamp);
    int32_t GetKeyframeStoreChangeStamp();

    int32_t interpolation = 0;
    int32_t rowCount = 0;
    ParameterRow* rows = nullptr;
    // The change-counter value at the last look at the keyframes, taken at most once per value.
    int32_t rowCheckGeneration = 0;

private:
    // Bakes the row from keyframes of key class K.
    template <typename K>
    void BakeKeys(CKeyFrameStore<K>* store, int32_t row, float length);
    // Whether the rows must be rebuilt before the row is read.
    bool RowsStale(int32_t row);
};

// A track kind with a keyframe store of key class K.
template <typename Base, typename K>
class CSequenceStoreTrack final : public Base {
public:
    CSequenceStoreTrack();
    IKeyframeStore** GetKeyframeStoreRef() override { return &store; }
    CKeyFrameStore<K>* Store() const { return static_cast<CKeyFrameStore<K>*>(store); }

    IKeyframeStore* store;
};

using CSequenceGraphicTrack = CSequenceStoreTrack<CSequenceBaseTrack, CGraphicTrackKey>;
using CSequenceAudioTrack = CSequenceStoreTrack<CSequenceBaseTrack, CAudioTrackKey>;
using CSequenceRealTrack = CSequenceStoreTrack<CSequenceParameterTrack, CRealTrackKey>;
using CSequenceColorTrack = CSequenceStoreTrack<CSequenceParameterTrack, CColorTrackKey>;
using CSequenceBoolTrack = CSequenceStoreTrack<CSequenceBaseTrack, CBoolTrackKey>;
using CSequenceStringTrack = CSequenceStoreTrack<CSequenceBaseTrack, CStringTrackKey>;
using CSequenceSequenceTrack = CSequenceStoreTrack<CSequenceBaseTrack, CSequenceTrackKey>;
using CSequenceSpriteFramesTrack = CSequenceStoreTrack<CSequenceBaseTrack, CSpriteFramesTrackKey>;
using CSequenceInstanceTrack = CSequenceStoreTrack<CSequenceBaseTrack, CInstanceTrackKey>;
using CSequenceTextTrack = CSequenceStoreTrack<CSequenceBaseTrack, CTextTrackKey>;
using CSequenceParticleTrack = CSequenceStoreTrack<CSequenceBaseTrack, CParticleTrackKey>;

// A track without keyframes: only children.
template <TrackType kType>
class CSequenceChildTrack final : public CSequenceBaseTrack {
public:
    CSequenceChildTrack() {
        type = kType;
        InitScriptObject();
    }
};

using CSequenceClipMask_MaskTrack = CSequenceChildTrack<TRACK_CLIP_MASK_MASK>;
using CSequenceClipMask_SubjectTrack = CSequenceChildTrack<TRACK_CLIP_MASK_SUBJECT>;
using CSequenceGroupTrack = CSequenceChildTrack<TRACK_GROUP>;

// A clip mask: its mask track and its subject track.
class CSequenceClipMaskTrack final : public CSequenceBaseTrack {
public:
    CSequenceClipMaskTrack();
    bool Mark(uint32_t* bitmap, int32_t bits) override;

    CSequenceBaseTrack* mask = nullptr;
    CSequenceBaseTrack* subject = nullptr;
};

// A new track of that type; null for a type that no track has (12, 15, 16 and unknown ones).
CSequenceBaseTrack* Track_Create(uint32_t type);

// The frame the sprite-frames track shows at the position, between the frames of the keyframe
// there and the next; -1 when no keyframe holds the position.
float SpriteFramesTrack_EvaluateFrame(CSequenceSpriteFramesTrack* track, float position);
// The keyframe count of the link chain's final store; 0 without one.
int32_t Track_GetKeyframeCount(CSequenceBaseTrack* track);
// Sets the track's subType from its name, compared without regard to case; 0 without a name.
void Track_NameToSubType(CSequenceBaseTrack* track);
// The parameter of the link chain's final track (Evaluate of a parameter track); false for a
// track that is not one.
bool Track_Evaluate(CSequenceBaseTrack* track, int32_t row, float head, float length, double* out);

// The live track with that id, or null.
CSequenceBaseTrack* Track_FindById(int32_t id);

// A link chain that meets a track a second time, or runs longer than this, is no link at all.
inline constexpr int32_t TRACK_MAX_LINKS = 64;

// The track this one links to, or null when it has no link tag, the target does not exist, or
// the chain from it loops or runs too long.
CSequenceBaseTrack* Track_GetLinkedTrack(CSequenceBaseTrack* track);
// The chain's final target; the track itself when it is not linked (or its chain is no link).
CSequenceBaseTrack* Track_GetLinkChainEnd(CSequenceBaseTrack* track);
// The keyframe store of the chain's final target; the track's own store when it is not linked.
IKeyframeStore* Track_GetKeyframeStore(CSequenceBaseTrack* track);

// Inserts the track at the front of a list of owner's (a sequence's tracks or a track's
// children), with the write barrier from owner.
void TrackList_PushFront(TVObjectBase* owner, CSequenceBaseTrack*& first, CSequenceBaseTrack*& last,
                         CSequenceBaseTrack* track);

extern template class CSequenceStoreTrack<CSequenceBaseTrack, CGraphicTrackKey>;
extern template class CSequenceStoreTrack<CSequenceBaseTrack, CAudioTrackKey>;
extern template class CSequenceStoreTrack<CSequenceParameterTrack, CRealTrackKey>;
extern template class CSequenceStoreTrack<CSequenceParameterTrack, CColorTrackKey>;
extern template class CSequenceStoreTrack<CSequenceBaseTrack, CBoolTrackKey>;
extern template class CSequenceStoreTrack<CSequenceBaseTrack, CStringTrackKey>;
extern template class CSequenceStoreTrack<CSequenceBaseTrack, CSequenceTrackKey>;
extern template class CSequenceStoreTrack<CSequenceBaseTrack, CSpriteFramesTrackKey>;
extern template class CSequenceStoreTrack<CSequenceBaseTrack, CInstanceTrackKey>;
extern template class CSequenceStoreTrack<CSequenceBaseTrack, CTextTrackKey>;
extern template class CSequenceStoreTrack<CSequenceBaseTrack, CParticleTrackKey>;
