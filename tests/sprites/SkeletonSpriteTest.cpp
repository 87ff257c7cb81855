/*
 * Tests skeleton sprites inside the engine: loading them from a data file, listing their contents,
 * posing them by frame number and keeping script-made skins alive. A sprite definition becomes a
 * CSprite whose skeleton member holds the shared data, and a CSkeletonInstance built on that holds
 * one pose with its tracks. Update turns a change of frame into track time at the sprite's
 * playback rate. Events raised on the way go through Skeleton_Host to the instance in
 * Skeleton_CurrentInstance. Both are globals that the fixture replaces or clears, so they must be
 * restored after each test.
 */
#include "SkeletonFixtures.h"
#include "SpriteWorld.h"

#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSMapServices.h"
#include "data/structures/DSHandleTables.h"
#include "graphics/textures/TexturePages.h"
#include "runtime/CollectorTestSupport.h"
#include "runtime/ReportCapture.h"
#include "runtime/instances/Instance.h"
#include "runtime/values/Value.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/SkeletonScramble.h"
#include "sprites/SkeletonSkin.h"
#include "sprites/SkeletonSprite.h"
#include "sprites/SpriteDraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Entry i gets texture page 7 + i, so the tests can tell which entry was used and cannot mistake
// it for an index or for -1.
std::vector<datafile::PageEntryDef> PageEntries(int16_t count) {
    std::vector<datafile::PageEntryDef> entries(static_cast<size_t>(count));
    for (int16_t i = 0; i < count; ++i) entries[size_t(i)].texturePage = int16_t(7 + i);
    return entries;
}

// Adds no separators, since captured lines carry their own line ends.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
}

TEST(SkeletonScrambleTest, EachByteLosesItsRunningKey) {
    const uint8_t seed = SKELETON_SCRAMBLE_SEED;
    // The key for the second byte is the first key times itself plus one, cut to eight bits: a key
    // of 3 would be followed by 12.
    const uint8_t second = uint8_t(seed * (seed + 1));
    const struct {
        const char* name;
        std::vector<uint8_t> stored, text;
    } cases[] = {
        {"one byte", {uint8_t('{' + seed)}, {'{'}},
        {"two bytes", {uint8_t('{' + seed), uint8_t('}' + second)}, {'{', '}'}},
        {"a byte below its key wraps", {0}, {uint8_t(256 - seed)}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = c.stored;
        // Works in place on the buffer. Scrambling the result again must give back the stored
        // bytes, so both directions have to step the key alike.
        Skeleton_Unscramble(bytes.data(), bytes.size());
        EXPECT_EQ(bytes, c.text) << c.name;
        Skeleton_Scramble(bytes.data(), bytes.size());
        EXPECT_EQ(bytes, c.stored) << c.name;
    }
}

class SkeletonSpriteTest : public SpriteWorld {
protected:
    // Only performEvent is replaced; the other hooks keep working. The map's keys are copied
    // during the call because the map is gone once the handler returns.
    void SetUp() override {
        savedHost_ = Skeleton_Host;
        Skeleton_Host.performEvent = [](CInstance* instance, int32_t subtype, int32_t map) {
            s_events.push_back({instance, subtype, map, MapKeys(map)});
        };
        s_events.clear();
    }
    // Clearing the current instance matters when an assertion ends a test early: the pointer could
    // otherwise be left aimed at an instance on that test's stack.
    void TearDown() override {
        Skeleton_Host = savedHost_;
        Skeleton_CurrentInstance = nullptr;
        SpriteWorld::TearDown();
    }

    // The fixture as sprite 0 of the data file, drawing its page from entry 0.
    const CSprite& LoadFixture() {
        EXPECT_TRUE(Load({SkeletonSpriteDef("spr_dancer")}, true, PageEntries(1)));
        const CSprite* sprite = Sprite_Get(0);
        EXPECT_NE(sprite->skeleton, nullptr);
        return *sprite;
    }

    struct Performed {
        CInstance* instance;
        int32_t subtype, map;
        std::vector<std::string> keys;  // what the map held while the event ran
    };
    // Static because the hook is a lambda without captures and can reach nothing belonging to the
    // fixture object. SetUp empties it for each test.
    static inline std::vector<Performed> s_events;

    // Gives an empty list for a negative or unknown map. Keys are read as strings without a check
    // of their type, so it suits maps keyed by text.
    static std::vector<std::string> MapKeys(int32_t map) {
        std::vector<std::string> keys;
        const CDS_Map* found = map >= 0 ? DS_GetMap(map) : nullptr;
        for (const DS_MapEntry* entry = found ? found->FindFirst() : nullptr; entry; entry = found->FindNext(&entry->key))
            keys.push_back(entry->key.str->text);
        return keys;
    }

    SkeletonHost savedHost_{};
};

TEST_F(SkeletonSpriteTest, TheDataFileSkeletonDrawsItsPageFromTheEntry) {
    const CSprite& sprite = LoadFixture();
    ASSERT_TRUE(sprite.skeleton->IsLoaded());
    // The stored count is a fixed marker for skeleton sprites. The playable number comes from
    // Sprite_GetFrameCount, which works it out from the first animation's length and the sprite's
    // rate.
    EXPECT_EQ(sprite.frameCount, SPRITE_SKELETON_FRAMES);
    EXPECT_EQ(sprite.skeleton->GetAtlasPageCount(), 2);
    EXPECT_EQ(sprite.skeleton->GetAtlasPageTexture(0), 7) << "the entry's texture page";
    EXPECT_EQ(sprite.skeleton->GetAtlasPageTexture(5), 7) << "a page past the last gives the first";
    EXPECT_EQ(Sprite_GetFrameCount(0), 30) << "walk: a second at 30 frames per second";
    EXPECT_EQ(sprite.skeleton->GetSlotAttachmentNames("grip"), (std::vector<std::string>{"fist"}));
    // In byte order capitals precede small letters, so Arm_b comes before arm_a.
    EXPECT_EQ(sprite.skeleton->GetSlotAttachmentNames("guard"), (std::vector<std::string>{"Arm_b", "arm_a"}))
        << "ascending byte order, over both skins";
    EXPECT_TRUE(sprite.skeleton->GetSlotAttachmentNames("nothing").empty());
}

TEST_F(SkeletonSpriteTest, NamesAreListedInDataOrder) {
    const CSkeletonSprite& skeleton = *LoadFixture().skeleton;
    const struct {
        const char* name;
        // A pointer to the listing method lets one loop check four lists that differ only in what
        // they name.
        void (CSkeletonSprite::*list)(CDS_List*) const;
        std::vector<std::string> names;
    } cases[] = {
        {"animations", &CSkeletonSprite::ListAnimations, {"walk", "wave"}},
        {"skins", &CSkeletonSprite::ListSkins, {"default", "armour"}},
        {"bones", &CSkeletonSprite::ListBones, {"root", "arm", "hand"}},
        {"slots", &CSkeletonSprite::ListSlots, {"body", "veil", "grip", "cape", "hit", "guard"}},
    };
    for (const auto& c : cases) {
        CDS_List list;
        (skeleton.*c.list)(&list);
        std::vector<std::string> names;
        for (int32_t i = 0; i < list.count; ++i) names.push_back(list.GetItem(i)->str->text);
        EXPECT_EQ(names, c.names) << c.name;
    }
    CDS_List slots;
    skeleton.ListSlotData(&slots);
    ASSERT_EQ(slots.count, 6);
    // Slot data is a list of map handles stored as reals, in slot order, so index 2 is grip.
    const CDS_Map* grip = DS_GetMap(int32_t(slots.GetItem(2)->real));
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->Size(), 3);
    // The maps live in the global table and not in the list, so they would outlast it. Whoever
    // asks for slot data has to destroy them.
    for (int32_t i = 0; i < slots.count; ++i) DS_DestroyMapByIndex(int32_t(slots.GetItem(i)->real));
}

TEST_F(SkeletonSpriteTest, ExtraAtlasPagesTakeTheLastPagesEntryAndSize) {
    datafile::SpriteDef def = SkeletonSpriteDef("spr_pages", 0);
    // Two entries for three atlas pages: page 1 takes texture 8 from the second entry, and page 2,
    // having none of its own, takes 8 again.
    def.frameEntries = {0, 1};
    // Differs from the 8 by 8 written in the atlas text, so the checks show which of the two sizes
    // wins for the extra page.
    def.width = 48;
    def.height = 40;
    def.skeletonAtlas = "page: a.png\nsize: 8,8\npage: b.png\nsize: 8,8\npage: c.png\nsize: 8,8\n";
    def.skeletonJson = "{}";
    ASSERT_TRUE(Load({def}, true, PageEntries(2)));
    const CSkeletonSprite& skeleton = *Sprite_Get(0)->skeleton;
    ASSERT_EQ(skeleton.GetAtlasPageCount(), 3);
    EXPECT_EQ(skeleton.GetAtlasPageTexture(1), 8);
    EXPECT_EQ(skeleton.GetAtlasPageTexture(2), 8) << "the last page's entry";
    EXPECT_EQ(skeleton.atlas->Pages()[2]->width, 48) << "and its size, from the page record";
    EXPECT_EQ(skeleton.atlas->Pages()[2]->height, 40);
}

TEST_F(SkeletonSpriteTest, OldVersionsHaveNoPageTexturesAndBadSkeletonsAreReported) {
    ReportCapture capture;
    datafile::SpriteDef old = SkeletonSpriteDef("spr_old");
    // With this payload version the skeleton still loads and can be posed, but its pages answer -1
    // for their texture.
    old.payloadVersion = 1;
    datafile::SpriteDef bad = SkeletonSpriteDef("spr_bad");
    // The slot names a bone that is not there, so reading fails. One bad skeleton does not fail
    // the load: the sprite keeps its skeleton type with a null skeleton, and users of it must
    // check the pointer.
    bad.skeletonJson = R"({"slots": [{"name": "s", "bone": "none"}]})";
    ASSERT_TRUE(Load({old, bad}, true, PageEntries(1)));
    ASSERT_NE(Sprite_Get(0)->skeleton, nullptr);
    EXPECT_TRUE(Sprite_Get(0)->skeleton->IsLoaded());
    EXPECT_EQ(Sprite_Get(0)->skeleton->GetAtlasPageTexture(0), -1);
    EXPECT_EQ(Sprite_Get(1)->skeleton, nullptr);
    EXPECT_EQ(Sprite_Get(1)->type, SPRITE_TYPE_SKELETON);
    const std::string text = Joined(capture.Lines());
    EXPECT_NE(text.find("its atlas pages have no texture"), std::string::npos) << text;
    EXPECT_NE(text.find("Spine Error Detected: spr_bad"), std::string::npos) << text;
    EXPECT_EQ(text.find("Spine Error Detected: spr_old"), std::string::npos) << text;
}

// Posing: frames become seconds at the sprite's 30 frames per second.
class SkeletonPoseTest : public SkeletonSpriteTest {
protected:
    void SetUp() override {
        SkeletonSpriteTest::SetUp();
        sprite_ = &LoadFixture();
        // Built after loading, since the instance points at the skeleton data owned by the sprite.
        skeleton_ = std::make_unique<CSkeletonInstance>(sprite_->skeleton.get());
    }

    // Poses at the origin, unscaled. The result tells whether the pose was updated, and false is
    // the normal answer for a repeated pose.
    bool Pose(float frame, float angle = 0) { return skeleton_->Update(frame, 0, 0, 1, 1, angle, nullptr, sprite_); }
    // The entry is used without a check, so the track asked for must be playing.
    float TrackTime(int32_t track = 0) { return skeleton_->state->GetCurrent(track)->trackTime; }

    const CSprite* sprite_ = nullptr;
    std::unique_ptr<CSkeletonInstance> skeleton_;
};

TEST_F(SkeletonPoseTest, AJumpAcrossTheEndStepsBackUnlessPlayingForward) {
    const struct {
        const char* name;
        int32_t direction;
        float time;  // after posing at 29, then 31
    } cases[] = {{"direction unknown: back 28 frames", 0, 1.0f / 30}, {"forward: on 2 frames", 1, 31.0f / 30}};
    for (const auto& c : cases) {
        // A fresh instance for each case, so that track time, last frame and direction start over.
        skeleton_ = std::make_unique<CSkeletonInstance>(sprite_->skeleton.get());
        ASSERT_EQ(skeleton_->GetAnimationName(0), "walk") << "the first animation plays";
        ASSERT_TRUE(Pose(29));
        EXPECT_NEAR(TrackTime(), 29.0f / 30, 1e-5) << c.name;
        skeleton_->direction = c.direction;
        // In walk's 30 frames, 31 is frame 1. Without a known direction the step is from 29 to 1,
        // 28 back, leaving 1/30 of a second; playing forward it is 2 on, leaving 31/30.
        ASSERT_TRUE(Pose(31));
        EXPECT_NEAR(TrackTime(), c.time, 1e-5) << c.name;
        EXPECT_EQ(skeleton_->direction, 0) << c.name << ": a jump of half the animation or more";
        EXPECT_EQ(skeleton_->lastFrame, 31) << c.name;
    }
}

TEST_F(SkeletonPoseTest, ASpriteWithoutARateHoldsThePose) {
    // Changed after the instance was built, so the rate has to be read at the time of each Update
    // and not kept from construction.
    Sprite_Get(0)->playbackSpeed = 0;
    ASSERT_TRUE(Pose(0));
    EXPECT_EQ(TrackTime(), 1) << "no frames in the animation: the forced first pose is a second on";
    ASSERT_TRUE(Pose(10));
    EXPECT_EQ(TrackTime(), 1) << "no seconds per frame";
    // The frame is recorded although time stood still.
    EXPECT_EQ(skeleton_->lastFrame, 10);
}

TEST_F(SkeletonPoseTest, TheSamePoseTwiceUpdatesNothingUnlessForced) {
    ASSERT_TRUE(Pose(5, 10));
    EXPECT_FALSE(Pose(5, 10));
    EXPECT_TRUE(Pose(5, 20)) << "the angle is part of the pose";
    // Good for one Update, which clears it again. Code that changes the pose without changing the
    // frame sets it to get past the comparison.
    skeleton_->forceUpdate = true;
    EXPECT_TRUE(Pose(5, 20));
    EXPECT_FALSE(skeleton_->forceUpdate);
}

TEST_F(SkeletonPoseTest, AnEmptyTrackZeroWithForceAdvancesOneSecond) {
    skeleton_->ClearTrack(0);
    // False here does not mean failure: the animation does start on track 1, as the track time
    // below shows.
    EXPECT_FALSE(skeleton_->SetAnimationExt("wave", 1, true, nullptr)) << "tracks above 0 answer false";
    skeleton_->forceUpdate = true;
    ASSERT_TRUE(Pose(0));
    EXPECT_NEAR(TrackTime(1), 1.0f, 1e-6);
    EXPECT_FALSE(skeleton_->SetAnimationExt("wave", SKELETON_LAST_TRACK + 1, true, nullptr));
    // Track 0 was cleared but still counts, being below track 1.
    EXPECT_EQ(skeleton_->state->TrackCount(), 2) << "a track past the last names nothing";
    EXPECT_EQ(skeleton_->GetAnimationName(-1), "");
}

TEST_F(SkeletonPoseTest, SteppingBackPastTheStartWrapsOnlyALoop) {
    for (const bool loop : {true, false}) {
        skeleton_ = std::make_unique<CSkeletonInstance>(sprite_->skeleton.get());
        skeleton_->SetAnimation("wave", loop, nullptr);
        // Track time and last frame are set by hand and must agree: 0.2 seconds at 30 frames per
        // second is frame 6.
        skeleton_->state->GetCurrent(0)->trackTime = 0.2f;
        skeleton_->lastFrame = 6;
        skeleton_->direction = -1;
        // Frame -9 is 51 of wave's 60; playing backward that is 15 frames, half a second, back.
        ASSERT_TRUE(Pose(-9));
        // Half a second back from 0.2 is -0.3. A loop adds wave's 2 seconds and lands on 1.7;
        // without a loop the time stops at 0.
        EXPECT_NEAR(TrackTime(), loop ? 1.7f : 0.0f, 1e-5) << loop;
    }
}

TEST_F(SkeletonPoseTest, AnAnimationWithoutAMixStartsAtOnce) {
    skeleton_->lastFrame = 12;
    // The return value says whether a mix was started. It is false both for a direct change and
    // for an unknown name, so it cannot tell a caller whether the animation was found.
    EXPECT_FALSE(skeleton_->SetAnimation("wave", true, nullptr));
    // With no mix the new animation starts from its beginning: the last frame returns to 0 and the
    // next pose is forced.
    EXPECT_EQ(skeleton_->lastFrame, 0);
    EXPECT_TRUE(skeleton_->forceUpdate);
    EXPECT_EQ(skeleton_->currentAnimation->name, "wave");
    EXPECT_FALSE(skeleton_->SetAnimation("nothing", true, nullptr));
    EXPECT_EQ(skeleton_->GetAnimationName(0), "wave") << "an unknown name changes nothing";
    ASSERT_TRUE(skeleton_->SetMix("wave", "walk", 0.25f));
    EXPECT_FALSE(skeleton_->SetMix("wave", "nothing", 1));
    // True now, because wave to walk was given a mix of 0.25 seconds just above.
    EXPECT_TRUE(skeleton_->SetAnimation("walk", true, nullptr));
    EXPECT_EQ(skeleton_->GetAnimationFrames("wave"), 60);
    EXPECT_EQ(skeleton_->GetAnimationDuration("wave"), 2);
}

TEST_F(SkeletonPoseTest, FramesAndEventFramesCountAtTheGameRate) {
    skeleton_->SetFrame(0, 45);
    // Frame 45 of a 30-frame loop reads back as 15.
    EXPECT_NEAR(skeleton_->GetFrame(0), 15, 1e-4) << "walk is 30 frames long";
    EXPECT_TRUE(skeleton_->forceUpdate);
    std::vector<float> frames;
    EXPECT_TRUE(skeleton_->GetEventFrames("walk", "step", &frames));
    // The step lies half a second into walk, which at 30 frames per second is frame 15.
    EXPECT_EQ(frames, (std::vector<float>{15}));
    EXPECT_FALSE(skeleton_->GetEventFrames("wave", "step", &frames)) << "wave has no event timeline";
    EXPECT_TRUE(skeleton_->IsLooping(0));
    EXPECT_FALSE(skeleton_->IsFinished(0));
}

TEST_F(SkeletonPoseTest, EventsReachTheCurrentInstanceWithTheirMap) {
    // Steps stay at 10 frames or fewer, under half of walk's 30, so they count as playing on. The
    // step between frames 10 and 20 passes the event at 15.
    for (const float frame : {10.0f, 20.0f, 25.0f}) ASSERT_TRUE(Pose(frame));
    EXPECT_TRUE(s_events.empty()) << "no current instance: the step at frame 15 is dropped";
    CInstance instance(0, 0, 100001, 0, false);
    Skeleton_CurrentInstance = &instance;
    // On through the loop's end to its step again.
    for (const float frame : {30.0f, 40.0f, 50.0f}) ASSERT_TRUE(Pose(frame));
    // Cleared before the assertions that may return early, since the instance is a local of this
    // test.
    Skeleton_CurrentInstance = nullptr;
    ASSERT_EQ(s_events.size(), 1u);
    const Performed& event = s_events[0];
    EXPECT_EQ(event.instance, &instance);
    EXPECT_EQ(event.subtype, SKELETON_EVENT_ANIMATION_EVENT);
    // Sorted in a copy, so the test does not depend on the order in which the map hands out its
    // keys.
    std::vector<std::string> keys = event.keys;
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"float", "integer", "name", "string", "track"}));
    EXPECT_EQ(DS_GetMap(event.map), nullptr) << "the map goes after the handler";
    instance.PreFree();
}

TEST_F(SkeletonPoseTest, BoundsTurnWithTheAngle) {
    ASSERT_TRUE(skeleton_->Update(0, 100, 100, 1, 1, 90, nullptr, sprite_));
    // The hit box (x 10..30 along the arm, y -5..5) and the guard (x -20..-10, y -20..20) turned a
    // quarter about the skeleton's position.
    EXPECT_NEAR(skeleton_->bounds->minX, 80, 1e-3);
    // The guard's height of -20 to 20 turns into x 80 to 120, which takes in the hit box's 95 to
    // 105.
    EXPECT_NEAR(skeleton_->bounds->maxX, 120, 1e-3);
    // At 90 degrees the arm points up the screen, where y gets smaller. The hit box ends at 100 -
    // 30 = 70, and the guard, lying behind, reaches 100 + 20 = 120.
    EXPECT_NEAR(skeleton_->bounds->minY, 70, 1e-3);
    EXPECT_NEAR(skeleton_->bounds->maxY, 120, 1e-3);
}

TEST_F(SkeletonPoseTest, CreatingASkinLogsEachMissingName) {
    ReportCapture capture;
    // Merges the named skins into a new one. A name that is not found is logged and passed over,
    // and the skin is still made from the rest.
    CSkeletonSkin* skin = skeleton_->CreateSkin("mine", {"armour", "cloak"});
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->objectKind, OBJECT_KIND_SKELETON_SKIN);
    EXPECT_EQ(Joined(capture.Lines()), "Skin cloak not found in skeleton\n");
    ASSERT_EQ(skin->skin->Entries().size(), 2u) << "the gauntlet fist and Arm_b";
    EXPECT_EQ(skin->skin->Entries()[0].attachment->path, "gauntlet");
    skeleton_->SetSkinObject(skin);
    EXPECT_EQ(skeleton_->GetSkinName(), "mine");
    // The count rises when an instance puts the skin on and falls when it changes to another, here
    // by name.
    EXPECT_EQ(skin->holders, 1);
    skeleton_->SetSkin("armour");
    EXPECT_EQ(skin->holders, 0);
    EXPECT_EQ(skeleton_->GetSkinName(), "armour");
    skeleton_->SetSkin("nothing");
    EXPECT_EQ(skeleton_->GetSkinName(), "armour") << "an unknown skin leaves it";
    skin->Free(false);
}

// Script skins under the collector: kept while any skeleton wears one.
class SkeletonSkinLifetimeTest : public CollectorTest {
protected:
    // Sprites go before the collector is shut down, and while bytes_, a member, still exists.
    void TearDown() override {
        Sprite_Free();
        CollectorTest::TearDown();
    }
    std::vector<uint8_t> bytes_;
};

TEST_F(SkeletonSkinLifetimeTest, ASkinDiesWithItsLastHolderAfterACollection) {
    ASSERT_TRUE(Sprites_LoadInto(bytes_, {SkeletonSpriteDef("spr_dancer")}, true, PageEntries(1)));
    const CSkeletonSprite* data = Sprite_Get(0)->skeleton.get();
    auto first = std::make_unique<CSkeletonInstance>(data);
    auto second = std::make_unique<CSkeletonInstance>(data);
    CSkeletonSkin* skin = first->CreateSkin("mine", {"armour"});
    first->SetSkinObject(skin);
    second->SetSkinObject(skin);
    // Counts the skeletons wearing the skin. While it is above zero, a collection must spare the
    // skin although nothing else refers to it.
    EXPECT_EQ(skin->holders, 2);
    // Collections run in pairs at each stage, so an object that needs a second pass to be freed
    // has had it before the check.
    GC_CollectAll();
    GC_CollectAll();
    ASSERT_TRUE(IsLive(skin)) << "worn, though no script holds it";
    // Destroying an instance gives up its hold on the skin, with no call to change skins first.
    first.reset();
    GC_CollectAll();
    GC_CollectAll();
    ASSERT_TRUE(IsLive(skin)) << "still worn by the second";
    second.reset();
    GC_CollectAll();
    GC_CollectAll();
    // From here the pointer may be stale, so it is handed to IsLive and not followed.
    EXPECT_FALSE(IsLive(skin));
}

}  // namespace
