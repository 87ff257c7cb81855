// The sequence and animation-curve builtins of the resource module, called directly on sequences,
// tracks and curves built in the test.
#include "ScriptPropertyAccess.h"
#include "SequenceTestSupport.h"

#include "core/builtins/ResourceBuiltins.h"
#include "core/datafile/GameData.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"
#include "functions/BuiltinCalls.h"
#include "layers/sequences/KeyframeKeys.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/SequencePathStack.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/values/Conversions.h"

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

// Calls the builtins as plain functions: Call finds a record by name in the three family tables
// and runs it on result_, the one slot that Real, Numbers and Object then read from. The static
// helpers build tracks and keyframes directly in memory, so the query builtins are checked against
// data that no other builtin made. A test must finish with one answer before it makes the next
// call, and a map handle that a keyframe query answers has to be destroyed by the test itself.
class SequenceBuiltins : public sequences::SequenceTest {
protected:
    void SetUp() override {
        // The base comes first so that its world exists before the slot is used. Making the slot
        // unset lets TearDown free it even in a test that makes no call.
        SequenceTest::SetUp();
        Value_InitUnset(&result_);
    }
    void TearDown() override {
        // The last answer may still hold a string, an array or an object, so it is let go while
        // the base's world is still up.
        Value_Free(&result_);
        // The tables let their objects go before the collector's world frees everything.
        g_AnimCurveManager.FreeAll();
        SequenceTest::TearDown();
    }

    // The answer stays valid until the next call; the arguments are freed after it.
    const RValue& Call(const char* name, std::vector<RValue> args) {
        // A linear search over the three tables in turn; the first record with the name is run and
        // the search ends there.
        for (std::span<const BuiltinFunctionRecord> family :
             {Resource_SequenceBuiltins, Resource_AnimCurveBuiltins, Resource_SequenceConstructionBuiltins}) {
            for (const BuiltinFunctionRecord& record : family) {
                // Wrapping the record's name in a string makes this a comparison of the text and
                // not of two pointers.
                if (std::string(record.name) != name) continue;
                // The self and other instances are null. No count is checked on the way, so the
                // builtin's own check sees exactly args.size(), which is what the wrong-count test
                // relies on.
                record.function(result_, nullptr, nullptr, int(args.size()), args.data());
                // The arguments belong to this call from here on: a caller passes a built string
                // value in and must not free it again.
                for (RValue& arg : args) Value_Free(&arg);
                return result_;
            }
        }
        // A misspelt name fails the test but does not stop it; the reference returned is still
        // valid and holds whatever the slot held before.
        ADD_FAILURE() << name << " is not in the families";
        return result_;
    }
    // The kind check is strict, so a builtin that answers yes or no, such as sequence_exists, must
    // answer a real 1 or 0 to pass through here. A failed check does not stop the test.
    double Real(const char* name, std::vector<RValue> args) {
        const RValue& answer = Call(name, std::move(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << name;
        return answer.real;
    }
    // Copies the numbers out into a vector, so unlike Call's reference the list outlives the next
    // call.
    std::vector<double> Numbers(const char* name, std::vector<RValue> args) {
        return ArrayReals(Call(name, std::move(args)), name);
    }
    // The object the call answered, or null.
    TVObjectBase* Object(const char* name, std::vector<RValue> args) {
        // A refusal answers the real -1, which is not an object, so it comes back as null and a
        // test can assert on the pointer.
        const RValue& answer = Call(name, std::move(args));
        return Value_Kind(&answer) == VALUE_OBJECT ? answer.object : nullptr;
    }

    // Appends a track to the sequence's top-level list, or to the parent's children.
    static CSequenceBaseTrack* AddTrack(CSequence* sequence, uint32_t type, CSequenceBaseTrack* parent = nullptr) {
        // The new track goes to the front of its list, so the track added last is the first in
        // chain order. Adding group and then graphic lists graphic, group.
        CSequenceBaseTrack* track = Track_Create(type);
        if (parent) {
            // The back link is set by hand; the push is handed the list's owner, its two ends and
            // the track.
            track->parent = parent;
            TrackList_PushFront(parent, parent->firstChild, parent->lastChild, track);
        } else {
            // A top-level track's list is owned by the sequence itself, and its parent link stays
            // as Track_Create left it.
            TrackList_PushFront(sequence, sequence->firstTrack, sequence->lastTrack, track);
        }
        return track;
    }
    // A keyframe at the frame holding the keys (none for an empty channel map).
    template <typename K>
    static void AddKeyframe(CSequenceBaseTrack* track, float frame, std::initializer_list<K*> keys) {
        // Keys take channels 0, 1, 2 and so on in the order given. The number is written both in
        // the key and as the map's key, and the two must agree.
        auto* map = new typename CKeyFrameStore<K>::ChannelMap(1);
        int32_t channel = 0;
        for (K* key : keys) {
            key->channel = channel;
            map->Insert(channel++, key);
        }
        // The fixed arguments are a length of 2, stretched and not disabled, which the keyframe
        // map test reads back as 2, 1 and 0. The cast is unchecked: K must be the key type of this
        // track, and a track without a keyframe store, such as a group, must not be passed.
        static_cast<CKeyFrameStore<K>*>(track->GetKeyframeStore())->AddKeyframe(frame, 2, true, false, map);
    }
    // A key that sets only the object index; AddKeyframe gives it its channel later.
    static CInstanceTrackKey* InstanceKey(int32_t object) {
        auto* key = new CInstanceTrackKey();
        key->objectIndex = object;
        return key;
    }

    // The entries of the map the handle names, by key.
    static const RValue* Entry(int32_t handle, const char* key) {
        // The map is searched by value, so the name is wrapped in a string value for the lookup
        // and freed straight after. The handle must name a live map, as it is not checked. The
        // pointer returned looks into the map and is dead once the map is destroyed; null means
        // there is no such entry.
        RValue text = StringValue(key);
        const DS_MapEntry* entry = DS_GetMap(handle)->Find(&text);
        Value_Free(&text);
        return entry ? &entry->value : nullptr;
    }

    static RValue Num(double real) { return RealValue(real); }

    // Shared by all calls of a test and overwritten by the next one. That is why the string checks
    // read the text inside the same expression as the call.
    RValue result_;
};

// One row of the wrong-count table. The text leaves out the "ERROR!!! :: " prefix and the line
// break, which ExpectCountTexts adds.
struct CountCase {
    const char* builtin;
    int argc;
    const char* text;  // null: no report
};

// Each wrong count is reported with the builtin's own text, and nothing else is reported.
void ExpectCountTexts(std::span<const CountCase> cases, const std::function<void(const char*, int)>& call) {
    // Each row gets its own capture, so a line reported by one row cannot be counted for the next.
    // The trace names the row when a check inside it fails.
    for (const CountCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.builtin << " with " << c.argc);
        ReportCapture reports;
        call(c.builtin, c.argc);
        if (!c.text) {
            // A row without a text still makes the call: the builtin must accept the odd count in
            // silence.
            EXPECT_TRUE(reports.Lines().empty());
            continue;
        }
        // Asserted rather than expected, because the next line reads the first element. A failure
        // leaves this helper, so the remaining rows are not run.
        ASSERT_EQ(reports.Lines().size(), 1u);
        EXPECT_EQ(reports.Lines()[0], std::string("ERROR!!! :: ") + c.text + "\n");
    }
}

// Runs the table with dummy numbers and checks both the report and the answer. Some texts spell
// the builtin differently from its registered name, as in sequencetrack_new() for
// sequence_track_new, so they can't be derived from the name.
TEST_F(SequenceBuiltins, WrongCountsReportTheirTextsAndKeepTheDefaultResult) {
    const CountCase cases[] = {
        {"sequence_get_length", 0, "sequence_get_length() - wrong number of arguments"},
        {"sequence_get_fps", 2, "sequence_get_fps() - wrong number of arguments"},
        {"sequence_get_loopmode", 0, "sequence_get_loopmode() - wrong number of arguments"},
        {"sequence_get_name", 2, "sequence_get_name() - wrong number of arguments"},
        {"sequence_length", 1, "sequence_length() - wrong number of arguments"},
        {"sequence_fps", 3, "sequence_fps() - wrong number of arguments"},
        {"sequence_loopmode", 1, "sequence_loopmode() - wrong number of arguments"},
        {"sequence_name", 0, "sequence_name() - wrong number of arguments"},
        {"sequence_get_tracks", 2, "sequence_get_tracks() - wrong number of arguments"},
        {"sequence_get_objects", 0, "sequence_get_objects() - wrong number of arguments"},
        {"sequence_track_get_name", 2, "sequence_track_get_name() - wrong number of arguments"},
        {"sequence_track_get_type", 0, "sequence_track_get_type() - wrong number of arguments"},
        {"sequence_track_get_numkeyframes", 2, "sequence_track_get_numkeyframes() - wrong number of arguments"},
        {"sequence_track_get_tracks", 2, nullptr},
        {"sequence_track_get_animcurves", 0, "sequence_track_get_animcurves() - wrong number of arguments"},
        {"sequence_track_get_keyframe", 1, "sequence_track_get_keyframe() - wrong number of arguments"},
        {"sequence_destroy", 0, "sequence_destroy() - requires a sequence ID or object"},
        {"sequence_exists", 0, "sequence_exists() - requires a sequence ID or struct"},
        {"sequence_get", 0, "sequence_get() - requires a sequence ID"},
        {"sequence_track_new", 0, "sequencetrack_new() - requires a type parameter"},
        {"sequence_keyframe_new", 0, "sequencekeyframe_new() - requires a type parameter"},
        {"sequence_keyframedata_new", 0, "sequencekeyframedata_new() - requires a type parameter"},
        {"sequence_instance_override_object", 2, "sequence_instance_override_object() - wrong number of arguments"},
        {"animcurve_destroy", 0, "animcurve_destroy() - requires a curve ID or object"},
        {"animcurve_exists", 2, "animcurve_exists() - requires an animcurve ID or struct"},
        {"animcurve_get", 0, "animcurve_get() - requires a curve ID"},
        {"animcurve_get_channel", 1, "animcurve_get_channel() - wrong number of arguments"},
        {"animcurve_get_channel_index", 3, "animcurve_get_channel_index() - wrong number of arguments"},
        {"animcurve_channel_evaluate", 1, "animcurvechannel_evaluate() - wrong number of arguments"},
    };
    ExpectCountTexts(cases, [&](const char* builtin, int argc) {
        // Numbers that name no sequence, track or curve: only the count is at fault.
        std::vector<RValue> args;
        // With argc 2 the builtin receives {7777, 7777}; with argc 0 it receives an empty list.
        for (int i = 0; i < argc; ++i) args.push_back(Num(7777));
        const RValue& answer = Call(builtin, std::move(args));
        // These three start from 0 where the others start from -1. For sequence_track_get_tracks
        // the extra argument is not reported, and the 0 is also its answer for a track that does
        // not exist.
        const bool zeroDefault = std::string(builtin) == "sequence_track_get_numkeyframes" ||
                                 std::string(builtin) == "sequence_track_get_tracks" ||
                                 std::string(builtin) == "animcurve_channel_evaluate";
        EXPECT_EQ(Value_ToReal(&answer), zeroDefault ? 0 : -1);
    });
}

// Each setter and getter takes the sequence as a struct, a name or a number; the calls mix the
// three forms and all must reach the same sequence.
TEST_F(SequenceBuiltins, SettingsAreReadAndChangedThroughAStructANameOrAnId) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    // The setters answer -1 even when they succeed, so the change itself is checked on the field.
    ASSERT_EQ(Real("sequence_name", {ObjectValue(sequence), StringValue("seq_walk")}), -1);
    EXPECT_STREQ(sequence->name, "seq_walk");
    EXPECT_STREQ(Value_GetArgString(&Call("sequence_get_name", {StringValue("seq_walk")}), 0), "seq_walk");
    // The id after the only sequence made here names nothing.
    EXPECT_EQ(Real("sequence_get_name", {Num(sequence->id + 1)}), -1) << "a number that names no sequence";
    EXPECT_EQ(Real("sequence_get_name", {StringValue("seq_other")}), -1);

    // The fraction is cut off and not rounded: 48.9 is stored as 48, not 49.
    Call("sequence_length", {Num(sequence->id), Num(48.9)});
    // The speed keeps its fraction, so 12.5 must come back as 12.5.
    Call("sequence_fps", {StringValue("seq_walk"), Num(12.5)});
    Call("sequence_loopmode", {ObjectValue(sequence), Num(SEQUENCE_PING_PONG)});
    EXPECT_EQ(Real("sequence_get_length", {Num(sequence->id)}), 48) << "the length is an int32";
    EXPECT_EQ(Real("sequence_get_fps", {Num(sequence->id)}), 12.5);
    EXPECT_EQ(Real("sequence_get_loopmode", {Num(sequence->id)}), SEQUENCE_PING_PONG);

    // Below 0 the length and the speed become 0.
    Call("sequence_length", {Num(sequence->id), Num(-5)});
    Call("sequence_fps", {Num(sequence->id), Num(-5)});
    // Read from the fields, so the clamp is shown to happen when the value is stored and not when
    // a getter reads it.
    EXPECT_EQ(sequence->length, 0);
    EXPECT_EQ(sequence->playbackSpeed, 0);
    // A missing sequence changes nothing and still answers -1.
    EXPECT_EQ(Real("sequence_fps", {Num(sequence->id + 1), Num(3)}), -1);
    // The write to the missing sequence must not have created one: the read still finds nothing.
    EXPECT_EQ(Real("sequence_get_fps", {Num(sequence->id + 1)}), -1);
}

// Builds two top-level tracks and one child, then checks that lists follow the chain and that each
// level lists only its own tracks.
TEST_F(SequenceBuiltins, TracksAreListedInChainOrderWithTheirCurvesAndKeyframeCounts) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    CSequenceBaseTrack* group = AddTrack(sequence, TRACK_GROUP);
    CSequenceBaseTrack* graphic = AddTrack(sequence, TRACK_GRAPHIC);
    // The child hangs under the group, so it must show up in the group's list and stay out of the
    // sequence's.
    CSequenceBaseTrack* child = AddTrack(sequence, TRACK_BOOL, group);
    graphic->name = MemoryManager_StrDup("body");
    // Three curves, so that a list in the wrong order or cut short is noticed.
    for (int i = 0; i < 3; ++i) graphic->AddOwnCurve(g_AnimCurveManager.CreateCurve());
    AddKeyframe<CGraphicTrackKey>(graphic, 0, {new CGraphicTrackKey()});
    AddKeyframe<CGraphicTrackKey>(graphic, 4, {new CGraphicTrackKey()});

    // The graphic track was added last and pushed to the front, so it comes before the group.
    EXPECT_EQ(Numbers("sequence_get_tracks", {ObjectValue(sequence)}), (std::vector<double>{double(graphic->id), double(group->id)}));
    EXPECT_EQ(Numbers("sequence_track_get_tracks", {Num(group->id)}), std::vector<double>{double(child->id)});
    EXPECT_EQ(Numbers("sequence_track_get_animcurves", {ObjectValue(graphic)}),
              (std::vector<double>{double(graphic->ownCurves[0]->id), double(graphic->ownCurves[1]->id),
                                   double(graphic->ownCurves[2]->id)}));
    EXPECT_STREQ(Value_GetArgString(&Call("sequence_track_get_name", {Num(graphic->id)}), 0), "body");
    EXPECT_STREQ(Value_GetArgString(&Call("sequence_track_get_name", {Num(group->id)}), 0), "");
    EXPECT_EQ(Real("sequence_track_get_type", {ObjectValue(child)}), TRACK_BOOL);
    EXPECT_EQ(Real("sequence_track_get_numkeyframes", {Num(graphic->id)}), 2);
    // A group track has no keyframe store at all; the count must be 0 and not a failure.
    EXPECT_EQ(Real("sequence_track_get_numkeyframes", {Num(group->id)}), 0);

    // Missing tracks answer their row's default.
    const int32_t missing = graphic->id + 100;
    // The defaults differ by query: the type and the curves answer -1, the keyframe count and the
    // child tracks answer 0. A script can't tell a missing track from an empty one by its keyframe
    // count.
    EXPECT_EQ(Real("sequence_track_get_type", {Num(missing)}), -1);
    EXPECT_EQ(Real("sequence_track_get_numkeyframes", {Num(missing)}), 0);
    EXPECT_EQ(Real("sequence_track_get_tracks", {Num(missing)}), 0);
    EXPECT_EQ(Real("sequence_track_get_animcurves", {Num(missing)}), -1);
    // A missing sequence answers -1 here, unlike the 0 of a missing track in
    // sequence_track_get_tracks.
    EXPECT_EQ(Real("sequence_get_tracks", {Num(sequence->id + 1)}), -1);
}

// Lays out every place the walk has to look: instance tracks, the subject of a clip mask and a
// nested sequence, with a duplicate, an empty index and a cycle among them.
TEST_F(SequenceBuiltins, ObjectsAreListedOnceInFirstSeenOrderThroughNestedSequencesAndClipMasks) {
    CSequence* nested = g_SequenceManager.CreateSequence();
    // Object 9 is reachable only by following the nested sequence.
    AddKeyframe<CInstanceTrackKey>(AddTrack(nested, TRACK_INSTANCE), 0, {InstanceKey(9)});
    CSequence* sequence = g_SequenceManager.CreateSequence();
    // Pushed at the front: the last added is walked first.
    CSequenceBaseTrack* nesting = AddTrack(sequence, TRACK_SEQUENCE);
    auto* nestedKey = new CSequenceTrackKey();
    nestedKey->sequenceIndex = nested->id;
    auto* selfKey = new CSequenceTrackKey();
    // This key names the very sequence that holds it. The walk has to recognise a sequence it is
    // already in, or it would never end.
    selfKey->sequenceIndex = sequence->id;
    AddKeyframe<CSequenceTrackKey>(nesting, 0, {nestedKey, selfKey});
    auto* clip = static_cast<CSequenceClipMaskTrack*>(AddTrack(sequence, TRACK_CLIP_MASK));
    // The subject is held by the clip mask's own field and is in no track list, so a walk over
    // lists alone would miss object 4.
    clip->subject = Track_Create(TRACK_INSTANCE);
    AddKeyframe<CInstanceTrackKey>(clip->subject, 0, {InstanceKey(4)});
    CSequenceBaseTrack* second = AddTrack(sequence, TRACK_INSTANCE);
    // Neither key adds anything: 3 has been seen on the track walked before this one, and -1 names
    // no object.
    AddKeyframe<CInstanceTrackKey>(second, 0, {InstanceKey(3), InstanceKey(-1)});
    CSequenceBaseTrack* first = AddTrack(sequence, TRACK_INSTANCE);
    AddKeyframe<CInstanceTrackKey>(first, 0, {InstanceKey(3)});
    AddKeyframe<CInstanceTrackKey>(first, 5, {InstanceKey(5)});

    // In walking order the first track gives 3 and 5, the second nothing new, the clip mask 4 and
    // the nested sequence 9.
    EXPECT_EQ(Numbers("sequence_get_objects", {ObjectValue(sequence)}), (std::vector<double>{3, 5, 4, 9}));
    // The sum plus one is larger than either id, so it names neither sequence.
    EXPECT_EQ(Real("sequence_get_objects", {Num(nested->id + sequence->id + 1)}), -1);
}

// Reads one keyframe into a map, checks its entries and destroys it, then goes through the
// requests that must answer -1 instead of a handle.
TEST_F(SequenceBuiltins, AKeyframeBecomesAMapOfItsKindThatTheCallerDestroys) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    CSequenceBaseTrack* flags = AddTrack(sequence, TRACK_BOOL);
    auto* on = new CBoolTrackKey();
    on->value = 1;
    AddKeyframe<CBoolTrackKey>(flags, 6, {on});
    // A keyframe with an empty channel map: it counts as keyframe 1 but has no key to describe.
    AddKeyframe<CBoolTrackKey>(flags, 8, {});

    const double handle = Real("sequence_track_get_keyframe", {ObjectValue(flags), Num(0)});
    ASSERT_NE(DS_GetMap(int32_t(handle)), nullptr);
    // Four entries describe the keyframe itself and one, the value, comes from the bool key. The
    // exact size catches an entry that the table below doesn't list.
    EXPECT_EQ(DS_GetMap(int32_t(handle))->Size(), 5);
    const struct {
        const char* key;
        double value;
    } entries[] = {{"key", 6}, {"length", 2}, {"stretch", 1}, {"disabled", 0}, {"value", 1}};
    for (const auto& e : entries) {
        // Checked for null before it is read, since a missing entry comes back as a null pointer.
        const RValue* value = Entry(int32_t(handle), e.key);
        ASSERT_NE(value, nullptr) << e.key;
        EXPECT_EQ(Value_ToReal(value), e.value) << e.key;
    }
    // The map is the caller's: nothing else holds or frees it.
    DS_DestroyMapByIndex(int32_t(handle));
    EXPECT_EQ(DS_GetMap(int32_t(handle)), nullptr);

    const struct {
        const char* what;
        RValue track;
        int32_t index;
    } missing[] = {
        {"a keyframe without a key", Num(flags->id), 1},
        {"an index past the keyframes", Num(flags->id), 2},
        {"a negative index", Num(flags->id), -1},
        {"a group track", ObjectValue(AddTrack(sequence, TRACK_GROUP)), 0},
        {"a missing track", Num(flags->id + 100), 0},
    };
    // The flags track has two keyframes, so index 1 fails for want of a key while 2 is out of
    // range. None of these may answer a handle, which the script would then have to destroy.
    for (const auto& m : missing) EXPECT_EQ(Real("sequence_track_get_keyframe", {m.track, Num(m.index)}), -1) << m.what;
}

// Checks the entries that depend on the key's kind: how a real key's curve is resolved to an id,
// and how a text key's packed fields are split.
TEST_F(SequenceBuiltins, RealTextAndStringKeyframesCarryTheirKindsEntries) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    CAnimCurve* global = g_AnimCurveManager.CreateCurve();
    CSequenceBaseTrack* real = AddTrack(sequence, TRACK_REAL);
    CAnimCurve* own = g_AnimCurveManager.CreateCurve();
    real->AddOwnCurve(own);
    auto* byTable = new CRealTrackKey();
    byTable->value = 2.5f;
    // Without the embedded flag the index is looked up among all the curves.
    byTable->curve.curveIndex = global->id;
    auto* embedded = new CRealTrackKey();
    // With the flag set, the curve is one that the track itself owns, which is why it was added to
    // the track above.
    embedded->curve.embedded = 1;
    embedded->curve.curveIndex = own->id;
    auto* gone = new CRealTrackKey();
    // This index names no curve. The entry must then be -1 and not the stale number.
    gone->curve.curveIndex = own->id + 5;
    AddKeyframe<CRealTrackKey>(real, 0, {byTable});
    AddKeyframe<CRealTrackKey>(real, 1, {embedded});
    AddKeyframe<CRealTrackKey>(real, 2, {gone});
    // A key left at its defaults has no curve and must also read -1.
    AddKeyframe<CRealTrackKey>(real, 3, {new CRealTrackKey()});

    // The expected ids in keyframe order: by table, embedded, gone, none.
    const double curveIds[] = {double(global->id), double(own->id), -1, -1};
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t handle = int32_t(Real("sequence_track_get_keyframe", {Num(real->id), Num(i)}));
        EXPECT_EQ(Value_ToReal(Entry(handle, "curve_index")), curveIds[i]) << "keyframe " << i;
        if (i == 0) {
            EXPECT_EQ(Value_ToReal(Entry(handle, "value")), 2.5);
        }
        // Each query makes a new map, so it is destroyed inside the loop before the handle is
        // lost.
        DS_DestroyMapByIndex(handle);
    }

    CSequenceBaseTrack* text = AddTrack(sequence, TRACK_TEXT);
    auto* textKey = new CTextTrackKey();
    textKey->text = MemoryManager_StrDup("hello");
    textKey->wrap = 1;
    // Two alignments in one number: the byte above gives alignmentV, 2, and the low byte gives
    // alignmentH, 1. Different values show that the two are not swapped.
    textKey->alignment = 0x0201;
    textKey->fontIndex = 3;
    AddKeyframe<CTextTrackKey>(text, 0, {textKey});
    const int32_t handle = int32_t(Real("sequence_track_get_keyframe", {Num(text->id), Num(0)}));
    EXPECT_STREQ(Value_GetArgString(Entry(handle, "text"), 0), "hello");
    EXPECT_EQ(Value_ToReal(Entry(handle, "wrap")), 1);
    EXPECT_EQ(Value_ToReal(Entry(handle, "alignmentV")), 2);
    EXPECT_EQ(Value_ToReal(Entry(handle, "alignmentH")), 1);
    EXPECT_EQ(Value_ToReal(Entry(handle, "font_index")), 3);
    // Nine entries: the four that describe the keyframe, then text, wrap, alignmentV, alignmentH
    // and font_index.
    EXPECT_EQ(DS_GetMap(handle)->Size(), 9);
    DS_DestroyMapByIndex(handle);
}

// The three constructors accept different sets of types, so each has its own list, followed by
// types that must be refused.
TEST_F(SequenceBuiltins, TracksKeyframesAndKeysAreMadeOfEveryListedKind) {
    for (uint32_t type : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 13u, 14u, 17u, 18u}) {
        auto* track = static_cast<CSequenceBaseTrack*>(Object("sequence_track_new", {Num(type)}));
        ASSERT_NE(track, nullptr) << type;
        EXPECT_EQ(track->objectKind, OBJECT_KIND_SEQUENCE_TRACK);
        EXPECT_EQ(track->type, type);
        // Types 8 to 11 hold no keyframes, so they have no store; the others in this list have
        // one.
        const bool keyed = type < 8 || type > 11;
        EXPECT_EQ(track->GetKeyframeStore() != nullptr, keyed) << type;
    }
    // This list differs from the track list: 8 to 11 are absent because they have no keys, while
    // 15 and 16 are kinds of key and keyframe.
    for (uint32_t type : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 13u, 14u, 15u, 16u, 17u, 18u}) {
        auto* keyframe = static_cast<KeyframeBase*>(Object("sequence_keyframe_new", {Num(type)}));
        ASSERT_NE(keyframe, nullptr) << type;
        EXPECT_EQ(keyframe->objectKind, OBJECT_KIND_KEYFRAME);
        EXPECT_EQ(uint32_t(keyframe->KeyType()), type);
        TVObjectBase* key = Object("sequence_keyframedata_new", {Num(type)});
        ASSERT_NE(key, nullptr) << type;
        EXPECT_EQ(key->objectKind, OBJECT_KIND_TRACK_KEY);
    }
    // The kind alone would not show that the right template was made, so for type 18 the concrete
    // key class is checked, on the keyframe and on the key.
    EXPECT_NE(Keyframe_As<CParticleTrackKey>(static_cast<KeyframeBase*>(Object("sequence_keyframe_new", {Num(18)}))),
              nullptr);
    EXPECT_NE(dynamic_cast<CParticleTrackKey*>(Object("sequence_keyframedata_new", {Num(18)})), nullptr);

    const struct {
        const char* builtin;
        double type;
        const char* text;
    } refused[] = {
        {"sequence_track_new", 12, "Unsupported track type"},
        {"sequence_track_new", 15, "Unsupported track type"},
        {"sequence_track_new", -1, "Unsupported track type"},
        {"sequence_keyframe_new", 12, "Unsupported keyframe type"},
        {"sequence_keyframedata_new", 8, "Unsupported keyframe type"},
    };
    // A refusal does two things: it answers -1 and reports exactly one line. Type 15 is refused as
    // a track although a keyframe of that type can be made.
    for (const auto& r : refused) {
        ReportCapture reports;
        EXPECT_EQ(Real(r.builtin, {Num(r.type)}), -1) << r.builtin << " " << r.type;
        EXPECT_EQ(reports.Lines(), std::vector<std::string>{std::string("ERROR!!! :: ") + r.text + "\n"});
    }
}

// Follows one sequence from creation through lookup to destruction, and checks that one marked as
// coming from the data can't be destroyed.
TEST_F(SequenceBuiltins, RunTimeSequencesAreMadeFoundAndDestroyedButDataSequencesStay) {
    auto* made = static_cast<CSequence*>(Object("sequence_create", {}));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objectKind, OBJECT_KIND_SEQUENCE);
    // Kept aside because the checks below go on asking for the number after the sequence has left
    // the table.
    const int32_t id = made->id;
    EXPECT_EQ(Object("sequence_get", {Num(id)}), made);
    EXPECT_EQ(Real("sequence_exists", {ObjectValue(made)}), 1);
    EXPECT_EQ(Real("sequence_exists", {Num(id)}), 1);

    CSequence* shipped = g_SequenceManager.CreateSequence();
    // This flag alone makes the difference: the sequence is created like any other and then
    // marked.
    shipped->fromData = 1;
    {
        ReportCapture reports;
        EXPECT_EQ(Real("sequence_destroy", {Num(shipped->id)}), -1);
        EXPECT_EQ(reports.Lines(),
                  std::vector<std::string>{"ERROR!!! :: sequence_destroy() - can't delete a sequence created in the IDE\n"});
        // The builtin answers -1 whether it destroys or refuses, so the table is what shows that
        // the sequence survived.
        EXPECT_EQ(g_SequenceManager.GetSequence(shipped->id), shipped);
    }

    // Destroying leaves the freeing to the collector: the struct a script holds stays readable.
    EXPECT_EQ(Real("sequence_destroy", {ObjectValue(made)}), -1);
    // The slot is emptied at once, even though the object itself lives on.
    EXPECT_EQ(g_SequenceManager.GetSequence(id), nullptr);
    // The struct is still a sequence, but existing means being in the table, so both the struct
    // and the old number answer 0.
    EXPECT_EQ(Real("sequence_exists", {ObjectValue(made)}), 0);
    EXPECT_EQ(Real("sequence_exists", {Num(id)}), 0);
    {
        ReportCapture reports;
        // Asking for a destroyed id is reported, and so is destroying it a second time; the
        // captured lines must come in the order of the calls.
        EXPECT_EQ(Real("sequence_get", {Num(id)}), -1);
        EXPECT_EQ(Real("sequence_destroy", {Num(id)}), -1);
        EXPECT_EQ(reports.Lines(), (std::vector<std::string>{"ERROR!!! :: sequence_get() - specified sequence not valid\n",
                                                              "ERROR!!! :: sequence_destroy() - specified sequence not valid\n"}));
    }
    // The freed slot is the next sequence's.
    EXPECT_EQ(static_cast<CSequence*>(Object("sequence_create", {}))->id, id);

    // A name is not an id: it is refused as a number.
    ReportCapture reports;
    // The getters and setters accept a name, but this builtin does not.
    Call("sequence_exists", {StringValue("seq_walk")});
    ASSERT_EQ(reports.Lines().size(), 1u);
    // Only part of the line is matched, as the rest of the argument error is not this test's
    // concern.
    EXPECT_NE(reports.Lines()[0].find("argument 1 incorrect type"), std::string::npos) << reports.Lines()[0];
}

// Covers the two ways the override ends early: the wrong kind of struct, which is reported, and an
// instance without a sequence, which is not.
TEST_F(SequenceBuiltins, OverridingNeedsASequenceInstance) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    {
        ReportCapture reports;
        // A sequence is passed where an instance of one is needed; being a valid struct does not
        // help it.
        EXPECT_EQ(Real("sequence_instance_override_object", {ObjectValue(sequence), Num(0), Num(100001)}), -1);
        EXPECT_EQ(reports.Lines(), std::vector<std::string>{
                                       "ERROR!!! :: sequence_instance_override_object() - specified sequence instance is not valid\n"});
    }
    // An instance whose sequence is gone does nothing.
    CSequenceInstance* instance = g_SequenceManager.CreateInstance();
    // The instance is real, but its index points one past the only sequence.
    instance->sequenceIndex = sequence->id + 1;
    ReportCapture reports;
    EXPECT_EQ(Real("sequence_instance_override_object", {ObjectValue(instance), Num(0), Num(100001)}), -1);
    EXPECT_TRUE(reports.Lines().empty());
    // The early way out must leave nothing pushed on the global path stack, or later lookups would
    // start from a wrong depth.
    EXPECT_EQ(g_SequencePathStack.count, 0);
}

// The same life cycle as for sequences, but membership in the curve table is asked for by pointer.
TEST_F(SequenceBuiltins, CurvesAreMadeFoundAndDestroyedButDataCurvesStay) {
    auto* made = static_cast<CAnimCurve*>(Object("animcurve_create", {}));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objectKind, OBJECT_KIND_ANIM_CURVE);
    EXPECT_EQ(Object("animcurve_get", {Num(made->id)}), made);
    EXPECT_EQ(Real("animcurve_exists", {Num(made->id)}), 1);

    CAnimCurve* shipped = NewCurve("curve_shipped", {});
    // Marks the curve as coming from the data, which is what the destroy call checks.
    shipped->fromData = 1;
    {
        ReportCapture reports;
        EXPECT_EQ(Real("animcurve_destroy", {ObjectValue(shipped)}), -1);
        EXPECT_EQ(reports.Lines(),
                  std::vector<std::string>{"ERROR!!! :: animcurve_destroy() - can't delete a curve created in the IDE\n"});
        EXPECT_TRUE(g_AnimCurveManager.ContainsCurve(shipped));
    }

    const int32_t id = made->id;
    EXPECT_EQ(Real("animcurve_destroy", {Num(id)}), -1);
    // The pointer is only compared with the table here; the object is still there afterwards, as
    // the next check passes it in as a struct.
    EXPECT_FALSE(g_AnimCurveManager.ContainsCurve(made));
    EXPECT_EQ(Real("animcurve_exists", {ObjectValue(made)}), 0) << "a destroyed curve struct";
    EXPECT_EQ(Real("animcurve_exists", {Num(id)}), 0);
    // A struct of another kind is an ordinary no for the exists query, whereas destroying one is
    // reported below.
    EXPECT_EQ(Real("animcurve_exists", {ObjectValue(g_SequenceManager.CreateSequence())}), 0) << "another kind";

    ReportCapture reports;
    EXPECT_EQ(Real("animcurve_get", {Num(id)}), -1);
    EXPECT_EQ(Real("animcurve_destroy", {ObjectValue(g_SequenceManager.CreateSequence())}), -1);
    EXPECT_EQ(reports.Lines(), (std::vector<std::string>{"ERROR!!! :: animcurve_get() - specified curve not valid\n",
                                                          "ERROR!!! :: animcurve_destroy() - specified curve not valid\n"}));
}

// Finds channels by name and by index, sorts the silent failures from the reported ones, then
// evaluates a channel at and beyond its ends.
TEST_F(SequenceBuiltins, ChannelsAreFoundByNameOrIndexAndEvaluatedInsideZeroToOne) {
    // A straight line from 10 to 30, so the value at p is 10 + 20p. Both ends differ from 0, which
    // keeps a clamped result apart from a default one.
    CAnimCurveChannel* x = NewChannel(ANIMCURVE_LINEAR, 16, {{0, 10}, {1, 30}});
    CAnimCurveChannel* y = NewChannel(ANIMCURVE_LINEAR, 16, {{0, 0}, {1, 1}});
    x->name = MemoryManager_StrDup("x");
    y->name = MemoryManager_StrDup("y");
    CAnimCurve* curve = NewCurve("curve_xy", {x, y});

    EXPECT_EQ(Object("animcurve_get_channel", {ObjectValue(curve), StringValue("y")}), y);
    EXPECT_EQ(Object("animcurve_get_channel", {Num(curve->id), Num(0)}), x);
    // The index is the place in the curve's channel list: x is 0 and y is 1.
    EXPECT_EQ(Real("animcurve_get_channel_index", {Num(curve->id), StringValue("y")}), 1);
    {
        ReportCapture reports;
        // A name that isn't found is a normal answer of -1 with no report; an index out of range,
        // in the table below, is reported.
        EXPECT_EQ(Real("animcurve_get_channel", {ObjectValue(curve), StringValue("z")}), -1);
        EXPECT_EQ(Real("animcurve_get_channel_index", {ObjectValue(curve), StringValue("z")}), -1);
        EXPECT_EQ(Real("animcurve_get_channel", {Num(curve->id + 10), Num(0)}), -1) << "an id without a curve";
        EXPECT_TRUE(reports.Lines().empty());
    }
    const struct {
        const char* builtin;
        RValue curve;
        RValue channel;
        const char* text;
    } reported[] = {
        {"animcurve_get_channel", ObjectValue(curve), Num(5), "animcurve_get_channel() - specified channel index out of range"},
        {"animcurve_get_channel", ObjectValue(curve), Num(-1), "animcurve_get_channel() - specified channel index out of range"},
        {"animcurve_get_channel", ObjectValue(x), Num(0),
         "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)"},
        {"animcurve_channel_evaluate", ObjectValue(curve), Num(0),
         "animcurvechannel_evaluate() - first parameter is not valid animation curve channel"},
    };
    for (const auto& r : reported) {
        ReportCapture reports;
        // Only the report is checked for these rows, so the answer is dropped.
        Call(r.builtin, {r.curve, r.channel});
        EXPECT_EQ(reports.Lines(), std::vector<std::string>{std::string("ERROR!!! :: ") + r.text + "\n"});
    }

    // Halfway along the line: 10 + 20 * 0.5 = 20.
    EXPECT_EQ(Real("animcurve_channel_evaluate", {ObjectValue(x), Num(0.5)}), 20);
    // A position past the end is held at 1, so 2 gives the same value as 1.
    EXPECT_EQ(Real("animcurve_channel_evaluate", {ObjectValue(x), Num(2)}),
              Real("animcurve_channel_evaluate", {ObjectValue(x), Num(1)}));
    EXPECT_EQ(Real("animcurve_channel_evaluate", {ObjectValue(x), Num(-1)}),
              Real("animcurve_channel_evaluate", {ObjectValue(x), Num(0)}));
    // The pair above would also agree if both ends were wrong, so the lower end is pinned to the
    // first point's value, 10.
    EXPECT_EQ(Real("animcurve_channel_evaluate", {ObjectValue(x), Num(-1)}), 10);

    TVObjectBase* first = Object("animcurve_channel_new", {});
    TVObjectBase* second = Object("animcurve_channel_new", {});
    ASSERT_NE(first, nullptr);
    // Each call must make a new channel and not hand out a shared one.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->objectKind, OBJECT_KIND_ANIM_CURVE_CHANNEL);
    EXPECT_EQ(Object("animcurve_point_new", {})->objectKind, OBJECT_KIND_CURVE_POINT);
}

// A script builds a sequence from the construction builtins and the struct properties alone, a
// graphic track and a real position track with two keys over a curve of its own, and reads it
// back through the query builtins.
TEST_F(SequenceBuiltins, ASequenceBuiltByAScriptReadsBackAsBuilt) {
    using sequences::MakeArray;
    using sequences::ReadPropertyObjects;
    using sequences::WriteProperty;
    // Each object the script makes, as the builtin answers it.
    auto make = [&](const char* builtin, std::vector<RValue> args) {
        // Checked but not asserted, because a lambda that returns a pointer can't leave the test
        // early.
        TVObjectBase* made = Object(builtin, std::move(args));
        EXPECT_NE(made, nullptr) << builtin;
        return made;
    };
    // Makes a keyframe the way a script does, by an empty object first and its properties after.
    // The keys go in as an array, even when there is only one.
    auto keyframe = [&](uint32_t kind, double frame, double length, std::initializer_list<RValue> keys) {
        TVObjectBase* made = make("sequence_keyframe_new", {Num(kind)});
        WriteProperty(made, "frame", Num(frame));
        WriteProperty(made, "length", Num(length));
        WriteProperty(made, "channels", MakeArray(keys));
        return made;
    };

    TVObjectBase* sequence = make("sequence_create", {});
    WriteProperty(sequence, "name", StringValue("seq_built"));
    WriteProperty(sequence, "length", Num(40));

    TVObjectBase* graphic = make("sequence_track_new", {Num(TRACK_GRAPHIC)});
    WriteProperty(graphic, "name", StringValue("body"));
    TVObjectBase* spriteKey = make("sequence_keyframedata_new", {Num(TRACK_GRAPHIC)});
    WriteProperty(spriteKey, "spriteIndex", Num(4));
    // Built from the inside out: the key's data goes into a keyframe, and the keyframe into the
    // track's array.
    WriteProperty(graphic, "keyframes", MakeArray({ObjectValue(keyframe(TRACK_GRAPHIC, 0, 40, {ObjectValue(spriteKey)}))}));

    auto* curve = static_cast<CAnimCurve*>(make("animcurve_create", {}));
    WriteProperty(curve, "name", StringValue("curve_built"));
    TVObjectBase* rise = make("animcurve_channel_new", {});
    WriteProperty(rise, "name", StringValue("rise"));
    std::vector<RValue> points;
    // Two points, (0, 0) and (1, 100), so the curve rises by 100 over its length.
    for (double x : {0.0, 1.0}) {
        TVObjectBase* point = make("animcurve_point_new", {});
        WriteProperty(point, "posx", Num(x));
        WriteProperty(point, "value", Num(x * 100));
        points.push_back(ObjectValue(point));
    }
    WriteProperty(rise, "points", MakeArray(points));
    WriteProperty(curve, "channels", MakeArray({ObjectValue(rise)}));

    TVObjectBase* position = make("sequence_track_new", {Num(TRACK_REAL)});
    WriteProperty(position, "name", StringValue("position"));
    TVObjectBase* from = make("sequence_keyframedata_new", {Num(TRACK_REAL)});
    WriteProperty(from, "value", Num(10));
    // The curve is handed over as a struct. The query side answers a number, so the checks below
    // expect the curve's id for this key.
    WriteProperty(from, "curve", ObjectValue(curve));
    TVObjectBase* to = make("sequence_keyframedata_new", {Num(TRACK_REAL)});
    // The second key gets no curve, which must read back as -1.
    WriteProperty(to, "value", Num(50));
    WriteProperty(position, "keyframes", MakeArray({ObjectValue(keyframe(TRACK_REAL, 0, 1, {ObjectValue(from)})),
                                                    ObjectValue(keyframe(TRACK_REAL, 20, 1, {ObjectValue(to)}))}));
    // Written last, when both tracks are complete.
    WriteProperty(sequence, "tracks", MakeArray({ObjectValue(graphic), ObjectValue(position)}));

    const double id = static_cast<CSequence*>(sequence)->id;
    EXPECT_STREQ(Value_GetArgString(&Call("sequence_get_name", {Num(id)}), 0), "seq_built");
    EXPECT_EQ(Real("sequence_get_length", {StringValue("seq_built")}), 40);
    std::vector<double> listed;
    // The order is taken from the struct's own property, so the check below compares two views of
    // one list and does not assume that the array's order is kept.
    for (TVObjectBase* track : ReadPropertyObjects(sequence, "tracks"))
        listed.push_back(static_cast<CSequenceBaseTrack*>(track)->id);
    EXPECT_EQ(Numbers("sequence_get_tracks", {Num(id)}), listed);
    // Without this check two empty lists would also agree.
    ASSERT_EQ(listed.size(), 2u);

    const double graphicId = static_cast<CSequenceBaseTrack*>(graphic)->id;
    const double positionId = static_cast<CSequenceBaseTrack*>(position)->id;
    EXPECT_STREQ(Value_GetArgString(&Call("sequence_track_get_name", {Num(graphicId)}), 0), "body");
    EXPECT_EQ(Real("sequence_track_get_type", {Num(positionId)}), TRACK_REAL);
    EXPECT_EQ(Real("sequence_track_get_numkeyframes", {Num(graphicId)}), 1);
    EXPECT_EQ(Real("sequence_track_get_numkeyframes", {Num(positionId)}), 2);

    // The handle is a map that this test has to destroy once its entries are read.
    const int32_t sprite = int32_t(Real("sequence_track_get_keyframe", {Num(graphicId), Num(0)}));
    EXPECT_EQ(Value_ToReal(Entry(sprite, "sprite_index")), 4);
    EXPECT_EQ(Value_ToReal(Entry(sprite, "length")), 40);
    DS_DestroyMapByIndex(sprite);
    const struct {
        double key;
        double value;
        double curveIndex;
    } keys[] = {{0, 10, double(curve->id)}, {20, 50, -1}};
    // The keyframes must come back in the order written, frame 0 and then frame 20, each with its
    // own value and curve.
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t map = int32_t(Real("sequence_track_get_keyframe", {Num(positionId), Num(i)}));
        EXPECT_EQ(Value_ToReal(Entry(map, "key")), keys[i].key);
        EXPECT_EQ(Value_ToReal(Entry(map, "value")), keys[i].value);
        EXPECT_EQ(Value_ToReal(Entry(map, "curve_index")), keys[i].curveIndex);
        DS_DestroyMapByIndex(map);
    }

    TVObjectBase* found = Object("animcurve_get_channel", {Num(curve->id), StringValue("rise")});
    // The very object the script made is in the curve, not a copy of it.
    EXPECT_EQ(found, rise);
    // A quarter of the way from 0 to 100 is 25. The test never sets the channel's kind, so this
    // also fixes that a new channel runs straight between its points.
    EXPECT_EQ(Real("animcurve_channel_evaluate", {ObjectValue(rise), Num(0.25)}), 25);
}

// Version-2 games only: the three families join the module once each, in order, with their
// counts, and the module holds 211 names.
TEST(SequenceRegistrationTest, OnlyVersionTwoGamesHaveTheFamilies) {
    // The names in the order they must be registered, with their argument counts. font_delete,
    // fx_create and texture_debug_messages belong to none of the three families; they pin where
    // each family sits among its neighbours.
    const Registration names[] = {
        {"font_delete", 1},
        {"sequence_get_length", 1},
        {"sequence_get_fps", 1},
        {"sequence_get_loopmode", 1},
        {"sequence_get_name", 1},
        {"sequence_length", 2},
        {"sequence_fps", 2},
        {"sequence_loopmode", 2},
        {"sequence_name", 2},
        {"sequence_get_tracks", 1},
        {"sequence_get_objects", 1},
        {"sequence_track_get_name", 1},
        {"sequence_track_get_type", 1},
        {"sequence_track_get_numkeyframes", 1},
        {"sequence_track_get_tracks", 1},
        {"sequence_track_get_animcurves", 1},
        {"sequence_track_get_keyframe", 2},
        {"animcurve_create", 0},
        {"animcurve_destroy", 1},
        {"animcurve_exists", 1},
        {"animcurve_get", 1},
        {"animcurve_get_channel", 2},
        {"animcurve_get_channel_index", 2},
        {"animcurve_channel_new", 0},
        {"animcurve_point_new", 0},
        {"animcurve_channel_evaluate", 2},
        {"fx_create", 1},
        {"texture_debug_messages", 1},
        {"sequence_create", 0},
        {"sequence_destroy", 1},
        {"sequence_exists", 1},
        {"sequence_get", 1},
        {"sequence_track_new", 1},
        {"sequence_keyframe_new", 1},
        {"sequence_keyframedata_new", 1},
        {"sequence_instance_override_object", 3},
    };
    // The function table is global, so it is emptied first; otherwise names registered earlier
    // would be in the count.
    Code_Function_FreeAll();
    g_GameData.version2 = true;
    Resource_RegisterBuiltins();
    EXPECT_EQ(Builtin_Count(), 211);
    ExpectRegisteredOnceInOrder(names);
    Code_Function_FreeAll();
    // Set for the second registration, and it also leaves the global flag off when the test ends.
    g_GameData.version2 = false;
    Resource_RegisterBuiltins();
    // Without the five version-2 groups: 3 sprite speeds, 12 texture names, 4 room views and
    // cameras, 14 effect names and the 33 sequence and curve names.
    EXPECT_EQ(Builtin_Count(), 211 - 3 - 12 - 4 - 14 - 33);
    // The lookup writes here when it finds a name; the loop only uses its yes or no.
    int32_t id = -1;
    // The first name is skipped because font_delete is there for every game. The other 35, with
    // fx_create and texture_debug_messages among them, must be gone.
    for (const Registration& r : std::span(names).subspan(1)) EXPECT_FALSE(Code_Function_IndexOf(r.name, &id)) << r.name;
    Code_Function_FreeAll();
}

}  // namespace
