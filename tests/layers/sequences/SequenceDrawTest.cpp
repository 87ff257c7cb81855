// Drawing sequence elements in the layer pass, on the offscreen display: graphic tracks at their
// keys' timing and the element's place, nine-slice sprites, nested sequences, instance tracks drawn
// once, clip masks and clipped text with the render states they leave, and particle tracks'
// systems.
#include "SequenceDrawSupport.h"

#include "graphics/bitmaps/EmbeddedImageTable.h"
#include "graphics/bitmaps/EmbeddedImages.h"
#include "graphics/text/TextDraw.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/memory/MemoryManager.h"
#include "simulation/particles/ParticleSystem.h"
#include "sprites/NineSliceData.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace sequences;

class SequenceDraw : public SequenceDrawWorld {
protected:
    // A sequence of 60 frames played at 30 frames a second.
    static CSequence* PerSecond() {
        CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
        sequence->playbackSpeed = 30;
        sequence->playbackSpeedType = 0;
        return sequence;
    }

    // The frame drawn with the view's top-left corner at (x, y) of the room.
    static testimage::Image DrawRoomFrom(OpenDisplay& display, float x, float y) {
        float view[16], shift[16], moved[16];
        GR_D3D_Get_Matrix(MATRIX_VIEW, view);
        GR_Matrix_Identity(shift);
        shift[12] = -x;
        shift[13] = -y;
        GR_Matrix_Multiply(moved, shift, view);
        display.Frame([&] {
            GR_D3D_Set_Matrix(MATRIX_VIEW, moved);
            GR_D3D_Clear(kBackground, 1.0f, 0, 3);
            Draw_Layers();
            GR_D3D_Set_Matrix(MATRIX_VIEW, view);
        });
        return display.BackBuffer();
    }
};

// The element's place, scale and angle apply after the tracks' own transforms: a 4 x 2 sprite at
// (5, 7) in the sequence lands at (105, 57) for an element at (100, 50), and doubled and turned a
// quarter counter-clockwise, (x, y) -> (2y, -2x) + (100, 50), at x 114..118, y 32..40.
TEST_F(SequenceDraw, TheElementsPlaceScaleAndAngleMoveItsTracks) {
    struct Case {
        const char* name;
        float x, y, scale, angle;
        uint32_t left, top, right, bottom;  // the red rectangle in the room
    };
    const Case cases[] = {
        {"at the room's origin", 0, 0, 1, 0, 5, 7, 9, 9},
        {"at (100, 50)", 100, 50, 1, 0, 105, 57, 109, 59},
        {"at (100, 50), doubled and turned by 90", 100, 50, 2, 90, 114, 32, 118, 40},
    };
    OpenDisplay display;
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    AddTrack(sequence, Graphic(Sprite(4, 2, {kRed}), 60, 5, 7));
    CLayerSequenceElement* element = Place(sequence);
    ShowAt(element, 0);
    constexpr uint32_t kViewX = 100, kViewY = 20;
    for (const Case& c : cases) {
        element->x = c.x;
        element->y = c.y;
        element->xscale = element->yscale = c.scale;
        element->angle = c.angle;
        const uint32_t viewX = c.x == 0 ? 0 : kViewX, viewY = c.x == 0 ? 0 : kViewY;
        const testimage::Image image = DrawRoomFrom(display, float(viewX), float(viewY));
        const uint32_t left = c.left - viewX, top = c.top - viewY, right = c.right - viewX, bottom = c.bottom - viewY;
        EXPECT_EQ(Others(image, left, top, right, bottom, Pixel(kRed)), 0) << c.name;
        EXPECT_EQ(Others(image, 0, 0, 64, 48, kBackground), int32_t((right - left) * (bottom - top))) << c.name;
    }
}

// A nine-slice sprite keeps its 2-pixel green border when the element triples it: the scale leaves
// the world matrix and sizes the slices instead, so only the red centre grows.
TEST_F(SequenceDraw, ANineSliceSpriteKeepsItsBorderUnderTheElementsScale) {
    OpenDisplay display;
    const int32_t index = Sprite(8, 8, {kRed});
    CSprite* sprite = Sprite_Get(index);
    int32_t bytes = 0;
    uint32_t* bits = sprite->bitmaps[0]->GetBits(&bytes);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            if (x < 2 || y < 2 || x >= 6 || y >= 6) bits[y * 8 + x] = Pixel(kGreen);
    sprite->FreeTextures();
    sprite->CreateTextures();
    sprite->BuildPageEntries();
    auto* slices = new CNineSliceData();
    slices->left = slices->top = slices->right = slices->bottom = 2;
    slices->enabled = true;
    sprite->SetNineSliceData(slices);
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    AddTrack(sequence, Graphic(index, 60, 0, 0));
    CLayerSequenceElement* element = Place(sequence);
    element->xscale = element->yscale = 3;
    ShowAt(element, 0);
    const testimage::Image image = DrawRoom(display);
    const struct {
        uint32_t x, y, pixel;
    } probes[] = {{0, 0, Pixel(kGreen)}, {1, 12, Pixel(kGreen)},   {3, 3, Pixel(kRed)},  {12, 12, Pixel(kRed)},
                  {20, 20, Pixel(kRed)}, {22, 12, Pixel(kGreen)}, {23, 23, Pixel(kGreen)}, {25, 12, kBackground}};
    for (const auto& probe : probes) EXPECT_EQ(image.At(probe.x, probe.y), probe.pixel) << probe.x << ", " << probe.y;
}

// A graphic key 20 frames long on a sequence of 30 frames a second; the sprite's four frames are
// red, green, blue and white.
TEST_F(SequenceDraw, AGraphicKeyShowsTheSpritesFrameForTheTimeInsideIt) {
    struct Case {
        const char* name;
        float spriteSpeed;  // frames a second; 0 plays one frame per sequence frame
        bool ownSequence;   // the frames come from the sprite's sequence: 3, 2, 1, 0 at 15 a second
        float imageIndex;   // keyed when not negative
        float head;
        uint32_t colour;    // 0 for nothing drawn
    };
    const Case cases[] = {
        {"15 a second, at the key's start", 15, false, -1, 0, kRed},
        {"15 a second, 5 frames in: 2.5", 15, false, -1, 5, kBlue},
        {"15 a second, 9 frames in: 4.5 wraps to 0", 15, false, -1, 9, kRed},
        {"past the key", 15, false, -1, 25, 0},
        {"no speed: one frame per frame", 0, false, -1, 5, kGreen},
        {"an image index keyed", 15, false, 3.7f, 5, kWhite},
        {"an image index past the frames", 15, false, 9, 5, kWhite},
        {"the sprite's own sequence, 2.5 frames in", 15, true, -1, 5, kGreen},
    };
    OpenDisplay display;
    for (const Case& c : cases) {
        const int32_t sprite = Sprite(2, 2, {kRed, kGreen, kBlue, kWhite});
        CSprite* record = Sprite_Get(sprite);
        record->playbackSpeed = c.spriteSpeed;
        record->playbackSpeedType = SPRITE_SPEED_FRAMES_PER_SECOND;
        if (c.ownSequence) {
            CSequence* own = g_SequenceManager.CreateSequence();
            own->length = 4;
            own->loopmode = SEQUENCE_LOOP;
            own->playbackSpeed = 15;
            AddTrack(own, KeysTrack<CSequenceSpriteFramesTrack>({3, 2, 1, 0}, &CSpriteFramesTrackKey::imageIndex));
            record->sequence = own;
        }
        CSequence* sequence = PerSecond();
        CSequenceGraphicTrack* track = Graphic(sprite, 20, 3, 3);
        if (c.imageIndex >= 0) AddParameter(track, kImageIndexParameter, {{0, 60, c.imageIndex}});
        AddTrack(sequence, track);
        CLayerSequenceElement* element = Place(sequence);
        ShowAt(element, c.head);
        const testimage::Image image = DrawRoom(display);
        EXPECT_EQ(image.At(3, 3), c.colour ? Pixel(c.colour) : kBackground) << c.name;
        Layer_DeleteElement(Run_Room, element->id, true, false);
    }
}

// The nested sequence's red square shows while the head, truncated, is inside the key from 10.5
// for 5 frames.
TEST_F(SequenceDraw, ANestedKeyShowsFromTheFirstWholeFrameInsideIt) {
    const struct {
        const char* name;
        float head;
        bool shown;
    } cases[] = {
        {"10.7 is frame 10, before the key", 10.7f, false},
        {"11.2", 11.2f, true},
        {"15.4", 15.4f, true},
        {"16 is past 15.5", 16, false},
    };
    OpenDisplay display;
    CSequence* inner = PerSecond();
    AddTrack(inner, Graphic(Sprite(4, 4, {kRed}), 60, 3, 3));
    CSequence* outer = PerSecond();
    auto* track = KeysTrack<CSequenceSequenceTrack>({inner->id}, &CSequenceTrackKey::sequenceIndex);
    track->Store()->At(0)->frame = 10.5f;
    track->Store()->At(0)->length = 5;
    AddTrack(outer, track);
    CLayerSequenceElement* element = Place(outer);
    for (const auto& c : cases) {
        ShowAt(element, c.head);
        const testimage::Image image = DrawRoom(display);
        EXPECT_EQ(image.At(4, 4), c.shown ? Pixel(kRed) : kBackground) << c.name;
    }
}

TEST_F(SequenceDraw, ASequenceThatPlaysItselfIsDrawnOnce) {
    OpenDisplay display;
    CSequence* sequence = PerSecond();
    AddTrack(sequence, Graphic(Sprite(4, 4, {kWhite}), 60, 3, 3));
    AddTrack(sequence, KeysTrack<CSequenceSequenceTrack>({sequence->id}, &CSequenceTrackKey::sequenceIndex));
    sequence->lastTrack->GetKeyframeStore()->keyframes[0]->length = 60;
    CLayerSequenceElement* element = Place(sequence);
    ShowAt(element, 1);
    BatchCapture capture;
    DrawRoom(display);
    int32_t vertices = 0;
    for (const CapturedBatch& batch : capture.Take()) vertices += batch.count;
    EXPECT_EQ(vertices, 6) << "one quad";
}

// The instance of an instance key is drawn by its sequence at the place the sequence gave it, and
// not a second time by the layer it sits on.
TEST_F(SequenceDraw, AnInstanceTracksInstanceIsDrawnOnceWhereTheSequencePutsIt) {
    OpenDisplay display;
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    auto* track = KeysTrack<CSequenceInstanceTrack>({0}, &CInstanceTrackKey::objectIndex);
    track->Store()->At(0)->length = 60;
    AddParameter(track, kPositionParameter, {{0, 60, 20, 10}});
    AddTrack(sequence, track);
    CLayerSequenceElement* element = Place(sequence);
    ShowAt(element, 0);
    const SequenceInstanceRecord* record = nullptr;
    SequenceRecords_ForEach(InstanceOf(element)->instanceMap, [&](SequenceInstanceRecord* r) { record = r; });
    ASSERT_NE(record, nullptr);
    CInstance* instance = Instance_FindById(record->instanceId);
    ASSERT_NE(instance, nullptr);
    instance->spriteIndex = Sprite(4, 4, {kGreen});
    ASSERT_EQ(instance->layer, element->layer->id) << "the instance sits on the sequence's layer";
    BatchCapture capture;
    const testimage::Image image = DrawRoom(display);
    int32_t vertices = 0;
    for (const CapturedBatch& batch : capture.Take()) vertices += batch.count;
    EXPECT_EQ(vertices, 6) << "one quad";
    EXPECT_EQ(Others(image, 20, 10, 24, 14, Pixel(kGreen)), 0);
    EXPECT_EQ(Others(image, 0, 0, 64, 48, kBackground), 16);
    instance->instanceFlags &= ~INSTANCE_FLAG_VISIBLE;
    EXPECT_EQ(Others(DrawRoom(display), 0, 0, 64, 48, kBackground), 0) << "an invisible instance is not drawn";
}

// What a clip mask lets through of its red 32 x 32 subject: the mask is a 16 x 16 sprite whose
// left half is opaque, or wholly transparent; the mask's own colour never shows.
TEST_F(SequenceDraw, AClipMaskLimitsItsSubjectToTheMasksOpaquePixels) {
    struct Case {
        const char* name;
        bool withMask, withSubject, transparentMask;
        uint32_t redRight, redBottom;  // the red rectangle from (0, 0); 0 for none
    };
    const Case cases[] = {
        {"the opaque half", true, true, false, 8, 16},
        {"a transparent mask hides the subject", true, true, true, 0, 0},
        {"no mask track: unclipped", false, true, false, 32, 32},
        {"no subject track: nothing", true, false, false, 0, 0},
    };
    OpenDisplay display;
    for (const Case& c : cases) {
        const int32_t mask = Sprite(16, 16, {kGreen}, 0, c.transparentMask ? 0 : 8);
        CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
        AddTrack(sequence, ClipMask({Graphic(mask, 60, 0, 0)}, {Graphic(Sprite(32, 32, {kRed}), 60, 0, 0)}, c.withMask,
                                    c.withSubject));
        CLayerSequenceElement* element = Place(sequence);
        ShowAt(element, 0);
        const std::vector<uint32_t> before = WantedStates();
        const testimage::Image image = DrawRoom(display);
        EXPECT_EQ(Others(image, 0, 0, c.redRight, c.redBottom, Pixel(kRed)), 0) << c.name;
        EXPECT_EQ(Others(image, 0, 0, 64, 48, kBackground), int32_t(c.redRight * c.redBottom)) << c.name;
        EXPECT_EQ(WantedStates(), before) << c.name << ": the render states as they were";
        Layer_DeleteElement(Run_Room, element->id, true, false);
    }
}

// An inner clip in the outer clip's subject: the inner subject shows where both masks are opaque,
// and the outer subject's next track is clipped by the outer mask alone.
TEST_F(SequenceDraw, ANestedClipMaskGivesBackTheOuterClip) {
    OpenDisplay display;
    const int32_t outerMask = Sprite(32, 32, {kWhite}, 0, 16);
    const int32_t innerMask = Sprite(8, 32, {kWhite});
    CSequenceBaseTrack* inner =
        ClipMask({Graphic(innerMask, 60, 4, 0)}, {Graphic(Sprite(32, 32, {kGreen}), 60, 0, 0)});
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    AddTrack(sequence, ClipMask({Graphic(outerMask, 60, 0, 0)}, {inner, Graphic(Sprite(32, 8, {kBlue}), 60, 0, 24)}));
    ShowAt(Place(sequence), 0);
    const std::vector<uint32_t> before = WantedStates();
    const testimage::Image image = DrawRoom(display);
    EXPECT_EQ(WantedStates(), before);
    EXPECT_EQ(Others(image, 4, 0, 12, 24, Pixel(kGreen)), 0) << "inside both masks";
    EXPECT_EQ(Others(image, 0, 24, 16, 32, Pixel(kBlue)), 0) << "inside the outer mask";
    EXPECT_EQ(Others(image, 0, 0, 64, 48, kBackground), 8 * 24 + 16 * 8);
}

// Past 254 nested clips the stencil reference would wrap: the deeper subjects draw unclipped by
// their own masks, still inside the clips around them. Every mask here lets the left half through.
TEST_F(SequenceDraw, ClipsNestedPast254DrawTheirSubjectsInsideTheOuterClips) {
    OpenDisplay display;
    const int32_t mask = Sprite(32, 32, {kWhite}, 0, 16);
    CSequenceBaseTrack* nest = Graphic(Sprite(32, 32, {kRed}), 60, 0, 0);
    for (int32_t depth = 0; depth < 256; ++depth) nest = ClipMask({Graphic(mask, 60, 0, 0)}, {nest});
    CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
    AddTrack(sequence, nest);
    ShowAt(Place(sequence), 0);
    const testimage::Image image = DrawRoom(display);
    EXPECT_EQ(Others(image, 0, 0, 16, 32, Pixel(kRed)), 0);
    EXPECT_EQ(Others(image, 0, 0, 64, 48, kBackground), 16 * 32);
}

}  // namespace

// A text key whose text needs more room than its 30 x 24 frame at (2, 2): with wrap on it is
// clipped to the frame (its right and bottom edges at 31 and 25 from the track's place), with wrap
// off it is not. The long first word runs past the frame's right edge, the second line below it.
class TextTrackDraw : public SequenceDraw {
protected:
    void SetUp() override {
        SequenceDraw::SetUp();
        EmbeddedImages_Set(g_EmbeddedImageTable, g_EmbeddedImageTableSize);
    }
    // The default font's texture lives on the display it was made with: each test makes its own.
    void TearDown() override {
        GR_Text_Shutdown();
        SequenceDraw::TearDown();
    }

    static CSequence* Text(const char* text, bool wrap) {
        auto* track = static_cast<CSequenceTextTrack*>(Track_Create(TRACK_TEXT));
        auto* channels = new Keyframe<CTextTrackKey>::ChannelMap(1);
        auto* key = new CTextTrackKey();
        key->text = MemoryManager_StrDup(text);
        key->wrap = wrap;
        channels->Insert(0, key);
        track->Store()->AddKeyframe(0, 60, false, false, channels);
        AddParameter(track, kPositionParameter, {{0, 60, 2, 2}});
        AddParameter(track, kFrameSizeParameter, {{0, 60, 30, 24}});
        CSequence* sequence = NewSequence(60, SEQUENCE_LOOP);
        AddTrack(sequence, track);
        return sequence;
    }
};

TEST_F(TextTrackDraw, WrappedTextIsClippedToItsFrame) {
    OpenDisplay display;
    for (bool wrap : {true, false}) {
        CLayerSequenceElement* element = Place(Text("Overflowing words", wrap));
        ShowAt(element, 0);
        const std::vector<uint32_t> before = WantedStates();
        const testimage::Image image = DrawRoom(display);
        EXPECT_EQ(WantedStates(), before) << wrap << ": the render states as they were";
        const int32_t inside = Others(image, 0, 0, 2 + 31, 2 + 25, kBackground);
        const int32_t all = Others(image, 0, 0, 64, 48, kBackground);
        EXPECT_GT(inside, 0) << wrap;
        if (wrap) {
            EXPECT_EQ(all, inside) << "nothing outside the frame";
            EXPECT_TRUE(testimage::MatchesGolden(image, "sequence_text_clipped"));
        } else {
            EXPECT_GT(all, inside) << "the line runs past the frame";
        }
        Layer_DeleteElement(Run_Room, element->id, true, false);
    }
}

// Clipped text leaves the stencil as it found it: a clip mask drawn after it over the same place
// lets its whole subject through.
TEST_F(TextTrackDraw, AClipMaskAfterClippedTextClipsAsWithoutIt) {
    OpenDisplay display;
    CSequence* sequence = Text("Overflowing words", true);
    AddTrack(sequence, ClipMask({Graphic(Sprite(32, 32, {kWhite}), 60, 0, 0)}, {Graphic(Sprite(32, 32, {kRed}), 60, 0, 0)}));
    ShowAt(Place(sequence), 0);
    const testimage::Image image = DrawRoom(display);
    EXPECT_EQ(Others(image, 0, 0, 32, 32, Pixel(kRed)), 0);
}

// Particle tracks of the asset "ps_burst", whose one emitter bursts 5 long-lived particles once.
class ParticleTrackDraw : public SequenceDraw {
protected:
    void SetUp() override {
        extraChunks = [](datafile::DataFileWriter& writer) {
            datafile::ParticleEmitterDef burst;
            burst.name = "burst";
            burst.mode = 1;
            burst.number = 5;
            burst.lifeMin = burst.lifeMax = 1000;
            datafile::WriteParticleEmitters(writer, {burst});
            datafile::ParticleSystemDef system;
            system.name = "ps_burst";
            system.emitters = {0};
            datafile::WriteParticleSystems(writer, {system});
        };
        SequenceDraw::SetUp();
    }

    // A looping sequence of 4 frames whose particle track has a key of the asset at each of the
    // given frames, each a frame long unless given the whole sequence.
    static CSequence* Particles(std::initializer_list<int32_t> keys, float keyLength = 1) {
        CSequence* sequence = NewSequence(4, SEQUENCE_LOOP);
        auto* track = KeysTrack<CSequenceParticleTrack>(keys, &CParticleTrackKey::particleSystemIndex);
        for (int32_t i = 0; i < track->Store()->count; ++i) track->Store()->At(i)->length = keyLength;
        AddTrack(sequence, track);
        return sequence;
    }
    // The system the element's instance holds for the sequence's first track; -2 for none.
    static int32_t SystemOf(CLayerSequenceElement* element, const CSequence* sequence) {
        const auto* entry = InstanceOf(element)->particleMap.Find(sequence->firstTrack->id);
        return entry ? entry->value : -2;
    }
};

TEST_F(ParticleTrackDraw, TheFirstDrawOfAKeyMakesItsSystemAndAnotherKeyReplacesIt) {
    OpenDisplay display;
    CSequence* sequence = Particles({0, 0});
    CLayerSequenceElement* element = Place(sequence);
    ShowAt(element, 0);
    EXPECT_EQ(SystemOf(element, sequence), -2) << "nothing before the first draw";
    DrawRoom(display);
    const int32_t first = SystemOf(element, sequence);
    ASSERT_GE(first, 0);
    EXPECT_FALSE(ParticleSystem_GetAutoDraw(first)) << "the sequence draws it";
    EXPECT_EQ(ParticleSystem_CountParticles(first), 5);
    ParticleSystem_ClearParticles(first);
    DrawRoom(display);
    EXPECT_EQ(SystemOf(element, sequence), first) << "the same key keeps its system";
    EXPECT_EQ(ParticleSystem_CountParticles(first), 0);

    ShowAt(element, 1);
    DrawRoom(display);
    const int32_t second = SystemOf(element, sequence);
    ASSERT_GE(second, 0);
    EXPECT_EQ(ParticleSystem_CountParticles(second), 5) << "a new system for the second key";

    ShowAt(element, 2);
    DrawRoom(display);
    EXPECT_EQ(SystemOf(element, sequence), -1) << "no key: no system";
    EXPECT_FALSE(ParticleSystem_Exists(second));
}

TEST_F(ParticleTrackDraw, AWrapBurstsTheDrawnSystemAgain) {
    OpenDisplay display;
    CSequence* sequence = Particles({0}, 4);
    CLayerSequenceElement* element = Place(sequence);
    std::vector<int32_t> counts;
    for (int frame = 0; frame < 5; ++frame) {
        g_SequenceManager.UpdateElement(element, false);
        DrawRoom(display);
        counts.push_back(ParticleSystem_CountParticles(SystemOf(element, sequence)));
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{5, 5, 5, 10, 10})) << "the fourth step wraps to 0";
}

TEST_F(ParticleTrackDraw, ReleasingTheSequenceInstanceDestroysItsSystems) {
    OpenDisplay display;
    CSequence* sequence = Particles({0}, 4);
    CLayerSequenceElement* element = Place(sequence);
    ShowAt(element, 0);
    DrawRoom(display);
    const int32_t system = SystemOf(element, sequence);
    ASSERT_TRUE(ParticleSystem_Exists(system));
    Layer_DeleteElement(Run_Room, element->id, true, false);
    EXPECT_FALSE(ParticleSystem_Exists(system));
}
