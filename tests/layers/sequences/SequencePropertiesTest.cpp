// The script properties of sequences, instances, tracks, keyframe stores, keyframes, keys and
// evaluation nodes: every class's table, the conversions, checks, messages and side effects.
#include "ScriptPropertyAccess.h"
#include "SequenceTestSupport.h"

#include "layers/sequences/ScriptClasses.h"
#include "layers/sequences/SequenceManager.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using sequences::MakeArray;

// Drives the properties by name, as a script would, through the wrappers below. Reports are
// checked by position: a test takes a mark, does one write or read, and looks at what was captured
// after the mark.
class SequenceProperties : public sequences::SequenceTest {
protected:
    // The manager is global, so the sequences and instances a test made are cleared here, before
    // the base class takes down what it set up.
    void TearDown() override {
        g_SequenceManager.Clear();
        SequenceTest::TearDown();
    }

    static RValue* Cell(TVObjectBase* object, const char* name) { return sequences::PropertyCell(object, name); }
    // Without an index the property is read whole; with one, a single element is asked for, which
    // properties that are not arrays refuse with a report. The result belongs to the caller, who
    // frees it when done.
    static RValue Read(TVObjectBase* object, const char* name, int32_t index = PROPERTY_NO_INDEX) {
        return sequences::ReadProperty(object, name, index);
    }
    static double ReadReal(TVObjectBase* object, const char* name, int32_t index = PROPERTY_NO_INDEX) {
        return sequences::ReadPropertyReal(object, name, index);
    }
    // Gives an empty list if the property does not read as an array, so a comparison with the
    // expected numbers fails instead of reading a wrong union member. The items are taken as reals
    // without a check of their kind, and copied out before the array is freed.
    static std::vector<double> ReadReals(TVObjectBase* object, const char* name) {
        RValue result = Read(object, name);
        std::vector<double> reals;
        for (int32_t i = 0; Value_Kind(&result) == VALUE_ARRAY && i < result.array->length; ++i)
            reals.push_back(result.array->items[i].real);
        Value_Free(&result);
        return reals;
    }
    static std::vector<TVObjectBase*> ReadObjects(TVObjectBase* object, const char* name) {
        return sequences::ReadPropertyObjects(object, name);
    }
    static void Write(TVObjectBase* object, const char* name, RValue value, int32_t index = PROPERTY_NO_INDEX) {
        sequences::WriteProperty(object, name, value, index);
    }

    // The lines written since the mark.
    std::vector<std::string> Since(size_t mark) const {
        return {capture_.Lines().begin() + std::ptrdiff_t(mark), capture_.Lines().end()};
    }
    // A mark is the number of lines captured so far, so it stays valid as more are added.
    size_t Mark() const { return capture_.Lines().size(); }
    // Exactly one line was written since the mark, and it holds the text.
    void ExpectOneLine(size_t mark, const std::string& text, const std::string& what) const {
        const std::vector<std::string> lines = Since(mark);
        // The count must hold before the first line is read. The assertion leaves only this
        // helper, and the calling test goes on with its next check.
        ASSERT_EQ(lines.size(), 1u) << what;
        EXPECT_NE(lines[0].find(text), std::string::npos) << what << ": " << lines[0];
    }

    // The channel is set on the key itself because NewKeyframe files each key under the channel it
    // carries.
    template <typename K>
    static K* NewKey(int32_t channel) {
        auto* key = new K();
        key->channel = channel;
        return key;
    }
    // Builds a keyframe on its own, in no store, so that a test can pass it through a property
    // write as a script would.
    template <typename K>
    static Keyframe<K>* NewKeyframe(float frame, std::initializer_list<K*> keys) {
        auto* keyframe = new Keyframe<K>();
        keyframe->frame = frame;
        for (K* key : keys) {
            keyframe->channels->Insert(key->channel, key);
            // The keyframe now refers to the key, and the collector has to be told of it.
            GC_WriteBarrier(keyframe, key);
        }
        return keyframe;
    }

    // One capture per test, since gtest builds a new fixture for each, so reports from one test do
    // not show up in another.
    ReportCapture capture_;
};

// Every class in table order, with its prototype and every property in table order; element 0 of
// each scalar is refused.
TEST_F(SequenceProperties, EveryScriptClassHasItsPropertiesInTableOrder) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    auto* graphicKeyframe = NewKeyframe<CGraphicTrackKey>(0, {NewKey<CGraphicTrackKey>(0)});
    auto* messages = new CMessageEventKey();
    // One row per class. The names in properties must match the table in number and order, while
    // arrays lists those that may be indexed and are therefore left out of the scalar check. An
    // empty table means the class is checked by looking up its members only.
    const struct {
        TVObjectBase* object;
        std::span<const PropertyTableEntry> table;
        const char* className;
        const char* prototypeName;
        std::vector<const char*> properties;
        std::vector<const char*> arrays;  // read whole: no element check
    } classes[] = {
        {sequence, Sequence_ScriptProperties(), "Sequence", "SequencePrototype",
         {"name", "loopmode", "playbackSpeed", "playbackSpeedType", "length", "xorigin", "yorigin", "volume",
          "messageEventKeyframes", "momentKeyframes", "tracks"},
         {"messageEventKeyframes", "momentKeyframes", "tracks"}},
        {g_SequenceManager.CreateInstance(), SequenceInstance_ScriptProperties(), "SequenceInstance", "SequenceInstancePrototype",
         {"sequence", "headPosition", "headDirection", "speedScale", "volume", "paused", "finished", "activeTracks", "elementID",
          "async_load", "event_data"},
         {"activeTracks"}},
        {sequence->moments, {}, "SequenceKeyframeStore", "[[Object]]", {"keyframes"}, {"keyframes"}},
        {graphicKeyframe, Keyframe_ScriptProperties(), "SequenceKeyframe", "SequenceKeyframePrototype",
         {"frame", "length", "stretch", "disabled", "channels"}, {"channels"}},
        {new CMomentEventKey(), TrackKey_ScriptProperties(TRACK_MOMENT), "SequenceKeyframeData", "SequenceKeyframeDataPrototype",
         {"channel"}, {}},
        {new CGraphicTrackKey(), TrackKey_ScriptProperties(TRACK_GRAPHIC), "SequenceGraphicKeyframeData",
         "SequenceGraphicKeyframeDataPrototype", {"channel", "spriteIndex"}, {}},
        {new CAudioTrackKey(), TrackKey_ScriptProperties(TRACK_AUDIO), "SequenceAudioKeyframeData",
         "SequenceAudioKeyframeDataPrototype", {"channel", "soundIndex", "emitterIndex", "playbackMode"}, {}},
        {new CRealTrackKey(), TrackKey_ScriptProperties(TRACK_REAL), "SequenceRealKeyframeData", "SequenceRealKeyframeDataPrototype",
         {"channel", "value", "curve"}, {}},
        {new CColorTrackKey(), TrackKey_ScriptProperties(TRACK_COLOUR), "SequenceColourKeyframeData",
         "SequenceColourKeyframeDataPrototype", {"channel", "color", "colour", "curve"}, {"color", "colour"}},
        {new CBoolTrackKey(), TrackKey_ScriptProperties(TRACK_BOOL), "SequenceBoolKeyframeData", "SequenceBoolKeyframeDataPrototype",
         {"channel", "value"}, {}},
        {new CStringTrackKey(), TrackKey_ScriptProperties(TRACK_STRING), "SequenceStringKeyframeData",
         "SequenceStringKeyframeDataPrototype", {"channel", "value"}, {}},
        {new CSequenceTrackKey(), TrackKey_ScriptProperties(TRACK_SEQUENCE), "SequenceSequenceKeyframeData",
         "SequenceSequenceKeyframeDataPrototype", {"channel", "sequence"}, {}},
        {new CSpriteFramesTrackKey(), TrackKey_ScriptProperties(TRACK_SPRITE_FRAMES), "SequenceSpriteFramesKeyframeData",
         "SequenceSpriteFramesKeyframeDataPrototype", {"channel", "imageIndex"}, {}},
        {new CInstanceTrackKey(), TrackKey_ScriptProperties(TRACK_INSTANCE), "SequenceInstanceKeyframeData",
         "SequenceInstanceKeyframeDataPrototype", {"channel", "objectIndex"}, {}},
        {messages, TrackKey_ScriptProperties(TRACK_MESSAGE_EVENT), "SequenceMessageEventKeyframeData",
         "SequenceMessageEventKeyframeDataPrototype", {"channel", "events"}, {"events"}},
        {new CTextTrackKey(), TrackKey_ScriptProperties(TRACK_TEXT), "SequenceTextKeyframeData", "SequenceTextKeyframeDataPrototype",
         {"channel", "text", "wrap", "alignmentV", "alignmentH", "fontIndex"}, {}},
        {new CParticleTrackKey(), TrackKey_ScriptProperties(TRACK_PARTICLE), "SequenceParticleKeyframeData",
         "SequenceParticleKeyframeDataPrototype", {"channel", "particleSystemIndex"}, {}},
        {TrackEvalNode::Create(), TrackEvalNode_ScriptProperties(), "SequenceEvalNode", "SequenceEvalNodePrototype",
         {"posx", "posy", "rotation", "scalex", "scaley", "xorigin", "yorigin", "gain", "pitch", "falloff", "imageindex",
          "imagespeed", "matrix", "colormultiply", "colourmultiply", "coloradd", "colouradd", "spriteIndex", "emitterIndex",
          "soundIndex", "instanceID", "sequenceID", "sequence", "frameSizeX", "frameSizeY", "characterSpacing", "lineSpacing",
          "paragraphSpacing", "track", "parent", "activeTracks"},
         {"matrix", "colormultiply", "colourmultiply", "coloradd", "colouradd", "activeTracks"}},
        {Track_Create(TRACK_GRAPHIC), Track_ScriptProperties(TRACK_GRAPHIC), "SequenceTrack", "SequenceTrackPrototype",
         {"type", "name", "subType", "traits", "tracks", "visible", "enabled", "linked", "linkedTrack", "keyframes"},
         {"tracks", "keyframes"}},
        {Track_Create(TRACK_REAL), Track_ScriptProperties(TRACK_REAL), "SequenceRealTrack", "SequenceRealTrackPrototype",
         {"type", "name", "subType", "traits", "tracks", "visible", "enabled", "linked", "linkedTrack", "keyframes",
          "interpolation"},
         {"tracks", "keyframes"}},
        {Track_Create(TRACK_COLOUR), Track_ScriptProperties(TRACK_COLOUR), "SequenceColourTrack", "SequenceColourPrototype",
         {"type", "name", "subType", "traits", "tracks", "visible", "enabled", "linked", "linkedTrack", "keyframes",
          "interpolation"},
         {"tracks", "keyframes"}},
        {Track_Create(TRACK_CLIP_MASK), Track_ScriptProperties(TRACK_CLIP_MASK), "SequenceClipMaskTrack",
         "SequenceClipMaskTrackPrototype",
         {"type", "name", "subType", "traits", "tracks", "visible", "enabled", "linked", "linkedTrack", "keyframes", "mask",
          "subject"},
         {"tracks", "keyframes"}},
    };
    for (const auto& c : classes) {
        EXPECT_STREQ(c.object->className, c.className);
        // The prototype is read right after, so a missing one has to end the test here.
        ASSERT_NE(c.object->prototype, nullptr) << c.className;
        EXPECT_STREQ(c.object->prototype->className, c.prototypeName) << c.className;
        // The keyframe store has no table to compare, but its member is still looked up and read
        // below.
        if (!c.table.empty()) {
            std::vector<const char*> names;
            for (const PropertyTableEntry& entry : c.table) names.push_back(entry.name);
            // Equal sizes come first, as the loop after it indexes both lists with the same
            // number.
            ASSERT_EQ(names.size(), c.properties.size()) << c.className;
            for (size_t i = 0; i < names.size(); ++i) EXPECT_STREQ(names[i], c.properties[i]) << c.className << " row " << i;
        }
        for (const char* property : c.properties) {
            ASSERT_NE(Cell(c.object, property), nullptr) << c.className << "." << property;
            const size_t mark = Mark();
            RValue whole = Read(c.object, property);
            EXPECT_NE(Value_Kind(&whole), uint32_t(VALUE_UNSET)) << c.className << "." << property;
            Value_Free(&whole);
            // Reading a property whole must not report anything. That also keeps the mark good for
            // the indexed read further down.
            EXPECT_TRUE(Since(mark).empty()) << c.className << "." << property;
            // The names are compared as text, since two equal literals need not share an address.
            if (std::find_if(c.arrays.begin(), c.arrays.end(), [&](const char* a) { return std::string(a) == property; }) !=
                c.arrays.end())
                continue;
            // Even element 0 is refused on a scalar, with exactly one report.
            RValue element = Read(c.object, property, 0);
            Value_Free(&element);
            ExpectOneLine(mark, "trying to index a property which is not an array", std::string(c.className) + "." + property);
        }
    }
}

TEST_F(SequenceProperties, SequenceValuesAreConvertedAndHeldInRange) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    size_t mark = Mark();
    // The fraction is cut off, not rounded: 2.9 becomes 2, which is still in range and so is taken
    // without a report.
    Write(sequence, "loopmode", RealValue(2.9));
    EXPECT_EQ(sequence->loopmode, 2);
    EXPECT_TRUE(Since(mark).empty());
    // The values just outside 0 to 2 on either side are reported and leave the mode at 2. The
    // report prints the number as a real with six decimals.
    for (const auto& [value, text] : {std::pair{3.0, "3.000000"}, std::pair{-1.0, "-1.000000"}}) {
        mark = Mark();
        Write(sequence, "loopmode", RealValue(value));
        ExpectOneLine(mark, std::string("Trying to set loopmode property of sequence to out-of-bounds value ") + text, text);
        EXPECT_EQ(sequence->loopmode, 2);
    }
    mark = Mark();
    // The value 1 would be valid, so it is the index alone that gets this write refused.
    Write(sequence, "loopmode", RealValue(1), 0);
    ExpectOneLine(mark, "trying to index a property which is not an array", "indexed loopmode");
    EXPECT_EQ(sequence->loopmode, 2);
    mark = Mark();
    Write(sequence, "playbackSpeedType", RealValue(2));
    ExpectOneLine(mark, "Trying to set playbackSpeedType property of sequence to out-of-bounds value 2.000000", "speed type");

    // Unlike the mode, a length below 0 is not refused but raised to 0.
    Write(sequence, "length", RealValue(-5));
    EXPECT_EQ(sequence->length, 0.0f);
    for (double volume : {0.0, -1.0}) {
        // Set back to 1 before each write, so the second pass can't pass on the 0 left by the
        // first.
        sequence->volume = 1;
        Write(sequence, "volume", RealValue(volume));
        EXPECT_EQ(sequence->volume, 0.0f) << volume;
    }
    // A string that holds a number is converted when the property is a real.
    Write(sequence, "playbackSpeed", StringValue("12.5"));
    EXPECT_EQ(sequence->playbackSpeed, 12.5f);
    CSequenceInstance* instance = g_SequenceManager.CreateInstance();
    // The speed scale has no lower limit, since a negative one plays the sequence backward.
    Write(instance, "speedScale", RealValue(-2));
    EXPECT_EQ(ReadReal(instance, "speedScale"), -2.0);

    RValue name = Read(sequence, "name");
    ASSERT_EQ(Value_Kind(&name), uint32_t(VALUE_STRING));
    EXPECT_STREQ(Value_GetArgString(&name, 0), "");
    Value_Free(&name);
    // A number is turned into text for a string property, and a whole one gets no decimals.
    Write(sequence, "name", RealValue(7));
    EXPECT_STREQ(sequence->name, "7");
}

TEST_F(SequenceProperties, SequenceTrackListsReadAndReplace) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    size_t mark = Mark();
    // The list is empty, so even index 0 is past its end and is reported together with the count.
    RValue none = Read(sequence, "tracks", 0);
    ExpectOneLine(mark, "trying to access index 0 from an array with 0 elements", "empty list");
    Value_Free(&none);

    CSequenceBaseTrack* a = Track_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* b = Track_Create(TRACK_GROUP);
    // A sequence puts the array into its list back to front: {a, b} gives b first and a last. The
    // child list of a track keeps the order of its array instead.
    Write(sequence, "tracks", MakeArray({ObjectValue(a), ObjectValue(b)}));
    EXPECT_EQ(ReadObjects(sequence, "tracks"), (std::vector<TVObjectBase*>{b, a}));
    // The index counts along the list and not along the array that was written, so 1 gives a.
    RValue second = Read(sequence, "tracks", 1);
    EXPECT_EQ(second.object, a);
    EXPECT_EQ(sequence->lastTrack, a);
    // An empty array is a valid value and clears the list at both ends. The dropped tracks are
    // unlinked too, so none still points at a former neighbour.
    Write(sequence, "tracks", MakeArray({}));
    EXPECT_EQ(sequence->firstTrack, nullptr);
    EXPECT_EQ(sequence->lastTrack, nullptr);
    EXPECT_EQ(a->next, nullptr) << "a dropped track is linked to nothing";
}

TEST_F(SequenceProperties, SequenceKeyframeArraysTakeOnlyKeyframesOfTheirKeyClass) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    auto* moment = NewKeyframe<CMomentEventKey>(3, {NewKey<CMomentEventKey>(0)});
    auto* later = NewKeyframe<CMomentEventKey>(9, {NewKey<CMomentEventKey>(0)});
    // Written with frame 9 before frame 3, and read back the same way.
    Write(sequence, "momentKeyframes", MakeArray({ObjectValue(later), ObjectValue(moment)}));
    EXPECT_EQ(ReadObjects(sequence, "momentKeyframes"), (std::vector<TVObjectBase*>{later, moment})) << "not sorted";

    auto* graphic = NewKeyframe<CGraphicTrackKey>(1, {NewKey<CGraphicTrackKey>(0)});
    // The index column separates the two kinds of refusal. The first three rows pass whole arrays
    // with an entry of the wrong class, and the last passes a good keyframe but asks to set a
    // single element.
    const struct {
        const char* what;
        const char* property;
        RValue value;
        int32_t index;
        const char* report;
    } refused[] = {
        {"a track among moments", "momentKeyframes", MakeArray({ObjectValue(moment), ObjectValue(Track_Create(TRACK_GROUP))}),
         PROPERTY_NO_INDEX, "Invalid value found in keyframe array passed to keyframes property"},
        {"a graphic keyframe among moments", "momentKeyframes", MakeArray({ObjectValue(graphic)}), PROPERTY_NO_INDEX,
         "Invalid value found in keyframe array passed to keyframes property"},
        {"a moment among message events", "messageEventKeyframes", MakeArray({ObjectValue(moment)}), PROPERTY_NO_INDEX,
         "Invalid value found in keyframe array passed to keyframes property"},
        {"one element", "momentKeyframes", ObjectValue(moment), 0,
         "Can't currently set an individual element of the keyframes property"},
    };
    for (const auto& c : refused) {
        const size_t mark = Mark();
        Write(sequence, c.property, c.value, c.index);
        ExpectOneLine(mark, c.report, c.what);
    }
    // Nothing of a refused array is taken. The first row has a valid moment ahead of its track,
    // and still both old keyframes are in place afterwards.
    EXPECT_EQ(ReadObjects(sequence, "momentKeyframes"), (std::vector<TVObjectBase*>{later, moment}));
    EXPECT_EQ(sequence->messageEvents->count, 0);

    // A store's own member replaces its keyframes the same way.
    Write(sequence->moments, "keyframes", MakeArray({ObjectValue(moment)}));
    EXPECT_EQ(ReadObjects(sequence->moments, "keyframes"), (std::vector<TVObjectBase*>{moment}));
}

TEST_F(SequenceProperties, TrackFlagsAddAndRemoveTheirTags) {
    CSequenceBaseTrack* track = Track_Create(TRACK_GRAPHIC);
    // A track that has no tags may have no map for them either, which counts as 0.
    auto tagCount = [track] { return track->tags ? track->tags->count : 0; };
    // The tag stands for the opposite of the property: writing false adds the invisible tag, and
    // writing true removes it.
    Write(track, "visible", BoolValue(false));
    EXPECT_EQ(tagCount(), 1);
    ASSERT_NE(track->FindTag(TRACK_TAG_INVISIBLE), nullptr);
    Write(track, "visible", RealValue(0));
    EXPECT_EQ(tagCount(), 1) << "a second false changes nothing";
    EXPECT_EQ(ReadReal(track, "visible"), 0.0);
    Write(track, "enabled", RealValue(0));
    EXPECT_FALSE(track->IsEnabled());
    // The tags are independent. Taking away the invisible one leaves the tag that disabled the
    // track, so the count goes from 2 to 1 and not to 0.
    Write(track, "visible", RealValue(1));
    EXPECT_EQ(track->FindTag(TRACK_TAG_INVISIBLE), nullptr);
    EXPECT_EQ(tagCount(), 1);
    EXPECT_EQ(ReadReal(track, "visible"), 1.0);

    Write(track, "name", StringValue("image_index"));
    EXPECT_STREQ(track->name, "image_index");
    // The expected subType comes from a second track that is given the same name directly and run
    // through the same conversion, so the test does not depend on its number.
    auto* probe = Track_Create(TRACK_GRAPHIC);
    probe->name = MemoryManager_StrDup("image_index");
    Track_NameToSubType(probe);
    EXPECT_EQ(track->subType, probe->subType) << "a new name derives the subType again";
    // Guards the comparison above, which would also hold if both tracks had stayed at 0.
    EXPECT_NE(track->subType, 0);
}

TEST_F(SequenceProperties, TrackChildListsKeepTheArrayOrderAndRefuseLoops) {
    CSequenceBaseTrack* group = Track_Create(TRACK_GROUP);
    CSequenceBaseTrack* a = Track_Create(TRACK_GRAPHIC);
    CSequenceBaseTrack* b = Track_Create(TRACK_REAL);
    // The children keep the order of the array, and each gets this track as its parent.
    Write(group, "tracks", MakeArray({ObjectValue(a), ObjectValue(b)}));
    EXPECT_EQ(ReadObjects(group, "tracks"), (std::vector<TVObjectBase*>{a, b}));
    EXPECT_EQ(a->parent, group);
    EXPECT_EQ(b->parent, group);

    // A track under a, and the refused arrays: each would make a loop.
    CSequenceBaseTrack* inner = Track_Create(TRACK_GROUP);
    // The tree is now group with children a and b, and inner under a. That makes a and group the
    // ancestors of inner, which the rows below try to put beneath it.
    Write(a, "tracks", MakeArray({ObjectValue(inner)}));
    const struct {
        const char* what;
        CSequenceBaseTrack* owner;
        RValue value;
        const char* report;
    } refused[] = {
        {"one track twice", inner, MakeArray({ObjectValue(b), ObjectValue(b)}), "Entry 1 in array passed to tracks property is not a track"},
        {"the track itself", inner, MakeArray({ObjectValue(inner)}), "Entry 0 in array passed to tracks property is not a track"},
        {"an ancestor", inner, MakeArray({ObjectValue(b), ObjectValue(group)}), "Entry 1 in array passed to tracks property is not a track"},
        {"the parent", inner, MakeArray({ObjectValue(a)}), "Entry 0 in array passed to tracks property is not a track"},
        {"no track", group, MakeArray({ObjectValue(a), RealValue(3)}), "Entry 1 in array passed to tracks property is not a track"},
    };
    // Each row is refused with one report that gives the position of the first bad entry, counted
    // from 0. Where b stands twice, for example, entry 0 is fine and entry 1 is the one reported.
    for (const auto& c : refused) {
        const size_t mark = Mark();
        Write(c.owner, "tracks", c.value);
        ExpectOneLine(mark, c.report, c.what);
    }
    // The whole array is checked before any track is moved. Two rows have b ahead of their bad
    // entry, yet inner has no child and b is still under group.
    EXPECT_EQ(inner->firstChild, nullptr);
    EXPECT_EQ(ReadObjects(group, "tracks"), (std::vector<TVObjectBase*>{a, b}));

    // A track taken from another list leaves it first: one parent, one list.
    Write(inner, "tracks", MakeArray({ObjectValue(b)}));
    EXPECT_EQ(b->parent, inner);
    EXPECT_EQ(ReadObjects(group, "tracks"), (std::vector<TVObjectBase*>{a}));
    // The last pointer has to step back from b to a, or the next track added would be hung on one
    // that is no longer in the list.
    EXPECT_EQ(group->lastChild, a);
    CSequence* sequence = g_SequenceManager.CreateSequence();
    // The two tracks come from different parents, a from group and b from inner, and both lists
    // end up empty. The sequence again reverses the array, so it reads a, b.
    Write(sequence, "tracks", MakeArray({ObjectValue(b), ObjectValue(a)}));
    EXPECT_EQ(ReadObjects(sequence, "tracks"), (std::vector<TVObjectBase*>{a, b}));
    EXPECT_EQ(group->firstChild, nullptr);
    EXPECT_EQ(inner->firstChild, nullptr);
    // A sequence is not a track, so a track at its top level has no parent.
    EXPECT_EQ(b->parent, nullptr);
    // The move works the other way too: b leaves the list of the sequence when a track takes it,
    // and the end of that list goes back to a.
    Write(group, "tracks", MakeArray({ObjectValue(b)}));
    EXPECT_EQ(ReadObjects(sequence, "tracks"), (std::vector<TVObjectBase*>{a}));
    EXPECT_EQ(sequence->lastTrack, a);
}

TEST_F(SequenceProperties, TrackKeyframesKeepTheirOrderAndTheirKeyClass) {
    auto* track = static_cast<CSequenceRealTrack*>(Track_Create(TRACK_REAL));
    auto* k1 = NewKeyframe<CRealTrackKey>(1, {NewKey<CRealTrackKey>(0)});
    auto* k2 = NewKeyframe<CRealTrackKey>(5, {NewKey<CRealTrackKey>(0)});
    // The array order is kept here as well, with frame 5 ahead of frame 1.
    Write(track, "keyframes", MakeArray({ObjectValue(k2), ObjectValue(k1)}));
    EXPECT_EQ(ReadObjects(track, "keyframes"), (std::vector<TVObjectBase*>{k2, k1}));

    size_t mark = Mark();
    // The colour keyframe has no keys in it, so it is refused for its own class and not for what
    // it holds. The two keyframes already in the store stay.
    Write(track, "keyframes", MakeArray({ObjectValue(NewKeyframe<CColorTrackKey>(0, {}))}));
    ExpectOneLine(mark, "Invalid value found in keyframe array passed to keyframes property", "a colour keyframe");
    EXPECT_EQ(track->store->count, 2);
    mark = Mark();
    // A group track has no keyframe store. Writing reports that, even for an empty array, while
    // reading answers -1.
    Write(Track_Create(TRACK_GROUP), "keyframes", MakeArray({}));
    ExpectOneLine(mark, "Track data is corrupted", "no store");
    EXPECT_EQ(ReadReal(Track_Create(TRACK_GROUP), "keyframes"), -1.0);

    mark = Mark();
    Write(track, "interpolation", RealValue(2));
    ExpectOneLine(mark, "Trying to set interpolation property of track to out-of-bounds value 2.000000", "interpolation");
    // The value 2 was refused, so the track still has the 0 it was created with.
    EXPECT_EQ(track->interpolation, 0);
    Write(track, "interpolation", RealValue(1));
    EXPECT_EQ(track->interpolation, 1);
}

TEST_F(SequenceProperties, ChannelsReadSortedWholeAndBySlotAndTakeOnlyTheirKeyClass) {
    // The keys go in as 3, 1, 2, so that a sorted read can be told from one in the order of
    // insertion.
    auto* k3 = NewKey<CGraphicTrackKey>(3);
    auto* k1 = NewKey<CGraphicTrackKey>(1);
    auto* k2 = NewKey<CGraphicTrackKey>(2);
    auto* keyframe = NewKeyframe<CGraphicTrackKey>(0, {k3, k1, k2});
    EXPECT_EQ(ReadObjects(keyframe, "channels"), (std::vector<TVObjectBase*>{k1, k2, k3}));
    // An indexed read follows the slots of the map and not the sorted order, so the expected key
    // is whichever one a walk over the map meets first.
    TVObjectBase* firstSlot = nullptr;
    keyframe->channels->ForEach([&firstSlot](auto& element) { firstSlot = firstSlot ? firstSlot : element.value; });
    RValue element = Read(keyframe, "channels", 0);
    EXPECT_EQ(element.object, firstSlot);

    const size_t mark = Mark();
    auto* text = NewKey<CTextTrackKey>(4);
    // The first entry is valid and the second has a key of another class. The array is refused as
    // a whole, and the three channels stay.
    Write(keyframe, "channels", MakeArray({ObjectValue(k1), ObjectValue(text)}));
    ExpectOneLine(mark, "Entry 1 in array passed to channels property is not an keyframe channel", "a key of another class");
    EXPECT_EQ(keyframe->channels->count, 3);

    auto* again = NewKey<CGraphicTrackKey>(1);
    // Channel 1 is named twice, by k1 and then by again, and the later key replaces the earlier.
    // The write also replaces the old set, so channel 3 is gone.
    Write(keyframe, "channels", MakeArray({ObjectValue(k1), ObjectValue(k2), ObjectValue(again)}));
    EXPECT_EQ(ReadObjects(keyframe, "channels"), (std::vector<TVObjectBase*>{again, k2})) << "a later key of a channel wins";
}

TEST_F(SequenceProperties, ColourKeysPackTheirArrayAndDropTheirCurve) {
    auto* key = new CColorTrackKey();
    // A curve is set beforehand so that the test can see the colour write drop it. An index of -1
    // means the key has none.
    key->curve.curveIndex = 3;
    // Scripts give alpha, red, green, blue. The key packs alpha into the top byte and red into the
    // lowest, so {1, 1, 0, 0} becomes 0xFF0000FF, and reading unpacks it in the same order.
    Write(key, "colour", MakeArray({RealValue(1), RealValue(1), RealValue(0), RealValue(0)}));
    EXPECT_EQ(uint32_t(key->colour), 0xFF0000FFu) << "opaque red";
    EXPECT_EQ(key->curve.curveIndex, -1);
    EXPECT_EQ(ReadReals(key, "color"), (std::vector<double>{1, 1, 0, 0}));
    size_t mark = Mark();
    // A colour array needs its four elements. With three nothing is written and the packed value
    // stays.
    Write(key, "color", MakeArray({RealValue(1), RealValue(1), RealValue(0)}));
    ExpectOneLine(mark, "Invalid array passed to color property", "three elements");
    EXPECT_EQ(uint32_t(key->colour), 0xFF0000FFu);
    mark = Mark();
    // The elements are 0 to 3, so 4 is the first index past the end.
    ReadReal(key, "colour", 4);
    ExpectOneLine(mark, "trying to access index 4 from an array with 4 elements", "element 4");
    // A plain number is stored as the packed colour just as it is, without any unpacking or
    // reordering.
    Write(key, "colour", RealValue(0x80FF00));
    EXPECT_EQ(key->colour, 0x80FF00);
}

TEST_F(SequenceProperties, CurvesAreTakenOnlyFromCurveObjects) {
    // The first curve is in the table and has an id, and the second is a bare object outside it. A
    // key refers to them in different ways: by index to the first, by pointer to the second.
    CAnimCurve* tabled = NewCurve("tabled", {});
    auto* loose = new CAnimCurve();
    auto* key = new CRealTrackKey();
    Write(key, "curve", ObjectValue(tabled));
    EXPECT_EQ(key->curve.curveIndex, tabled->id);
    EXPECT_EQ(key->curve.embedded, 0);
    RValue read = Read(key, "curve");
    EXPECT_EQ(read.object, tabled);

    // Not a curve: the key keeps the curve it has, and a number is no curve index.
    const int32_t otherId = NewCurve("other", {})->id;
    size_t mark = Mark();
    // The number is the id of an existing curve and is still not accepted. A real key ignores it
    // without a report, unlike the colour key below.
    Write(key, "curve", RealValue(otherId));
    EXPECT_TRUE(Since(mark).empty());
    EXPECT_EQ(key->curve.curveIndex, tabled->id);

    auto* colour = new CColorTrackKey();
    // A curve outside the table is held as an embedded one, and the index is -1 so that only one
    // of the two references is in force.
    Write(colour, "curve", ObjectValue(loose));
    EXPECT_EQ(colour->curve.embedded, 1);
    EXPECT_EQ(colour->curve.embeddedCurve, loose);
    EXPECT_EQ(colour->curve.curveIndex, -1);
    mark = Mark();
    Write(colour, "curve", RealValue(otherId));
    ExpectOneLine(mark, "Invalid curve passed to curve property of keyframe channel", "no curve by index");
    EXPECT_EQ(colour->curve.embeddedCurve, loose);

    // A key has either a fixed value or a curve, so writing the value takes the curve away, and
    // the property then reads -1 instead of an object.
    Write(key, "value", RealValue(4));
    EXPECT_EQ(key->value, 4.0f);
    EXPECT_EQ(key->curve.curveIndex, -1) << "a value drops the curve";
    EXPECT_EQ(ReadReal(key, "curve"), -1.0);
}

TEST_F(SequenceProperties, KeyFieldsConvertAsTheirRowsSay) {
    auto* text = new CTextTrackKey();
    // The two alignments get different values, so a write that hit the wrong one, or both, would
    // show.
    Write(text, "alignmentV", RealValue(1));
    Write(text, "alignmentH", RealValue(2));
    RValue vertical = Read(text, "alignmentV");
    EXPECT_EQ(Value_Kind(&vertical), uint32_t(VALUE_INT32));
    EXPECT_EQ(vertical.v32, 1);
    RValue horizontal = Read(text, "alignmentH");
    EXPECT_EQ(horizontal.v32, 2);
    Write(text, "text", StringValue("hello"));
    EXPECT_STREQ(text->text, "hello");

    CSequence* nested = g_SequenceManager.CreateSequence();
    auto* key = new CSequenceTrackKey();
    // The key keeps only the id of the sequence; reading looks the id up again and gives back the
    // object.
    Write(key, "sequence", ObjectValue(nested));
    EXPECT_EQ(key->sequenceIndex, nested->id);
    RValue read = Read(key, "sequence");
    EXPECT_EQ(read.object, nested);
    const size_t mark = Mark();
    // No sequence has this number, so the write is reported and the old id stays.
    Write(key, "sequence", RealValue(nested->id + 5));
    ExpectOneLine(mark, "Invalid sequence passed to sequence property of keyframe channel", "an unknown number");
    const size_t track = Mark();
    // The value is an object, but of another class, and gets the same report as an unknown number.
    Write(key, "sequence", ObjectValue(Track_Create(TRACK_SEQUENCE)));
    ExpectOneLine(track, "Invalid sequence passed to sequence property of keyframe channel", "a track");
    EXPECT_EQ(key->sequenceIndex, nested->id);

    auto* events = new CMessageEventKey();
    Write(events, "events", MakeArray({StringValue("a"), StringValue("b")}));
    ASSERT_EQ(events->eventCount, 2);
    EXPECT_STREQ(events->events[1], "b");
    const size_t refused = Mark();
    // The first entry is a good string and still isn't taken, as one bad entry refuses the whole
    // array. The key keeps its two events.
    Write(events, "events", MakeArray({StringValue("c"), RealValue(1)}));
    ExpectOneLine(refused, "Entry 1 in array passed to events property is not a string", "a number among the events");
    EXPECT_EQ(events->eventCount, 2);

    auto* audio = new CAudioTrackKey();
    Write(audio, "soundIndex", RealValue(7.9));
    EXPECT_EQ(audio->soundIndex, 7);
    auto* boolean = new CBoolTrackKey();
    // A bool is true from a fraction as well: 0.7 reads back as 1, where cutting it to an integer
    // would have given 0.
    Write(boolean, "value", RealValue(0.7));
    EXPECT_EQ(ReadReal(boolean, "value"), 1.0);
}

TEST_F(SequenceProperties, NodeWritesSetTheirBitsAndRebuildTheMatrix) {
    TrackEvalNode* node = TrackEvalNode::Create();
    // A node needs its track here because some properties, such as the character spacing below,
    // depend on the type of the track.
    node->track = Track_Create(TRACK_GRAPHIC);
    // The number is 0xFF0000, and a node takes its red from bits 16 to 23, whereas a colour key
    // has red in the lowest byte. The top byte is 0, so the read gives alpha 0 and red 1.
    Write(node, "colormultiply", RealValue(16711680));
    EXPECT_EQ(ReadReals(node, "colormultiply"), (std::vector<double>{0, 1, 0, 0}));
    EXPECT_EQ(node->colormultiply[0], 1.0f) << "the node keeps red first";
    EXPECT_TRUE(node->setBits & 0x400);
    // Cleared so that the next checks see only the bits set by the writes that follow.
    node->setBits = 0;
    // Element 1 is red in the script's order of alpha first, which is slot 0 in the node. Writing
    // one element changes the value but sets no bit, unlike writing the whole colour.
    Write(node, "colourmultiply", RealValue(0.5), 1);
    EXPECT_EQ(node->colormultiply[0], 0.5f);
    EXPECT_EQ(node->setBits, 0u);
    size_t mark = Mark();
    Write(node, "coloradd", MakeArray({RealValue(1)}));
    ExpectOneLine(mark, "Invalid array passed to colorAdd property", "one element");

    mark = Mark();
    // The matrix has elements 0 to 15. The refused write leaves the bits alone too.
    Write(node, "matrix", RealValue(1), 16);
    ExpectOneLine(mark, "Trying to access index 16 from an array with 16 elements", "element 16");
    EXPECT_EQ(node->setBits, 0u);
    std::vector<RValue> items;
    // Each element gets its own index as its value, so a shifted or reordered copy would show.
    for (int32_t i = 0; i < 16; ++i) items.push_back(RealValue(i));
    Write(node, "matrix", MakeArray(items));
    EXPECT_EQ(node->setBits, 0xC100u);
    EXPECT_EQ(node->matrix[15], 15.0f);

    Write(node, "posx", RealValue(10));
    // The rebuilt matrix replaces the one written above: its element 12 held 12 and is now 10 - 4
    // = 6.
    Write(node, "xorigin", RealValue(4));
    EXPECT_EQ(node->matrix[12], 6.0f) << "rebuilt: moved by the position less the origin";
    // An exact comparison: the origin adds its override bit, and the position written just before
    // it adds none.
    EXPECT_EQ(node->overrideBits, TRACK_OVERRIDE_X_ORIGIN);
    Write(node, "imageindex", RealValue(3));
    EXPECT_TRUE(node->overrideBits & TRACK_OVERRIDE_IMAGE_INDEX);

    // The track is a graphic one, so the write has no effect and the property reads -1. Once the
    // node is given a text track, the same write is kept and sets its bit.
    Write(node, "characterSpacing", RealValue(3));
    EXPECT_EQ(ReadReal(node, "characterSpacing"), -1.0);
    EXPECT_FALSE(node->setBits & 0x200000) << "ignored off a text track";
    EXPECT_EQ(ReadReal(node, "instanceID"), -4.0);
    node->spriteIndex = 5;
    EXPECT_EQ(ReadReal(node, "spriteIndex"), 5.0);
    node->track = Track_Create(TRACK_TEXT);
    Write(node, "characterSpacing", RealValue(3));
    EXPECT_EQ(ReadReal(node, "characterSpacing"), 3.0);
    EXPECT_TRUE(node->setBits & 0x200000);
}

TEST_F(SequenceProperties, InstanceHeadsAndSequencesFollowTheirRules) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    // The length is the upper limit of the head in the writes below.
    sequence->length = 60;
    CSequenceInstance* instance = g_SequenceManager.CreateInstance();
    const size_t byObject = Mark();
    Write(instance, "sequence", ObjectValue(sequence));
    EXPECT_EQ(instance->sequenceIndex, sequence->id);
    // This line is written for a change that succeeds, not only for refused ones, so a test that
    // counts reports has to allow for it.
    ExpectOneLine(byObject, "setting sequence ID " + std::to_string(sequence->id) + "!!!", "a sequence object");
    Write(instance, "headPosition", RealValue(-5));
    EXPECT_EQ(instance->headPosition, 0.0f);
    // The head is held between 0 and the length, and the previous head is set along with it, so
    // both are at 60 after the write.
    Write(instance, "headPosition", RealValue(1000));
    EXPECT_EQ(instance->headPosition, 60.0f);
    EXPECT_EQ(instance->previousHeadPosition, 60.0f);
    Write(instance, "headDirection", RealValue(-3));
    // Only the sign counts for the direction: -3 is stored as -1, and 0 has no sign and leaves it
    // as it was.
    Write(instance, "headDirection", RealValue(0));
    EXPECT_EQ(instance->headDirection, -1.0f);
    Write(instance, "volume", RealValue(-1));
    EXPECT_EQ(instance->volume, 0.0f);

    // The three refusals are told apart by their text: an object value without an object, an
    // object of another class, and a number that names no sequence.
    const struct {
        RValue value;
        const char* line;
    } cases[] = {
        {ObjectValue(nullptr), "sequence property - invalid sequence specified"},
        {ObjectValue(Track_Create(TRACK_GROUP)), "sequence property - specified object is not a sequence"},
        {RealValue(sequence->id + 9), "sequence property - specified sequence does not exist"},
    };
    for (const auto& c : cases) {
        const size_t mark = Mark();
        Write(instance, "sequence", c.value);
        ExpectOneLine(mark, c.line, c.line);
        EXPECT_EQ(instance->sequenceIndex, sequence->id);
    }
    const size_t mark = Mark();
    Write(instance, "sequence", RealValue(sequence->id));
    ExpectOneLine(mark, "setting sequence ID", "a number that names a sequence");
    RValue read = Read(instance, "sequence");
    EXPECT_EQ(read.object, sequence);
    // Set directly, since a write through the property would have refused an index without a
    // sequence.
    instance->sequenceIndex = 40;
    EXPECT_EQ(ReadReal(instance, "sequence"), 40.0) << "an index that names none reads as the number";
    EXPECT_EQ(ReadReal(instance, "elementID"), -1.0) << "no room";
}

TEST_F(SequenceProperties, ClipMasksTakeOnlyTracksOfTheirPart) {
    auto* clip = static_cast<CSequenceClipMaskTrack*>(Track_Create(TRACK_CLIP_MASK));
    // This track has the type made for the mask part, which is the one the property accepts.
    CSequenceBaseTrack* mask = Track_Create(TRACK_CLIP_MASK_MASK);
    Write(clip, "mask", ObjectValue(mask));
    EXPECT_EQ(clip->mask, mask);
    const size_t mark = Mark();
    // The same track that was good as a mask is refused as a subject, so each property checks for
    // the type of its own part. The subject stays unset and reads -1.
    Write(clip, "subject", ObjectValue(mask));
    ExpectOneLine(mark, "Attempting to set subject track to an invalid value", "a mask as subject");
    EXPECT_EQ(ReadReal(clip, "subject"), -1.0);
}

}  // namespace
