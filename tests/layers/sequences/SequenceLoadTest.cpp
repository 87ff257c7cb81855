// Sequences of the data file's "SEQN" chunk: what each record builds, and the binding of their
// event and moment functions when the game is prepared.
#include "core/BuiltinWorld.h"

#include "core/builtins/ResourceBuiltins.h"
#include "core/services/AssetNames.h"
#include "layers/LayerRuntime.h"
#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceLoad.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/Track.h"
#include "runtime/ValueBuilders.h"
#include "runtime/code/VariableNames.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using datafile::SequenceChannelDef;
using datafile::SequenceDef;
using datafile::SequenceFieldDef;
using datafile::SequenceKeyframeDef;
using datafile::SequenceTrackDef;
using Field = SequenceFieldDef;

// Writes sequence records into a data file, loads it and checks the runtime objects that come out.
// The small builders make the records, LoadSequences adds them as an extra chunk and loads the
// game, and the tests then reach the results through the sequence manager, walking tracks with
// TrackNames, KeyframeOf and KeyOf. Loading links tracks in reverse file order and numbers them
// from a counter shared with other tracks, so tests compare ids relative to one another. Functions
// named in the records are bound in a separate step, Sequence_Prepare, which must follow the load.
SequenceChannelDef Channel(int32_t channel, std::vector<Field> fields) { return {channel, std::move(fields), false, {}}; }
// The length comes last so that it can default to one frame; the record itself holds it right
// after the frame.
SequenceKeyframeDef At(float frame, std::vector<SequenceChannelDef> channels, float length = 1) {
    return {frame, length, 0, 0, std::move(channels)};
}
// Keyframes and children may be left out, which gives a bare track for tests that look at names,
// order or ids alone.
SequenceTrackDef Track(const char* model, const char* name, std::vector<SequenceKeyframeDef> keyframes = {},
                       std::vector<SequenceTrackDef> children = {}) {
    SequenceTrackDef track;
    track.model = model;
    track.name = name;
    track.keyframes = std::move(keyframes);
    track.children = std::move(children);
    return track;
}
// A straight line from (0, 0) to (1, 1), so that the expected value at any point between equals
// its position: 0.5 gives 0.5.
datafile::CurveChannelDef Ramp() { return {"ramp", 0, 16, {{0, 0}, {1, 1}}}; }

// Follows the sibling links from the given head and does not enter sub-tracks. A track without a
// name is listed as "", because a std::string cannot be built from a null pointer.
std::vector<std::string> TrackNames(CSequenceBaseTrack* first) {
    std::vector<std::string> names;
    for (CSequenceBaseTrack* track = first; track; track = track->next) names.emplace_back(track->name ? track->name : "");
    return names;
}

// The cast is unchecked, so K must be the key class that belongs to the track's type. A track
// without a store gives null.
template <typename K>
Keyframe<K>* KeyframeOf(CSequenceBaseTrack* track, int32_t index) {
    auto* store = static_cast<CKeyFrameStore<K>*>(track->GetKeyframeStore());
    return store ? store->At(index) : nullptr;
}

// Takes a null keyframe and passes it on as null, so it can wrap KeyframeOf directly. A channel
// that has no key gives null as well.
template <typename K>
K* KeyOf(Keyframe<K>* keyframe, int32_t channel) {
    auto* element = keyframe ? keyframe->channels->Find(channel) : nullptr;
    return element ? element->value : nullptr;
}

// Each test loads its own data file through LoadSequences, or fills extraChunks itself when
// sprites are needed too.
class SequenceLoad : public world::BuiltinWorld {
protected:
    // Preparing installs the sequence manager behind the layers; later tests start without it.
    void TearDown() override {
        Layer_SetSequenceManager(nullptr);
        BuiltinWorld::TearDown();
    }

    bool LoadSequences(std::vector<SequenceDef> sequences) {
        // The records are captured by value because the function object stays in the fixture after
        // this call returns, when the parameter is gone.
        extraChunks = [sequences](datafile::DataFileWriter& writer) { datafile::WriteSequences(writer, sequences); };
        return Load({world::ObjectOf("obj")});
    }

    // The index is the record's position in the chunk, with empty records counted.
    static CSequence* Sequence(int32_t index) { return g_SequenceManager.GetSequence(index); }
};

// A chunk with a count of zero is valid: the load succeeds and both counts are zero.
TEST_F(SequenceLoad, AnEmptyChunkLeavesAnEmptyTable) {
    ASSERT_TRUE(LoadSequences({}));
    EXPECT_EQ(g_SequenceManager.sequences.count, 0);
    EXPECT_EQ(g_SequenceManager.dataCount, 0);
}

// The values differ from one another, so a field read from the wrong place shows up. They are also
// exact as floats, which lets the test compare them with plain equality.
TEST_F(SequenceLoad, ARecordBuildsItsSequenceAndAHoleStaysEmpty) {
    SequenceDef walk;
    walk.name = "seq_walk";
    walk.loopmode = 2;
    walk.playbackSpeed = 12;
    walk.playbackSpeedType = 1;
    walk.length = 40;
    walk.xorigin = -8;
    walk.yorigin = 16;
    walk.volume = 0.5f;
    SequenceDef hole;
    hole.empty = true;
    ASSERT_TRUE(LoadSequences({walk, hole}));
    EXPECT_EQ(g_SequenceManager.dataCount, 2);
    CSequence* sequence = Sequence(0);
    ASSERT_NE(sequence, nullptr);
    EXPECT_STREQ(sequence->name, "seq_walk");
    EXPECT_EQ(sequence->loopmode, 2);
    EXPECT_EQ(sequence->playbackSpeed, 12.0f);
    EXPECT_EQ(sequence->playbackSpeedType, 1);
    EXPECT_EQ(sequence->length, 40.0f);
    EXPECT_EQ(sequence->xorigin, -8.0f);
    EXPECT_EQ(sequence->yorigin, 16.0f);
    EXPECT_EQ(sequence->volume, 0.5f);
    EXPECT_EQ(sequence->fromData, 1);
    // The empty record still takes a place in the table, as a sequence with id 1 and no name.
    // Dropping it would shift the index of a later sequence.
    ASSERT_NE(Sequence(1), nullptr);
    EXPECT_EQ(Sequence(1)->id, 1);
    EXPECT_EQ(Sequence(1)->name, nullptr);
    EXPECT_EQ(Sequence(1)->fromData, 1);
}

TEST_F(SequenceLoad, TracksAreHeldInReverseFileOrderWithPreOrderIds) {
    SequenceDef s;
    // The file order is A, B with the sub-tracks D and E, then C. GroupTrack carries the children
    // here, and no track needs keyframes.
    s.tracks = {Track("GraphicTrack", "A"), Track("GroupTrack", "B", {}, {Track("BoolTrack", "D"), Track("BoolTrack", "E")}),
                Track("TextTrack", "C")};
    ASSERT_TRUE(LoadSequences({s}));
    CSequence* sequence = Sequence(0);
    EXPECT_EQ(TrackNames(sequence->firstTrack), (std::vector<std::string>{"C", "B", "A"}));
    // In the reversed list C, B, A the second entry is B, and the last one is A, the first track
    // in the file.
    CSequenceBaseTrack* b = sequence->firstTrack->next;
    EXPECT_EQ(b->type, TRACK_GROUP);
    EXPECT_EQ(TrackNames(b->firstChild), (std::vector<std::string>{"E", "D"}));
    EXPECT_EQ(b->firstChild->parent, b);
    CSequenceBaseTrack* a = sequence->lastTrack;
    // A, B, D, E, C: each track before its sub-tracks.
    EXPECT_EQ(b->id, a->id + 1);
    // Sub-tracks are reversed as well, so lastChild is D, the first one read. If A has id n, then
    // B is n + 1, D is n + 2, E is n + 3 and C is n + 4.
    EXPECT_EQ(b->lastChild->id, a->id + 2);
    EXPECT_EQ(b->firstChild->id, a->id + 3);
    EXPECT_EQ(sequence->firstTrack->id, a->id + 4);
}

TEST_F(SequenceLoad, EventKeyframesSnapToTheEndAndMomentsReadOneName) {
    SequenceDef s;
    s.length = 60;
    // The first keyframe lies 0.0001 before the end and snaps to frame 60, losing its length of 5.
    // The second lies 0.1 before the end, which is too far to snap, and keeps its frame.
    s.messageKeyframes = {At(59.9999f, {Channel(0, {Field::Word(2), Field::Text("hello"), Field::Text("bye")})}, 5),
                          At(59.9f, {Channel(1, {Field::Word(1), Field::Text("late")})})};
    // A moment channel with a count of 3 carries one name; the next word is the next channel.
    s.momentKeyframes = {At(10, {Channel(0, {Field::Word(3), Field::Text("scr_one")}), Channel(2, {Field::Word(0)})})};
    ASSERT_TRUE(LoadSequences({s}));
    CSequence* sequence = Sequence(0);
    ASSERT_EQ(sequence->messageEvents->count, 2);
    // The snapped keyframe is written first but found at index 1, because the store is in order of
    // frame: 59.9 comes before 60.
    Keyframe<CMessageEventKey>* snapped = sequence->messageEvents->At(1);
    EXPECT_EQ(snapped->frame, 60.0f);
    EXPECT_EQ(snapped->length, 0.0f);
    CMessageEventKey* messages = KeyOf(snapped, 0);
    ASSERT_EQ(messages->eventCount, 2);
    EXPECT_STREQ(messages->events[1], "bye");
    EXPECT_FLOAT_EQ(sequence->messageEvents->At(0)->frame, 59.9f);
    Keyframe<CMomentEventKey>* moment = sequence->moments->At(0);
    ASSERT_NE(moment, nullptr);
    // Two channels show that the reader kept its place. Had it trusted the count of 3 and read
    // three names, it would have used up the words of channel 2.
    EXPECT_EQ(moment->channels->count, 2);
    EXPECT_STREQ(KeyOf(moment, 0)->eventFunctionName, "scr_one");
    // A count of zero means that no name follows, and the key is made without one.
    EXPECT_EQ(KeyOf(moment, 2)->eventFunctionName, nullptr);
}

TEST_F(SequenceLoad, EveryKeyKindReadsItsRecord) {
    SequenceDef s;
    // The middle word says that a curve is embedded in the record, and the curve's body then
    // follows the channel's fields. The last word, the index of a curve asset, is -1 as there is
    // none.
    SequenceChannelDef curved = Channel(1, {Field::Real(2.5f), Field::Word(1), Field::Word(uint32_t(-1))});
    curved.hasCurve = true;
    curved.curve = {Ramp()};
    SequenceTrackDef real = Track("RealTrack", "real",
                                  {At(0, {Channel(0, {Field::Real(1.5f), Field::Word(0), Field::Word(7)}), curved,
                                          Channel(2, {Field::Real(9), Field::Word(0), Field::Word(uint32_t(-1))})})});
    real.interpolation = 1;
    // The checks below start at the list's head and so meet these tracks backwards: text, string,
    // bool, audio, graphic, real.
    s.tracks = {
        real,
        Track("GraphicTrack", "graphic", {At(0, {Channel(0, {Field::Word(3)}), Channel(0, {Field::Word(4)})})}),
        Track("AudioTrack", "audio", {At(0, {Channel(0, {Field::Word(5), Field::Word(6), Field::Word(1)})})}),
        Track("BoolTrack", "bool", {At(0, {Channel(0, {Field::Word(0x101)})})}),
        Track("StringTrack", "string", {At(0, {Channel(0, {Field::Text("words")})})}),
        Track("TextTrack", "text",
              {At(0, {Channel(0, {Field::Text("one"), Field::Word(2), Field::Word(0x0201), Field::Word(3)})}),
               At(5, {Channel(0, {Field::Text("two"), Field::Word(1), Field::Word(0), Field::Word(-1)})})}),
    };
    ASSERT_TRUE(LoadSequences({s}));
    CSequence* sequence = Sequence(0);
    CSequenceBaseTrack* track = sequence->firstTrack;  // the text track: the last in the file
    // Two text keys are compared because the wrap field counts as on for the value 1 and not for
    // just any nonzero value.
    EXPECT_EQ(KeyOf(KeyframeOf<CTextTrackKey>(track, 0), 0)->wrap, 0) << "a wrap field of 2 is off";
    EXPECT_EQ(KeyOf(KeyframeOf<CTextTrackKey>(track, 1), 0)->wrap, 1);
    EXPECT_EQ(KeyOf(KeyframeOf<CTextTrackKey>(track, 0), 0)->alignment, 0x0201);
    EXPECT_STREQ(KeyOf(KeyframeOf<CTextTrackKey>(track, 1), 0)->text, "two");
    track = track->next;
    EXPECT_STREQ(KeyOf(KeyframeOf<CStringTrackKey>(track, 0), 0)->value, "words");
    track = track->next;
    // The record holds 0x101, but the key holds a plain 1, so code that compares the value with 1
    // works.
    EXPECT_EQ(KeyOf(KeyframeOf<CBoolTrackKey>(track, 0), 0)->value, 1);
    track = track->next;
    CAudioTrackKey* audio = KeyOf(KeyframeOf<CAudioTrackKey>(track, 0), 0);
    EXPECT_EQ(audio->soundIndex, 5);
    EXPECT_EQ(audio->emitterIndex, 6);
    EXPECT_EQ(audio->playbackMode, 1);
    track = track->next;
    Keyframe<CGraphicTrackKey>* graphic = KeyframeOf<CGraphicTrackKey>(track, 0);
    // Both keys in the record name channel 0, so one remains, holding the later sprite index 4 and
    // not 3.
    EXPECT_EQ(graphic->channels->count, 1);
    EXPECT_EQ(KeyOf(graphic, 0)->spriteIndex, 4) << "a later key of the same channel replaces the earlier";
    track = track->next;
    ASSERT_EQ(track->type, TRACK_REAL);
    EXPECT_EQ(static_cast<CSequenceParameterTrack*>(track)->interpolation, 1);
    Keyframe<CRealTrackKey>* keyframe = KeyframeOf<CRealTrackKey>(track, 0);
    // The index is kept as written, even though this test loads no curve with that number.
    EXPECT_EQ(KeyOf(keyframe, 0)->curve.curveIndex, 7);
    CRealTrackKey* embedded = KeyOf(keyframe, 1);
    ASSERT_NE(embedded->curve.embeddedCurve, nullptr);
    EXPECT_EQ(embedded->curve.embeddedCurve->Channel(0)->pointCount, 2);
    // Get returns the embedded curve here, and the ramp gives 0.5 halfway along.
    EXPECT_FLOAT_EQ(embedded->curve.Get()->Channel(0)->Evaluate(0.5f), 0.5f);
    // Channel 2 follows a curve body of variable size, so the value 9 comes out right only if the
    // reader consumed exactly that body.
    EXPECT_EQ(KeyOf(keyframe, 2)->value, 9.0f) << "the record after the curve body";
}

TEST_F(SequenceLoad, LinkedKeysGoToAnEarlierTargetButNotToALaterOne) {
    SequenceDef s;
    s.tracks.push_back(Track("GraphicTrack", "target", {At(0, {Channel(0, {Field::Word(1)})})}));
    s.tracks.push_back(Track("GraphicTrack", "earlier link", {At(5, {Channel(0, {Field::Word(2)})})}));
    s.tracks.push_back(Track("GraphicTrack", "later link", {At(9, {Channel(0, {Field::Word(3)})})}));
    s.tracks.push_back(Track("GraphicTrack", "later target"));
    s.tracks.push_back(Track("RealTrack", "other kind", {At(2, {Channel(0, {Field::Real(1), Field::Word(0), Field::Word(-1)})})}));
    // Ids follow construction; the first track of this test's file comes next.
    const int32_t first = Track_Create(TRACK_GROUP)->id + 1;
    s.tracks[1].tags = {{0, first}};
    // This link points forward to the fourth track, which does not exist yet when the third is
    // read. The second tag makes the track invisible and shows that a record can carry several
    // tags.
    s.tracks[2].tags = {{0, first + 3}, {1, 0}};
    s.tracks[4].tags = {{0, first}};
    ASSERT_TRUE(LoadSequences({s}));
    CSequenceBaseTrack* target = Track_FindById(first);
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->name, "target");
    // One key is the target's own and one comes from the earlier link. The real track names the
    // same target, and its key must not be counted here.
    EXPECT_EQ(target->GetKeyframeStore()->count, 2) << "the link's keys joined its target's store";
    CSequenceBaseTrack* laterLink = Track_FindById(first + 2);
    EXPECT_EQ(laterLink->GetKeyframeStore()->count, 1) << "a target not read yet keeps the keys at home";
    EXPECT_NE(laterLink->FindTag(TRACK_TAG_INVISIBLE), nullptr);
    // The member function returns the track's own store, while the free function follows the link
    // by id. The forward link therefore does resolve once both tracks exist, though its own key
    // stays where it was read.
    EXPECT_EQ(Track_GetKeyframeStore(laterLink), Track_FindById(first + 3)->GetKeyframeStore());
    EXPECT_EQ(Track_FindById(first + 4)->GetKeyframeStore()->count, 1) << "a store of another key class is not used";
}

TEST_F(SequenceLoad, OwnCurvesJoinTheCurveTable) {
    SequenceDef s;
    SequenceTrackDef real = Track("RealTrack", "real");
    // The curves have one and two channels, so the channel count below tells the second from the
    // first.
    real.ownCurves = {{Ramp()}, {Ramp(), Ramp()}};
    s.tracks = {real};
    ASSERT_TRUE(LoadSequences({s}));
    CSequenceBaseTrack* track = Sequence(0)->firstTrack;
    ASSERT_EQ(track->ownCurveCount, 2);
    EXPECT_TRUE(g_AnimCurveManager.ContainsCurve(track->ownCurves[1]));
    EXPECT_EQ(track->ownCurves[1]->channelCount, 2);
    // The lookup goes by the curve's id and not by its position in the track's array, and an id
    // the track does not own gives null.
    EXPECT_EQ(Track_FindOwnCurve(track, track->ownCurves[1]->id), track->ownCurves[1]);
    EXPECT_EQ(Track_FindOwnCurve(track, 99), nullptr);
}

TEST_F(SequenceLoad, PreparingBindsEventAndMomentFunctions) {
    SequenceDef s;
    s.name = "seq";
    // The entries cover a known function, an unknown one, an empty name and an event number of -1.
    // The empty one is dropped while loading, which leaves three; the other two odd ones are still
    // counted, since names are not looked up until the game is prepared.
    s.eventFunctions = {{3, "show_debug_message"}, {0, "no_such_function"}, {1, ""}, {-1, "show_debug_message"}};
    s.momentKeyframes = {At(4, {Channel(0, {Field::Word(1), Field::Text("show_debug_message")})}),
                         At(8, {Channel(0, {Field::Word(1), Field::Text("no_such_function")})})};
    ASSERT_TRUE(LoadSequences({s}));
    CSequence* sequence = Sequence(0);
    EXPECT_EQ(sequence->eventFunctionCount, 3) << "an empty name is not counted";
    ASSERT_TRUE(Sequence_Prepare());
    // Event number 3 becomes the member event_step, and number 0 becomes event_create.
    const RValue* step = sequence->FindMemberByName("event_step");
    ASSERT_NE(step, nullptr);
    ASSERT_EQ(Value_Kind(step), uint32_t(VALUE_OBJECT));
    // An object value alone is not enough: the member must be a method for the event code to call
    // it.
    EXPECT_TRUE(TVObjectBase::IsMethod(step->object));
    EXPECT_EQ(sequence->FindMemberByName("event_create")->real, -1.0) << "an unknown function binds nothing";
    CMomentEventKey* bound = KeyOf(sequence->moments->At(0), 0);
    EXPECT_EQ(Value_Kind(bound->FindMemberByName("event")), uint32_t(VALUE_OBJECT));
    // Preparing clears the stored name whether or not the function was found. From then on the
    // "event" member holds the answer, a method or -1.
    EXPECT_EQ(bound->eventFunctionName, nullptr);
    CMomentEventKey* unbound = KeyOf(sequence->moments->At(1), 0);
    EXPECT_EQ(unbound->FindMemberByName("event")->real, -1.0);
    EXPECT_EQ(unbound->eventFunctionName, nullptr);
}

TEST_F(SequenceLoad, SequencesAreAssetsFoundByTheirExactName) {
    // The two names differ in case alone, so a search that ignored case would find index 0 for
    // "Seq" and would also find "SEQ".
    SequenceDef first, second;
    first.name = "seq";
    second.name = "Seq";
    ASSERT_TRUE(LoadSequences({first, second}));
    EXPECT_EQ(Sequence_FindByName("Seq"), 1);
    EXPECT_EQ(Sequence_FindByName("SEQ"), -1);
    EXPECT_STREQ(Sequence_GetName(0), "seq");
    // Index 2 is one past the end of the two loaded sequences.
    EXPECT_FALSE(Sequence_Exists(2));
    // The script functions go through the general asset lookup, which must agree with the direct
    // one.
    EXPECT_EQ(Call("asset_get_index", nullptr, {StringValue("seq")}).real, 0);
    EXPECT_EQ(Call("asset_get_type", nullptr, {StringValue("Seq")}).real, ASSET_SEQUENCE);
}

TEST_F(SequenceLoad, ASpriteWithASequenceGetsItAndItsOrigin) {
    datafile::SpriteDef sprite;
    sprite.name = "spr_animated";
    // The sprite's own origin of 1 is there to be replaced: the loaded sprite must show the
    // sequence's origin, 6 and -3.
    sprite.originX = 1;
    sprite.hasSequence = true;
    sprite.sequence.name = "spr_animated";
    sprite.sequence.xorigin = 6;
    sprite.sequence.yorigin = -3;
    sprite.sequence.tracks = {Track("SpriteFramesTrack", "frames", {At(0, {Channel(0, {Field::Word(2)})})})};
    SequenceDef asset;
    asset.tracks = {Track("GroupTrack", "later")};
    // Capturing by reference is enough because the load below runs the writer while these locals
    // are alive. Sprites are written ahead of the sequences, and the last check depends on that
    // order.
    extraChunks = [&](datafile::DataFileWriter& writer) {
        datafile::WriteSprites(writer, {sprite}, true, {});
        datafile::WriteSequences(writer, {asset});
    };
    ASSERT_TRUE(Load({world::ObjectOf("obj")}));
    const CSprite* loaded = Sprite_Get(0);
    ASSERT_NE(loaded->sequence, nullptr);
    // The kind is checked before the cast, which would not itself notice an object of another
    // class.
    ASSERT_EQ(loaded->sequence->objectKind, OBJECT_KIND_SEQUENCE);
    const auto* sequence = static_cast<const CSequence*>(loaded->sequence);
    EXPECT_EQ(loaded->originX, 6);
    EXPECT_EQ(loaded->originY, -3);
    EXPECT_EQ(sequence->firstTrack->type, TRACK_SPRITE_FRAMES);
    EXPECT_FALSE(g_SequenceManager.ContainsSequence(sequence)) << "a sprite's sequence is not an asset";
    // Both loads draw ids from the same counter: if the sprite's frames track has id n, the
    // asset's group track has n + 1.
    EXPECT_EQ(Sequence(0)->firstTrack->id, sequence->firstTrack->id + 1) << "the sprites' tracks are made first";
}

}  // namespace
