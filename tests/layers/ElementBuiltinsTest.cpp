// The element builtins of backgrounds, sprites, single tiles and sequences: their two defaults,
// their messages, the creates that attach run-time parts only in the running room, and the
// sequence instance that the sequence builtins read and steer.
#include "LayerBuiltinWorld.h"

#include "core/rooms/RoomTable.h"
#include "layers/LayerRuntime.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/Track.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ScriptRef.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two rooms: the running "rm_a" with the layer "things" (id 1), and "rm_b" with "others" (id 2).
// Sequence elements get their instances as a running room's do.
class ElementBuiltins : public LayerBuiltinWorld {
protected:
    void SetUp() override {
        LayerBuiltinWorld::SetUp();
        datafile::RoomDef first = world::RoomOf({});
        datafile::RoomDef second = world::RoomOf({});
        first.layers = {Layer("things", 1, 0)};
        second.layers = {Layer("others", 2, 0)};
        ASSERT_TRUE(Load({world::ObjectOf("obj")}, {first, second}));
        // The hooks go in before the room starts, so that the sequence elements placed later get
        // their instances.
        SequenceManager_InstallLayerHooks();
        Start(0);
    }
    void TearDown() override {
        // Takes the manager back out of the layer code while the base's world still stands.
        Layer_SetSequenceManager(nullptr);
        LayerBuiltinWorld::TearDown();
    }

    // Builtins return ids as reals, hence the double. The search covers one room only, so an
    // element of a room that isn't running needs the second argument; a deleted element gives
    // null.
    static CLayerElement* Element(double id, CRoom* room = Run_Room) { return Layer_GetElement(room, int32_t(id)); }

    // A sprite of that many frames.
    static int32_t NewSprite(int32_t frames) {
        // Only the frame count is set, which is all that the index wrapping needs; the sprite has
        // no pictures.
        const int32_t sprite = Sprite_AddEmpty();
        Sprite_Get(sprite)->frameCount = frames;
        return sprite;
    }

    // A sequence of that length whose head moves one frame per game frame.
    static CSequence* NewSequence(float length) {
        CSequence* sequence = g_SequenceManager.CreateSequence();
        sequence->length = length;
        sequence->playbackSpeed = 1;
        sequence->playbackSpeedType = 1;
        return sequence;
    }

    // A sequence element of the sequence on "things", with its instance.
    double PlaceSequence(const CSequence* sequence) {
        return Real("layer_sequence_create", {Text("things"), Num(0), Num(0), Num(sequence->id)});
    }
    // The cast is unchecked, so the id must be that of an existing sequence element. The element
    // holds only the number of its instance, which the manager looks up.
    static CSequenceInstance* InstanceOf(double id) {
        return g_SequenceManager.GetInstance(static_cast<CLayerSequenceElement*>(Element(id))->instance);
    }
};

TEST_F(ElementBuiltins, BackgroundGettersAnswerOneDefaultAfterACountFaultAndAnotherForAMissingElement) {
    ReportCapture capture;
    // A missing element (999) gives a default that depends on the property, such as 1 for a scale
    // and 0 for an alpha. A wrong argument count gives -1 from the background getters but 0 from
    // layer_sprite_index.
    const struct {
        const char* name;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {"layer_background_get_xscale", {999}, 1}, {"layer_background_get_alpha", {999}, 0},
        {"layer_background_get_xscale", {}, -1},   {"layer_background_get_alpha", {1, 2}, -1},
        {"layer_background_get_visible", {999}, 1}, {"layer_background_get_index", {999}, -1},
        {"layer_sprite_get_xscale", {999}, 1},     {"layer_sprite_get_x", {999}, 0},
        {"layer_sprite_index", {999, 2}, 0},       {"layer_sprite_index", {}, 0},
        {"layer_background_exists", {1, 999}, 0},  {"layer_tile_get_xscale", {999}, 1},
    };
    for (const auto& c : cases) {
        std::vector<RValue> args;
        for (double real : c.args) args.push_back(Num(real));
        EXPECT_EQ(Real(c.name, std::move(args)), c.expected) << c.name << " of " << c.args.size();
    }
    // Twelve calls leave three lines: only the wrong counts are reported, and a missing element is
    // silent.
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "ERROR!!! :: layer_background_get_xscale() - wrong number of arguments\n",
                                   "ERROR!!! :: layer_background_get_alpha() - wrong number of arguments\n",
                                   "ERROR!!! :: layer_sprite_index() - wrong number of arguments\n",
                               }));
}

TEST_F(ElementBuiltins, ANewBackgroundHoldsThePoolDefaultsAndTakesItsSetters) {
    const double id = Real("layer_background_create", {Text("things"), Num(7)});
    ASSERT_GE(id, 0);
    EXPECT_TRUE(Element(id)->runtimeAttached) << "made in the running room";
    // The default blend has all 32 bits set and is read as unsigned, so it comes back as
    // 4294967295 and not as -1.
    EXPECT_EQ(Real("layer_background_get_blend", {id}), 4294967295.0);
    EXPECT_EQ(Real("layer_background_get_sprite", {id}), 7);
    EXPECT_EQ(Real("layer_background_get_visible", {id}), 1);
    EXPECT_EQ(Real("layer_background_get_speed", {id}), 1);
    EXPECT_EQ(Real("layer_background_exists", {1, id}), 1);
    // 0.75 is above one half and turns tiling on, while 0.5 on the next line turns visibility off.
    Real("layer_background_htiled", {id, 0.75});
    Real("layer_background_visible", {id, 0.5});  // a flag needs a number above 0.5
    Real("layer_background_change", {id, 3});
    Real("layer_background_alpha", {id, 0.25});
    EXPECT_EQ(Real("layer_background_get_htiled", {id}), 1);
    EXPECT_EQ(Real("layer_background_get_visible", {id}), 0);
    EXPECT_EQ(Real("layer_background_get_sprite", {id}), 3);
    EXPECT_EQ(Real("layer_background_get_alpha", {id}), 0.25);

    // The two names are compared by their function pointers in the builtin table, so both must be
    // registered before the records can be read.
    int32_t sprite = -1, change = -1;
    ASSERT_TRUE(Code_Function_IndexOf("layer_background_sprite", &sprite));
    ASSERT_TRUE(Code_Function_IndexOf("layer_background_change", &change));
    EXPECT_EQ(Builtin_Table.records[sprite].function, Builtin_Table.records[change].function) << "one function";
}

TEST_F(ElementBuiltins, ABackgroundIndexWrapsIntoItsSpritesFrames) {
    const double id = Real("layer_background_create", {Num(1), Num(NewSprite(4))});
    // With four frames, 7.5 loses one round of 4 and becomes 3.5, -1 gains one and becomes 3, and
    // 2 is already in range.
    const struct {
        double index, stored;
    } cases[] = {{7.5, 3.5}, {-1, 3}, {2, 2}};
    for (const auto& c : cases) {
        Real("layer_background_index", {id, c.index});
        EXPECT_EQ(Real("layer_background_get_index", {id}), c.stored) << c.index;
    }
    Real("layer_background_sprite", {id, 99});
    Real("layer_background_index", {id, 7.5});
    EXPECT_EQ(Real("layer_background_get_index", {id}), 7.5) << "a missing sprite has no frames to wrap into";
}

TEST_F(ElementBuiltins, ASpriteIndexOfASequenceSpriteMovesItsFrameTrackHead) {
    const int32_t plain = NewSprite(4);
    const int32_t drawn = NewSprite(4);
    CSequence* sequence = NewSequence(4);
    auto* track = static_cast<CSequenceSpriteFramesTrack*>(Track_Create(TRACK_SPRITE_FRAMES));
    // Four keys, one frame long each, at 0, 1, 2 and 3, so the key at a head position shows the
    // image of the same number.
    for (int32_t frame = 0; frame < 4; ++frame) {
        auto* channels = new Keyframe<CSpriteFramesTrackKey>::ChannelMap(1);
        auto* key = new CSpriteFramesTrackKey();
        key->imageIndex = frame;
        channels->Insert(0, key);
        track->Store()->AddKeyframe(float(frame), 1, false, false, channels);
    }
    // The only track is both ends of the sequence's track list.
    sequence->firstTrack = sequence->lastTrack = track;
    // The track was stored through plain pointers, which the collector doesn't see, so the new
    // reference has to be reported to it.
    GC_WriteBarrier(sequence, track);
    Sprite_Get(drawn)->sequence = sequence;

    const double id = Real("layer_sprite_create", {Text("things"), Num(10), Num(20), Num(drawn)});
    // 5.25 lies past the sequence's length of 4 and wraps to 1.25. The setter itself answers 0, so
    // the value is read back through the getter and from the element.
    EXPECT_EQ(Real("layer_sprite_index", {id, 5.25}), 0);
    EXPECT_EQ(Real("layer_sprite_get_index", {id}), 1.25);
    EXPECT_EQ(static_cast<CLayerSpriteElement*>(Element(id))->frameTrackPosition, 1.25f);

    // The plain sprite has four frames too, yet 5.25 stays 5.25: a sprite element isn't wrapped
    // here as a background's index is.
    Real("layer_sprite_change", {id, double(plain)});
    Real("layer_sprite_index", {id, 5.25});
    EXPECT_EQ(Real("layer_sprite_get_index", {id}), 5.25) << "a plain sprite's index is stored as it is";
    EXPECT_EQ(Real("layer_sprite_get_x", {id}), 10);
    EXPECT_EQ(Real("layer_sprite_get_blend", {id}), 4294967295.0);
}

TEST_F(ElementBuiltins, GetIdStopsAtTheFirstElementOfTheName) {
    const double sprite = Real("layer_sprite_create", {Num(1), Num(0), Num(0), Num(0)});
    const double background = Real("layer_background_create", {Num(1), Num(0)});
    // The names differ only in case, and the searches below use a third spelling, so a match must
    // ignore case.
    Element(sprite)->name = "Things";
    Element(background)->name = "things";
    const CLayer* layer = Layer_FindByID(Run_Room, 1);
    ASSERT_EQ(layer->elements.head, Element(background)) << "the newer element comes first";
    // The search ends at the first element of the name and then checks its kind. It doesn't go on
    // to the sprite behind the background, hence -1.
    EXPECT_EQ(Real("layer_sprite_get_id", {Num(1), Text("THINGS")}), -1) << "a background of the name comes first";
    EXPECT_EQ(Real("layer_background_get_id", {Text("things")}), background) << "named like its layer";
    Real("layer_sprite_destroy", {background});  // any kind
    EXPECT_EQ(Element(background), nullptr);
    // With the background gone the sprite is the first match, so the same call now succeeds and
    // the background search is the one that fails.
    EXPECT_EQ(Real("layer_sprite_get_id", {Num(1), Text("THINGS")}), sprite);
    EXPECT_EQ(Real("layer_background_get_id", {Text("things")}), -1);
}

TEST_F(ElementBuiltins, CreatesReportAMissingLayerAndMakeNoRunTimePartsForAnotherRoom) {
    CSequence* sequence = NewSequence(10);
    {
        // The capture lives in its own block, so it covers only these failing creates and not the
        // calls for the other room.
        ReportCapture capture;
        EXPECT_EQ(Real("layer_background_create", {Text("nope"), Num(0)}), -1);
        EXPECT_EQ(Real("layer_sprite_create", {Text("nope"), Num(0), Num(0), Num(0)}), -1);
        EXPECT_EQ(Real("layer_tile_create", {Num(9), Num(0), Num(0), Num(0), Num(0), Num(0), Num(8), Num(8)}), -1);
        EXPECT_EQ(Real("layer_sequence_create", {Text("nope"), Num(0), Num(0), Num(sequence->id)}), -1);
        EXPECT_EQ(Real("layer_sequence_create", {Text("things"), Num(0), Num(0), Num(sequence->id + 1)}), -1);
        EXPECT_EQ(Real("layer_sequence_create", {Text("things"), Num(0), Num(0), UndefinedValue()}), -1)
            << "undefined names no sequence, not sequence 0";
        // The texts are compared to the letter, and they differ: the tile message has no ERROR
        // prefix, and some end in two newlines.
        EXPECT_EQ(capture.Lines(),
                  (std::vector<std::string>{
                      "ERROR!!! :: layer_background_create() - could not find specified layer in current room\n",
                      "ERROR!!! :: layer_sprite_create() - could not find specified layer in current room\n\n",
                      "layer_tile_create() - could not find specified layer in current room\n",
                      "ERROR!!! :: layer_sequence_create() - could not find specified layer in current room\n",
                      "ERROR!!! :: layer_sequence_create() - couldn't find specified sequence\n\n",
                      "ERROR!!! :: layer_sequence_create() - couldn't find specified sequence\n\n",
                  }));
    }

    // The creates now go to room 1, where "others" is, while room 0 keeps running.
    Call("layer_set_target_room", {Num(1)});
    const double background = Real("layer_background_create", {Text("others"), Num(0)});
    const double placed = Real("layer_sequence_create", {Text("others"), Num(3), Num(4), Num(sequence->id)});
    ASSERT_GE(placed, 0);
    // The lookup defaults to the running room, so room 1 has to be named here.
    CLayerElement* stored = Element(placed, Room_Get(1));
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->runtimeAttached);
    EXPECT_EQ(static_cast<CLayerSequenceElement*>(stored)->instance, -1) << "no sequence instance";
    EXPECT_FALSE(Element(background, Room_Get(1))->runtimeAttached);
    EXPECT_FALSE(Call("sequence_instance_exists", {Num(sequence->id)}).real);
    Call("layer_reset_target_room", {});
    // Call answers through result_, so the next line reads this same answer without a second call.
    EXPECT_EQ(Value_Kind(&Call("sequence_instance_exists", {Num(sequence->id)})), VALUE_BOOL);
    EXPECT_FALSE(result_.real) << "not in the running room";

    // Entering the room makes the instance that the create left out. The element keeps its id, so
    // placed still finds it and its x of 3.
    Run_SwitchRoom(1);
    EXPECT_TRUE(Call("sequence_instance_exists", {Num(sequence->id)}).real) << "once its room runs";
    EXPECT_FALSE(Call("sequence_instance_exists", {Num(sequence->id + 1)}).real);
    EXPECT_EQ(Real("layer_sequence_get_x", {placed}), 3);
}

TEST_F(ElementBuiltins, TheSequenceArgumentIsASequenceItsNameOrItsIndex) {
    // Takes a slot ahead of the named sequence, so a lookup that fell back to the first one would
    // give another id and fail the test.
    NewSequence(5);
    CSequence* named = NewSequence(10);
    named->name = MemoryManager_StrDup("seq_named", __FILE__, __LINE__);
    const struct {
        const char* what;
        RValue sequence;
    } cases[] = {
        {"the sequence object", ObjectValue(named)},
        {"its name", Text("seq_named")},
        {"its index", Num(named->id)},
    };
    for (const auto& c : cases) {
        const double id = Real("layer_sequence_create", {Num(1), Num(0), Num(0), c.sequence});
        ASSERT_GE(id, 0) << c.what;
        EXPECT_EQ(static_cast<CLayerSequenceElement*>(Element(id))->sequence, named->id) << c.what;
    }

    // A sequence that has left the table names no slot: the slot may hold another sequence by now.
    g_SequenceManager.DestroySequence(named);
    CSequence* successor = NewSequence(3);
    ASSERT_EQ(successor->id, named->id) << "the slot is reused";
    ReportCapture capture;
    // The old object has the same id as its successor, so the id alone would find the wrong
    // sequence. The create must see that the object itself is no longer in the table.
    EXPECT_EQ(Real("layer_sequence_create", {Num(1), Num(0), Num(0), ObjectValue(named)}), -1);
    EXPECT_EQ(Real("layer_sequence_create", {Num(1), Num(0), Num(0), Text("nothing")}), -1);
    EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST_F(ElementBuiltins, TileElementsAreFoundChangedAndReadWithTheirOwnMessages) {
    const double sprite = Real("layer_sprite_create", {Num(1), Num(0), Num(0), Num(0)});
    // After the layer come x, y and the sprite number; the last four are the region's left, top,
    // width and height, which the region getter returns in that order.
    const double tile =
        Real("layer_tile_create", {Text("things"), Num(4), Num(6), Num(2), Num(16), Num(32), Num(8), Num(12)});
    ASSERT_GE(tile, 0);
    EXPECT_EQ(Real("layer_tile_exists", {sprite}), 1) << "one argument: any element";
    EXPECT_EQ(Real("layer_tile_exists", {1, sprite}), 0) << "two: a tile on the layer";
    EXPECT_EQ(Real("layer_tile_exists", {1, tile}), 1);
    EXPECT_EQ(Real("layer_tile_exists", {9, tile}), 0) << "a missing layer";
    EXPECT_EQ(Real("layer_tile_get_visible", {tile}), 1) << "made visible";
    EXPECT_EQ(Reals("layer_tile_get_region", {Num(tile)}), (std::vector<double>{16, 32, 8, 12}));
    // A missing element answers with a plain number where an array is usual, so a caller has to
    // check the kind before indexing.
    EXPECT_EQ(Real("layer_tile_get_region", {999}), -1) << "not an array";

    Real("layer_tile_visible", {tile, 0});
    EXPECT_EQ(Real("layer_tile_get_visible", {tile}), 0);
    // The flag was just set to 0, so reading 1 shows that 0.5 turned it on. The background flags
    // above treat 0.5 as off.
    Real("layer_tile_visible", {tile, 0.5});
    EXPECT_EQ(Real("layer_tile_get_visible", {tile}), 1) << "any number but 0";
    Real("layer_tile_region", {tile, 1, 2, 3, 4});
    EXPECT_EQ(Reals("layer_tile_get_region", {Num(tile)}), (std::vector<double>{1, 2, 3, 4}));
    Real("layer_tile_blend", {tile, 0xFF0000});
    EXPECT_EQ(Real("layer_tile_get_blend", {tile}), double(0xFF0000));

    ReportCapture capture;
    // Each setter gets the id alone and answers -1, while layer_tile_exists answers 0 for its
    // wrong count. The alpha message puts the builtin's name in quotes.
    EXPECT_EQ(Real("layer_tile_alpha", {tile}), -1);
    EXPECT_EQ(Real("layer_tile_region", {tile}), -1);
    EXPECT_EQ(Real("layer_tile_exists", {}), 0);
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
                                   "ERROR!!! :: \"layer_tile_alpha\"() - wrong number of arguments\n",
                                   "ERROR!!! :: layer_tile_region() - wrong number of arguments\n",
                                   "ERROR!!! :: layer_tile_exists() - takes one or two parameters\n",
                               }));
}

TEST_F(ElementBuiltins, TheHeadIsClampedAndRaisesItsFlagOnlyWhenItMoves) {
    CSequence* sequence = NewSequence(10);
    const double id = PlaceSequence(sequence);
    auto* element = static_cast<CLayerSequenceElement*>(Element(id));
    CSequenceInstance* instance = InstanceOf(id);
    ASSERT_NE(instance, nullptr);
    // The rows build on each other, as each starts from the head the last one left. -5 moves the
    // head from 4 to 0 and raises the flag, but a second -5 finds it at 0 already. The upper limit
    // is the length itself, so 25 becomes 10 and not 9.
    const struct {
        double position;
        float head;
        bool flagged;
    } cases[] = {{4, 4, true}, {-5, 0, true}, {-5, 0, false}, {25, 10, true}, {10, 10, false}, {2.5, 2.5, true}};
    for (const auto& c : cases) {
        // Cleared for each row, so the flag seen below comes from this row's call and not from the
        // placing or an earlier row.
        element->changedFlags = 0;
        Real("layer_sequence_headpos", {id, c.position});
        EXPECT_EQ(instance->headPosition, c.head) << c.position;
        // The previous head follows the jump, which leaves no distance between the two.
        EXPECT_EQ(instance->previousHeadPosition, c.head) << c.position;
        EXPECT_EQ(element->changedFlags == SEQUENCE_ELEMENT_CHANGED_HEAD, c.flagged) << c.position;
    }
    EXPECT_EQ(Real("layer_sequence_get_headpos", {id}), 2.5);
    EXPECT_EQ(Real("layer_sequence_get_length", {id}), 10);
}

TEST_F(ElementBuiltins, PlayRestartsAFinishedInstanceFromTheEndItPlaysAwayFrom) {
    const double id = PlaceSequence(NewSequence(10));
    CSequenceInstance* instance = InstanceOf(id);
    Real("layer_sequence_pause", {id});
    EXPECT_EQ(Real("layer_sequence_is_paused", {id}), 1);
    // Puts the head inside the sequence by hand, so that a restart would show as a change.
    instance->headPosition = 6;
    Real("layer_sequence_play", {id});
    EXPECT_EQ(Real("layer_sequence_is_paused", {id}), 0);
    EXPECT_EQ(instance->headPosition, 6) << "an unfinished instance only resumes";

    // Backwards the restart is the last frame, length 10 minus 1, so 9; forwards it is 0.
    const struct {
        double direction;
        float restart;
    } cases[] = {{-1, 9}, {1, 0}};
    for (const auto& c : cases) {
        Real("layer_sequence_headdir", {id, c.direction});
        // The finished state is set by hand instead of running the game to the end. The head goes
        // to 5, which is neither restart value, so the play call must move it.
        instance->finished = 1;
        instance->headPosition = instance->previousHeadPosition = 5;
        EXPECT_EQ(Real("layer_sequence_is_finished", {id}), 1);
        Real("layer_sequence_play", {id});
        EXPECT_EQ(instance->headPosition, c.restart) << c.direction;
        EXPECT_EQ(instance->previousHeadPosition, c.restart) << c.direction;
        EXPECT_EQ(Real("layer_sequence_is_finished", {id}), 0);
    }
}

TEST_F(ElementBuiltins, HeadDirectionTakesOnlyASignAndDefaultsToForward) {
    const double id = PlaceSequence(NewSequence(10));
    // Only the sign counts, so -3 is stored as -1. It also makes the next step telling: a 0 that
    // fell back to the default would read 1.
    Real("layer_sequence_headdir", {id, -3});
    EXPECT_EQ(Real("layer_sequence_get_headdir", {id}), -1);
    Real("layer_sequence_headdir", {id, 0});
    EXPECT_EQ(Real("layer_sequence_get_headdir", {id}), -1) << "0 keeps the direction";
    Real("layer_sequence_headdir", {id, 0.25});
    EXPECT_EQ(Real("layer_sequence_get_headdir", {id}), 1);
    EXPECT_EQ(Real("layer_sequence_get_headdir", {999}), 1) << "a missing element";
    // Takes up the report of the wrong argument count. For a missing element the head position
    // answers -1, while the direction answers 1.
    ReportCapture capture;
    EXPECT_EQ(Real("layer_sequence_get_headdir", {}), 1) << "after a count fault too";
    EXPECT_EQ(Real("layer_sequence_get_headpos", {999}), -1);
}

TEST_F(ElementBuiltins, PlacementSettersRaiseTheirFlagsAndSayWhenTheElementIsMissing) {
    CSequence* sequence = NewSequence(10);
    const double id = PlaceSequence(sequence);
    auto* element = static_cast<CLayerSequenceElement*>(Element(id));
    element->changedFlags = 0;
    Real("layer_sequence_x", {id, 12});
    Real("layer_sequence_angle", {id, 90});
    Real("layer_sequence_yscale", {id, 2});
    Real("layer_sequence_speedscale", {id, 3});
    // Four setters raise three flags: the speed scale changes its value without marking the
    // element. One axis is enough for the position or the scale flag.
    EXPECT_EQ(element->changedFlags, SEQUENCE_ELEMENT_CHANGED_POSITION | SEQUENCE_ELEMENT_CHANGED_ANGLE |
                                         SEQUENCE_ELEMENT_CHANGED_SCALE);
    EXPECT_EQ(Real("layer_sequence_get_x", {id}), 12);
    EXPECT_EQ(Real("layer_sequence_get_angle", {id}), 90);
    EXPECT_EQ(Real("layer_sequence_get_yscale", {id}), 2);
    EXPECT_EQ(Real("layer_sequence_get_speedscale", {id}), 3);
    EXPECT_EQ(Real("layer_sequence_exists", {1, id}), 1);
    // The reference is to the shared result of Call, so it has to be checked before the next Call
    // replaces it.
    const RValue& played = Call("layer_sequence_get_sequence", {Num(id)});
    ASSERT_EQ(Value_Kind(&played), VALUE_OBJECT);
    EXPECT_EQ(played.object, sequence);
    const RValue& instance = Call("layer_sequence_get_instance", {Num(id)});
    ASSERT_EQ(Value_Kind(&instance), VALUE_OBJECT);
    EXPECT_EQ(instance.object, InstanceOf(id));

    // A background is an element of the wrong kind and 999 is no element at all; both get the same
    // message. The head setter says nothing, so three calls leave two lines, and these end without
    // a newline.
    const double background = Real("layer_background_create", {Num(1), Num(0)});
    ReportCapture capture;
    Real("layer_sequence_x", {background, 1});
    Real("layer_sequence_yscale", {999, 1});
    Real("layer_sequence_headpos", {background, 1});  // silent
    EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"layer_sequence_x() - invalid sequence element specified",
                                                         "layer_sequence_yscale() - invalid sequence element specified"}));
}

// Which sequence events ran, in order.
std::vector<std::string> s_events;
// The events are plain function pointers and can carry no state of their own, so both write to the
// shared s_events.
void OnDestroy(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { s_events.push_back("event_destroy"); }
void OnCleanUp(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) { s_events.push_back("event_clean_up"); }

TEST_F(ElementBuiltins, DestroyRunsTheDestroyEventBeforeTheCleanUpAndDeletesAnyKind) {
    CSequence* sequence = NewSequence(10);
    const struct {
        const char* member;
        void (*function)(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*);
    } events[] = {{"event_destroy", OnDestroy}, {"event_clean_up", OnCleanUp}};
    for (const auto& event : events) {
        // The reference names no script and runs only its native function. The events are found as
        // members of the sequence under these names, and the instance is placed afterwards.
        auto* method = new CScriptRef(0u, int32_t(VALUE_UNSET));
        method->nativeFunction = event.function;
        sequence->AddObject(event.member, method, 0);
    }
    const double id = PlaceSequence(sequence);
    // Cleared after the placing, so the list holds only what the destroy call causes.
    s_events.clear();
    // The answer is -1 even though the destroy succeeds, so success has to be read from the lookup
    // below.
    EXPECT_EQ(Real("layer_sequence_destroy", {id}), -1);
    EXPECT_EQ(s_events, (std::vector<std::string>{"event_destroy", "event_clean_up"}));
    EXPECT_EQ(Element(id), nullptr);
    // The room keeps a separate list of its sequence elements, which must lose the deleted one as
    // well.
    EXPECT_TRUE(Run_Room->sequenceElements.empty());

    const double tilemap = Real("layer_tilemap_create", {Num(1), Num(0), Num(0), Num(0), Num(2), Num(2)});
    ASSERT_NE(Element(tilemap), nullptr);
    Real("layer_sequence_destroy", {tilemap});
    EXPECT_EQ(Element(tilemap), nullptr) << "any kind is deleted";
}

}  // namespace
