/*
 * Checks that a skeleton sprite comes out the same whether it is read from the data file, loaded
 * from files at once or loaded by a background request, and that an instance showing it is posed,
 * sends events and is rebuilt correctly. The fixture builds a small world and swaps in its own job
 * manager, texture loader, save area and frame rate, which teardown puts back. Builtins are called
 * by name, and background loads finish only when Settle pumps the loader and the async pass.
 * Results come back through sprite lookups and through handlers that read the event maps while an
 * event runs.
 */
#include "core/BuiltinWorld.h"
#include "core/instances/InstanceSkeleton.h"
#include "core/instances/InstanceSprite.h"
#include "core/objects/AsyncEvents.h"
#include "core/objects/EventData.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "core/services/Skeletons.h"
#include "data/files/SavePaths.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "graphics/textures/TextureLoadManager.h"
#include "network/AsyncRequest.h"
#include "platform/images/PngEncoder.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/instances/Instance.h"
#include "runtime/threads/JobManager.h"
#include "runtime/threads/Thread.h"
#include "simulation/FrameClock.h"
#include "sprites/SkeletonFixtures.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/SkeletonSprite.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteDraw.h"
#include "sprites/SpriteTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using world::BuiltinWorld;
using world::ObjectOf;

// The event_data map the last animation event carried.
int32_t seenMap_ = -1;

// Sprite 0 is the fixture skeleton from the data file, shown by the instance of "dancer", whose
// handlers hear the animation events (code 1) and updates (code 2); object "listener" hears
// image-loaded events. The save area holds the fixture as "skel.json" and "skel.atlas" with its
// pages "skel.png" and "skel2.png"; workers and the texture load manager run background loads.
class SkeletonSpriteLoadTest : public BuiltinWorld {
protected:
    // The order matters: the files and frame rate are in place before the world loads, and the
    // workers and texture loader are set up last, ready for the first request a test makes.
    void SetUp() override {
        BuiltinWorld::SetUp();
        // The process id keeps test processes that run side by side out of each other's files; the
        // removal that follows clears what an earlier process with the same id may have left.
        saveArea_ = std::filesystem::temp_directory_path() / ("skeleton_sprites_" + std::to_string(getpid()));
        std::filesystem::remove_all(saveArea_);
        std::filesystem::create_directories(saveArea_);
        SavePaths_SetSavePrefix(saveArea_.string() + "/");
        Write("skel.json", kSkeletonJson);
        Write("skel.atlas", kSkeletonAtlas);
        // One 64 x 64 image at four bytes a pixel, 16384 bytes all set to 200, serves for both
        // atlas pages.
        const std::vector<uint8_t> rgba(64 * 64 * 4, 200);
        const std::vector<uint8_t> png = platform::Png_EncodeRgbaToMemory(rgba, 64, 64, platform::PngSettings::Default);
        Write("skel.png", std::string(png.begin(), png.end()));
        Write("skel2.png", std::string(png.begin(), png.end()));
        savedFps_ = GameSpeedClock.fps;
        // Expected times depend on this rate: at 30 frames a second, 20 frames come to 0.667
        // seconds.
        GameSpeedClock.fps = 30;
        InstanceSkeleton_Init();
        // Supplies the sprite that dancer refers to as sprite 0, so it is set before Load runs.
        extraChunks = [](datafile::DataFileWriter& writer) {
            const std::vector<datafile::Ref> entries = datafile::WriteTexturePageEntries(writer, {datafile::PageEntryDef{}});
            datafile::WriteSprites(writer, {SkeletonSpriteDef("spr_dancer")}, true, entries);
        };
        // The last number of each triple is the slot in actions whose handler runs for that event.
        datafile::ObjectDef dancer = ObjectOf("dancer", {{7, SKELETON_EVENT_ANIMATION_EVENT, 1},
                                                         {7, SKELETON_EVENT_ANIMATION_UPDATE, 2}});
        dancer.sprite = 0;
        // The position in this list is the object index, so dancer is 0 and listener is 1, and the
        // room is built from both.
        ASSERT_TRUE(Load({dancer, ObjectOf("listener", {{7, 60, 0}})}, {world::RoomOf({0, 1})}));
        Start();
        // The status is read inside the handler, while the event's map is current; an event
        // without a status would record -999.
        actions[0] = [this](TVObjectBase*) { loadedStatus.push_back(MapNumber(Async_LoadMap, "status")); };
        jobs_.Init(2);
        jobs_.StartWorkers();
        savedJobs_ = g_pJobManager;
        g_pJobManager = &jobs_;
        loader_.Init();
        g_TextureLoadManager = &loader_;
    }
    void TearDown() override {
        // Every worker has called back before the requests go.
        jobs_.~JobManager();
        // The destructor was called by hand to stop the workers early, so a fresh object is built
        // in the same storage for the fixture's own destructor to destroy. Without it the member
        // would be destroyed twice.
        new (&jobs_) JobManager();
        g_pJobManager = savedJobs_;
        g_TextureLoadManager = nullptr;
        Async_ProcessRequests();
        Skeleton_CurrentInstance = nullptr;
        GameSpeedClock.fps = savedFps_;
        SavePaths_SetSavePrefix("");
        std::filesystem::remove_all(saveArea_);
        BuiltinWorld::TearDown();
    }

    void Write(const char* name, const std::string& bytes) {
        std::ofstream(saveArea_ / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }

    // Frames of the loader and the async pass until every image request has ended.
    void Settle() {
        // The loop is bounded so that a stuck request fails the check below instead of hanging the
        // run: 20000 rounds of at least a millisecond give it about 20 seconds.
        for (int i = 0; i < 20000 && !loader_.ImageRequests().empty(); ++i) {
            loader_.Update();
            Async_ProcessRequests();
            Thread_Sleep(1);
        }
        EXPECT_TRUE(loader_.ImageRequests().empty());
        // Runs even when the loop had nothing to wait for, so a call to Settle makes at least one
        // async pass.
        Async_ProcessRequests();
    }

    // Returns null when either the map or the key is missing. The entry belongs to the map, so the
    // pointer must not be kept beyond the map's life; the temporary key is freed here.
    static const DS_MapEntry* MapEntry(int32_t map, const char* key) {
        RValue name = StringValue(key);
        const DS_MapEntry* entry = DS_GetMap(map) ? DS_GetMap(map)->Find(&name) : nullptr;
        Value_Free(&name);
        return entry;
    }
    // Gives -999 for a missing entry, a value no test expects. The real field is read without
    // checking the kind of value, so this suits numeric entries only.
    static double MapNumber(int32_t map, const char* key) {
        const DS_MapEntry* entry = MapEntry(map, key);
        return entry ? entry->value.real : -999;
    }

    // Puts the name first and the numbers after it as reals. The result is a reference to what
    // Call returns, so callers read its number straight away.
    const RValue& AddSprite(const char* builtin, const char* name, std::initializer_list<double> rest) {
        std::vector<RValue> args{StringValue(name)};
        for (double real : rest) args.push_back(RealValue(real));
        return Call(builtin, nullptr, std::move(args));
    }

    CInstance* InstanceOf(int32_t object) {
        for (CInstance* instance = Run_Room->activeList.head; instance; instance = instance->roomLink.next)
            if (instance->objectIndex == object) return instance;
        return nullptr;
    }

    // The world transforms of every bone of the sprite's skeleton posed at a frame.
    static std::vector<float> PosedBones(int32_t index) {
        // An EXPECT does not leave the function, hence the separate check before the pointers are
        // used. Two missing skeletons would give equal empty lists, but the failed EXPECT still
        // fails the test.
        const CSprite* sprite = Sprite_Get(index);
        EXPECT_TRUE(sprite && sprite->skeleton);
        if (!sprite || !sprite->skeleton) return {};
        CSkeletonInstance probe(sprite->skeleton.get());
        // The arguments are fixed so that lists from different sprites can be compared. The probe
        // is a separate instance, which leaves the dancer's own pose alone.
        probe.Update(12, 5, 7, 2, 1, 0, nullptr, sprite);
        probe.UpdateBounds();
        std::vector<float> values;
        for (const skeleton::Bone& bone : probe.skeleton->bones)
            values.insert(values.end(), {bone.a, bone.b, bone.c, bone.d, bone.worldX, bone.worldY});
        return values;
    }

    std::filesystem::path saveArea_;
    // One entry for each image-loaded event heard, in order of arrival.
    std::vector<double> loadedStatus;
    double savedFps_ = 0;
    JobManager jobs_;
    JobManager* savedJobs_ = nullptr;
    TextureLoadManager loader_;
};

TEST_F(SkeletonSpriteLoadTest, DataFileFilesAndRequestsPoseTheSameSkeleton) {
    const auto now = int32_t(AddSprite("sprite_add", "skel.json", {1, 0, 0, 0, 0}).real);
    const CSprite* fromFiles = Sprite_Get(now);
    ASSERT_NE(fromFiles, nullptr);
    EXPECT_EQ(fromFiles->type, SPRITE_TYPE_SKELETON);
    EXPECT_EQ(fromFiles->frameCount, SPRITE_SKELETON_FRAMES);
    // The setup pose: torso 16 x 24 about the root, the cloth and the turned fist out to x 35.46.
    EXPECT_EQ(fromFiles->width, 43);
    // The torso reaches 8 left of the root and the fist 35.46 right of it, so the width is 43.46,
    // held as 43. The height is the torso's own 24.
    EXPECT_EQ(fromFiles->height, 24);
    EXPECT_GE(fromFiles->skeleton->GetAtlasPageTexture(0), 0) << "the page file became a texture";

    for (const double prefetch : {0.0, 1.0}) {
        // The request hands out a sprite index at once, and the skeleton is filled in under that
        // same index once Settle has run.
        const auto later = int32_t(AddSprite("sprite_add_ext", "skel.json", {1, 0, 0, prefetch}).real);
        ASSERT_TRUE(Sprite_Exists(later));
        EXPECT_EQ(Sprite_Get(later)->skeleton, nullptr) << "nothing before the event";
        Settle();
        const CSprite* fromRequest = Sprite_Get(later);
        ASSERT_NE(fromRequest->skeleton, nullptr) << prefetch << " status " << (loadedStatus.empty() ? 99 : loadedStatus.back());
        EXPECT_EQ(fromRequest->index, later);
        EXPECT_EQ(fromRequest->width, 43);
        EXPECT_GE(fromRequest->skeleton->GetAtlasPageTexture(0), 0) << prefetch;
        EXPECT_EQ(fromRequest->skeleton->atlas->rendererObject, nullptr);
        // Sprite 0 came from the data file, so exact equality of the bone values shows that both
        // routes built the same skeleton.
        EXPECT_EQ(PosedBones(later), PosedBones(0)) << prefetch;
    }
    // One success for each pass of the loop; the immediate sprite_add raises no event.
    EXPECT_EQ(loadedStatus, (std::vector<double>{0, 0}));
    EXPECT_EQ(PosedBones(now), PosedBones(0));
}

// A skeleton sprite's atlas pages are made resident and evicted as a sprite's frames are; the
// answer stays a refusal.
TEST_F(SkeletonSpriteLoadTest, ResidencyReachesTheAtlasPagesOfASkeleton) {
    const double sprite = AddSprite("sprite_add", "skel.json", {1, 0, 0, 0, 0}).real;
    ASSERT_GE(sprite, 0);
    const CSkeletonSprite* skeleton = Sprite_Get(int32_t(sprite))->skeleton.get();
    std::vector<int32_t> pages;
    ASSERT_TRUE(Skeleton_GetAtlasPageTextures(Sprite_Get(int32_t(sprite)), &pages));
    ASSERT_EQ(int32_t(pages.size()), skeleton->GetAtlasPageCount());
    for (size_t page = 0; page < pages.size(); ++page) {
        EXPECT_GE(pages[page], 0);
        EXPECT_EQ(pages[page], skeleton->GetAtlasPageTexture(int32_t(page)));
    }
    // Both builtins return -1 even when they reach the pages, so the empty report is what shows
    // that the textures were found.
    ReportCapture capture;
    EXPECT_EQ(Real("sprite_flush", {sprite}), -1);
    EXPECT_EQ(Real("sprite_prefetch", {sprite}), -1);
    EXPECT_TRUE(capture.Lines().empty()) << "no page is missing its texture";
}

TEST_F(SkeletonSpriteLoadTest, ASkeletonWithoutItsAtlasEndsItsRequest) {
    std::filesystem::remove(saveArea_ / "skel.atlas");
    // Without the atlas the file is not taken as a skeleton, and JSON text cannot be read as an
    // image either, so no sprite is made.
    EXPECT_EQ(AddSprite("sprite_add", "skel.json", {1, 0, 0, 0, 0}).real, -1) << "not a skeleton, and no image";
    const auto later = int32_t(AddSprite("sprite_add_ext", "skel.json", {1, 0, 0, 0}).real);
    ASSERT_TRUE(Sprite_Exists(later));
    Settle();
    // Exactly one event, from the request; the failed sprite_add before it reports through its
    // return value alone.
    EXPECT_EQ(loadedStatus, (std::vector<double>{-4})) << "a read failure, not a request that waits for ever";
    EXPECT_EQ(Sprite_Get(later)->skeleton, nullptr);
}

TEST_F(SkeletonSpriteLoadTest, AnInstancePosesItsOwnSkeletonFrameByFrame) {
    CInstance* dancer = InstanceOf(0);
    ASSERT_NE(dancer, nullptr);
    CSkeletonInstance* skeleton = dancer->GetSkeletonInstance();
    ASSERT_NE(skeleton, nullptr);
    EXPECT_EQ(dancer->GetSkeletonInstance(), skeleton) << "one per instance, kept";
    EXPECT_EQ(dancer->GetImageNumber(), 30);

    std::vector<std::vector<double>> heard;  // name is "step", then track, integer, float, string length
    // The handlers capture the test's locals by reference, so they may run only while the test
    // body does. Each row ends with the number of entries in the map.
    actions[1] = [&](TVObjectBase*) {
        const DS_MapEntry* name = MapEntry(Event_DataMap, "name");
        const DS_MapEntry* text = MapEntry(Event_DataMap, "string");
        heard.push_back({name && std::string(name->value.str->text) == "step" ? 1.0 : 0.0,
                         MapNumber(Event_DataMap, "track"), MapNumber(Event_DataMap, "integer"),
                         MapNumber(Event_DataMap, "float"), text ? double(std::string(text->value.str->text).size()) : -1,
                         double(DS_GetMap(Event_DataMap)->Size())});
        // Keeps the handle so that the test can look the map up after the event and find it gone.
        seenMap_ = Event_DataMap;
    };
    int updates = 0;
    actions[2] = [&](TVObjectBase*) { ++updates; };
    dancer->imageSpeed = 1;
    // Each step advances the frame and draws the instance, which poses its skeleton.
    for (int step = 0; step < 20; ++step) {
        // Advancing comes before drawing, so the first pose is at frame 1 and the last at frame
        // 20. That passes the event at frame 15 once and stops short of the loop at 30.
        Instance_AdvanceThroughSprite(dancer);
        Sprite_Get(0)->DrawInstance(dancer);
    }
    EXPECT_EQ(Skeleton_CurrentInstance, nullptr);
    EXPECT_EQ(updates, 20) << "the animation-update event follows every pose";
    // Twenty frames at 30 a second, about 0.667 seconds.
    EXPECT_NEAR(skeleton->state->GetCurrent(0)->trackTime, 20.0f / 30, 1e-5);
    EXPECT_NEAR(skeleton->skeleton->FindBone("arm")->rotation, 60, 1e-3);
    EXPECT_EQ(heard, (std::vector<std::vector<double>>{{1, 0, 3, 0.5, 4, 5}})) << "step, once, at frame 15";
    EXPECT_EQ(Event_DataMap, -1);
    EXPECT_EQ(DS_GetMap(seenMap_), nullptr) << "the map went with the handler";

    // A longer animation keeps the frame at its place within it: halfway through walk's 30 frames
    // is halfway through wave's 60.
    dancer->imageIndex = 15;
    EXPECT_EQ(dancer->GetImageIndex(), 15);
    skeleton->SetAnimation("wave", true, dancer);
    EXPECT_EQ(dancer->GetImageIndex(), 30);
    EXPECT_EQ(dancer->GetImageNumber(), 60);

    // The sprite refilled in place: the old skeleton's data is gone, and so is the instance's.
    ASSERT_TRUE(Sprite_Get(0)->LoadSkeletonFile((saveArea_ / "skel.json").c_str()));
    // Refilling the sprite invalidates the earlier skeleton pointer, so the instance is asked
    // again; the matching serial shows that the new one was built from the new data.
    CSkeletonInstance* remade = dancer->GetSkeletonInstance();
    ASSERT_NE(remade, nullptr);
    EXPECT_EQ(remade->spriteSerial, Sprite_Get(0)->skeleton->serial);
    // The rebuilt skeleton can be posed with neither an instance nor a sprite passed in.
    EXPECT_TRUE(remade->Update(3, 0, 0, 1, 1, 0, nullptr, nullptr));

    // Dropping the sprite ends the life of the remade skeleton too, so that pointer is not used
    // after this.
    dancer->SetSpriteIndex(-1);
    EXPECT_EQ(dancer->GetSkeletonInstance(), nullptr) << "the skeleton goes with the skeleton sprite";
}

}  // namespace
