/*
 * Exercises texture groups from the chunk that names them, through loading, unloading and drawing,
 * to status and debug output. Most tests queue or run requests on the load manager and then pump
 * it until its lists are empty, comparing group status, texture records and console text along the
 * way. A draw of an unloaded page borrows a fallback texture and, in implicit mode, asks for its
 * group. Requests processed with a true second argument pass to the manager; with false they stay
 * with the test, which deletes them.
 */
#include "data/SandboxFixture.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "datafile/GameChunks.h"
#include "graphics/DisplayFixture.h"
#include "graphics/ImageFixtures.h"
#include "graphics/TextureLoadWorld.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/DebugDraw.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/textures/TextureDebug.h"
#include "graphics/textures/TextureGroups.h"
#include "graphics/textures/TextureLoadManager.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "network/AsyncRequest.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/JobManager.h"
#include "runtime/threads/Thread.h"
#include "runtime/values/Value.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using datafile::DataFileWriter;
using datafile::PageEntryDef;
using datafile::TextureGroupDef;
using datafile::TexturePageDef;

// The posted image-loaded events as (sprite id, status), in the order posted.
std::vector<std::pair<int, int>> ImageEvents() {
    std::vector<std::pair<int, int>> events;
    // A missing key gives -99 instead of 0, so an absent id or status shows up as a mismatch. The
    // key is a string RValue and has to be freed after the lookup.
    const auto number = [](CDS_Map* map, const char* key) {
        RValue name;
        Value_InitString(&name, key);
        const DS_MapEntry* entry = map->Find(&name);
        Value_Free(&name);
        return entry ? int(entry->value.real) : -99;
    };
    // The queue is a linked list walked from its head, which is what gives the events their order.
    // An event whose map no longer exists adds nothing to the result.
    for (HTTP_REQ_CONTEXT* record = AsyncRequestQueue; record; record = record->next) {
        const auto* posted = static_cast<const AsyncMapEvent*>(record->userData);
        EXPECT_EQ(posted->subtype, 60);
        CDS_Map* map = DS_GetMap(posted->mapId);
        if (map) events.emplace_back(number(map, "id"), number(map, "status"));
    }
    // The queue is global, so it is emptied here to keep these events out of later reads.
    Async_DiscardRequests();
    return events;
}

// Loading without a display: the device records are made and filled, never made resident. These
// run under the thread sanitizer too.
class TextureGroupTest : public ::testing::Test, protected TextureLoadWorld {
protected:
    void SetUp() override { EnterLoadWorld(); }
    void TearDown() override {
        // The load world is left before the textures are freed, so the table is emptied only after
        // the loader's part of the teardown.
        LeaveLoadWorld();
        GR_Texture_Free_All();
    }
};

// With the display: drawing, and residency on the device.
class TextureGroupDisplayTest : public DisplayTest, protected TextureLoadWorld {
protected:
    void SetUp() override {
        // The display comes up before the load world and goes down after it, so groups are loaded
        // and released while a device exists.
        DisplayTest::SetUp();
        EnterLoadWorld();
    }
    void TearDown() override {
        LeaveLoadWorld();
        DisplayTest::TearDown();
    }
};

TEST_F(TextureGroupTest, ChunkNamesGroupsAndTheirTexturesLearnThem) {
    ASSERT_EQ(TextureGroup_Count(), 4);
    const TextureGroup* bg = TextureGroup_Get(1);
    EXPECT_STREQ(bg->name, "bg");
    EXPECT_STREQ(bg->directory, "tex");
    EXPECT_STREQ(bg->extension, ".png");
    // A group without a directory holds null here, not an empty string, so code that builds paths
    // has to test for it.
    EXPECT_EQ(TextureGroup_Get(0)->directory, nullptr);
    EXPECT_EQ(bg->textures, (std::vector<int32_t>{Page(1), Page(2)}));
    ASSERT_EQ(bg->spriteCount, 2);
    EXPECT_EQ(TextureGroup_ListEntry(bg->sprites, 1), 8);
    EXPECT_EQ(TextureGroup_ListEntry(bg->tilesets, 0), 5);
    EXPECT_TRUE(TextureGroup_Get(0)->loaded);
    EXPECT_FALSE(bg->loaded);
    EXPECT_EQ(Record(2)->group, 1);
    EXPECT_EQ(Record(4)->builtinGroup, 1);
    EXPECT_EQ(Record(3)->builtinGroup, 0);
    int32_t index = -1;
    EXPECT_EQ(TextureGroup_FindByName("empty", &index), TextureGroup_Get(3));
    EXPECT_EQ(index, 3);
    // Names are matched with case, and the index pointer may be null when the caller only wants
    // the group.
    EXPECT_EQ(TextureGroup_FindByName("Empty", nullptr), nullptr);
    EXPECT_EQ(TextureGroup_FindByTexture(Page(2)), bg);
    EXPECT_EQ(TextureGroup_FindByTexture(Page(4) + 1), nullptr);
}

TEST_F(TextureGroupTest, DamagedChunksFailTheLoad) {
    // Each damage is made on a good file: a record offset, a text and a list count.
    const std::vector<uint8_t> good = BuildTextureGame();
    uint64_t at = 8;
    std::vector<uint8_t> copy = good;
    // The view gets a copy because it takes a writable pointer, while the good bytes must stay
    // intact as the base for each damaged file.
    GameDataView view(copy.data(), uint32_t(copy.size()));
    uint32_t tgin = 0;
    for (GameDataChunk chunk; view.NextChunk(&at, &chunk);)
        if (chunk.tag == ChunkTag("TGIN")) tgin = chunk.offset;
    ASSERT_NE(tgin, 0u);
    uint32_t record = 0, textureList = 0;
    // As read here, the chunk holds a version at 0, the group count at 4 and the first record's
    // file offset at 8. In the record, the name offset is at 0 and the texture list offset at 16.
    // A list begins with its count, so patching the first word of the list changes that count.
    std::memcpy(&record, good.data() + tgin + 8, 4);
    std::memcpy(&textureList, good.data() + record + 16, 4);
    const auto put = [](std::vector<uint8_t>& bytes, uint64_t where, uint32_t value) {
        std::memcpy(bytes.data() + where, &value, 4);
    };
    const struct {
        const char* what;
        uint64_t where;
        uint32_t value;
    } cases[] = {
        {"group count past the chunk", tgin + 4, 1000},
        {"record offset outside the file", tgin + 8, 0xFFFFFF00},
        {"name outside the file", record, 0xFFFFFF00},
        {"texture list count past the file", textureList, 0x10000000},
        {"negative list count", textureList, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        put(bytes, c.where, c.value);
        EXPECT_FALSE(LoadGroups(bytes)) << c.what;
    }
    std::vector<uint8_t> newer = good;
    put(newer, tgin, 2);
    EXPECT_FALSE(LoadGroups(newer)) << "a later version";
    // The undamaged file still loads after all the refusals, so a failed load leaves nothing
    // behind that blocks the next one.
    EXPECT_TRUE(LoadGroups(good));
}

TEST_F(TextureGroupDisplayTest, FirstDrawShowsTheFallbackThenThePages) {
    const TexturePageEntry red = Entry(1), blue = Entry(2);
    const auto draw = [&] {
        EXPECT_TRUE(GR_PageEntry_Draw(&red, 0, 0));
        EXPECT_TRUE(GR_PageEntry_Draw(&blue, 16, 0));
    };
    // Nothing has asked for group 1 yet. This draw does so itself, and meanwhile page 1 shows a
    // borrowed texture.
    Frame(draw);
    EXPECT_EQ(Record(1)->borrowed, 1);
    const testimage::Image fallback = BackBuffer();
    // The load runs while the test pumps. Only when the group counts as loaded does the second
    // frame have to show the pages' own pixels.
    ASSERT_TRUE(PumpUntil([] { return TextureGroup_Get(1)->loaded; }));
    Frame(draw);
    EXPECT_EQ(Record(1)->borrowed, 0);
    const testimage::Image loaded = BackBuffer();
    EXPECT_NE(console.text.find("Loaded texture - tex/bg_0.png - "), std::string::npos) << console.text;
    // Failed comparisons write their images beside the test's log, not into the game folder.
    fs::current_path(previousDirectory);
    EXPECT_TRUE(testimage::MatchesGolden(fallback, "texture_group_fallback"));
    EXPECT_TRUE(testimage::MatchesGolden(loaded, "texture_group_loaded"));
}

TEST_F(TextureGroupDisplayTest, DebugLinesNameTheGroup) {
    // The debug level is global and raised just for this load, which is synchronous so that the
    // line is already in the console text when it is checked.
    g_TextureDebugLevel = 1;
    ASSERT_TRUE(loader_.LoadGroup(1, true, false));
    g_TextureDebugLevel = 0;
    const std::string line = "Texture unpacked - Group: \"bg\", Texture ID: " + std::to_string(Page(1)) +
                             ", Width: 16, Height 16\n";
    EXPECT_NE(console.text.find(line), std::string::npos) << console.text;
}

TEST_F(TextureGroupDisplayTest, StatusGoesFromUnloadedToFetched) {
    std::vector<int32_t> seen = {TextureGroup_GetStatus(1)};
    // Adds a status only when it differs from the last one, so the list holds the transitions
    // however many times the loader is pumped.
    const auto note = [&] {
        if (seen.back() != TextureGroup_GetStatus(1)) seen.push_back(TextureGroup_GetStatus(1));
    };
    // An asynchronous load returns false because it has only been queued; the false does not mean
    // failure.
    EXPECT_FALSE(loader_.LoadGroup(1, false, true));
    note();
    ASSERT_TRUE(PumpUntil([&] {
        note();
        return loader_.GroupRequests().empty();
    }));
    // The second request asks for prefetching of a group that is already loaded, which takes it
    // from loaded to fetched.
    EXPECT_FALSE(loader_.LoadGroup(1, true, true));
    note();
    ASSERT_TRUE(PumpUntil([&] {
        note();
        return loader_.GroupRequests().empty();
    }));
    // The values stand for unloaded, loading, loaded and fetched. The status must neither skip a
    // step nor fall back to loading during the prefetch.
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3}));
}

TEST_F(TextureGroupTest, UnloadingFreesThePagesAndTheNextDrawAsksAgain) {
    ASSERT_TRUE(loader_.LoadGroup(1, false, false));
    EXPECT_NE(Record(1)->device, nullptr);
    EXPECT_TRUE(loader_.UnloadGroup(1));
    EXPECT_EQ(Record(1)->device, nullptr);
    EXPECT_EQ(Record(2)->device, nullptr);
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_UNLOADED);
    // Getting the page is enough to queue its group again: the call returns a usable texture at
    // once, and the pending request turns the status from unloaded to loading.
    EXPECT_NE(GR_Texture_Get(Page(1), false, false, false, true), nullptr);  // the fallback, borrowed
    EXPECT_GE(loader_.FindGroupRequest(1, true), 0);
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_LOADING);
}

TEST_F(TextureGroupTest, GroupsThatCannotBeUnloadedOrFoundChangeNothing) {
    // The device pointer is kept to show that the refused unload neither frees nor replaces the
    // texture.
    DeviceTexture* green = Record(3)->device;
    EXPECT_FALSE(loader_.UnloadGroup(0));
    EXPECT_EQ(Record(3)->device, green);
    EXPECT_NE(console.text.find("TextureLoadManager::UnloadGroup(): Texture group main is in WAD and can't be unloaded\n"),
              std::string::npos);
    EXPECT_FALSE(loader_.UnloadGroup(9));
    EXPECT_FALSE(loader_.LoadGroup(-1, false, false));
    EXPECT_NE(console.text.find("UnloadGroup(): Texture group with index 9 not found\n"), std::string::npos);
    EXPECT_NE(console.text.find("LoadGroup(): Texture group with index -1 not found\n"), std::string::npos);
}

TEST_F(TextureGroupTest, RepeatedLoadsCreateNothing) {
    const struct {
        const char* what;
        bool prefetch, async;
    } cases[] = {{"synchronous", false, false}, {"asynchronous", false, true}, {"asynchronous prefetch", true, true}};
    for (const auto& c : cases) {
        loader_.UnloadGroup(1);
        // Requests left over from the previous case would change the counts below, so both lists
        // must be empty before the next load starts.
        ASSERT_TRUE(PumpUntil([&] { return loader_.GroupRequests().empty() && loader_.TextureRequests().empty(); }));
        const bool first = loader_.LoadGroup(1, c.prefetch, c.async);
        // A synchronous load has finished when it returns and gives true; an asynchronous one
        // gives false. The repeated call gives false in both modes, because there is nothing new
        // to start.
        EXPECT_EQ(first, !c.async) << c.what;
        const size_t groups = loader_.GroupRequests().size(), textures = loader_.TextureRequests().size();
        EXPECT_FALSE(loader_.LoadGroup(1, c.prefetch, c.async)) << c.what;
        EXPECT_EQ(loader_.GroupRequests().size(), groups) << c.what;
        EXPECT_EQ(loader_.TextureRequests().size(), textures) << c.what;
    }
}

TEST_F(TextureGroupTest, PageFileNames) {
    Texture page{};
    char name[260];
    const struct {
        int32_t group, fileIndex, pageIndex;
        const char* expected;
    } cases[] = {
        {1, 3, 1, "tex/bg_3.png"},
        {3, 3, 1, "empty_3.png"},
        {-1, 0, 3, "texture_3.tvtex"},
    };
    for (const auto& c : cases) {
        page.group = c.group, page.fileIndex = c.fileIndex, page.pageIndex = c.pageIndex;
        ASSERT_TRUE(TextureGroup_PageFileName(&page, name, sizeof name));
        EXPECT_STREQ(name, c.expected);
    }
    page.group = 1, page.fileIndex = 3;
    // The name tex/bg_3.png has 12 characters and needs 13 bytes with its terminator, so a 12-byte
    // buffer is too small by exactly one.
    EXPECT_FALSE(TextureGroup_PageFileName(&page, name, 12)) << "a name is never cut short";
}

TEST_F(TextureGroupTest, TextureRequestsEndings) {
    // A ready texture finishes without reading its file.
    auto* ready = new TextureRequest;
    ready->texture = Page(3);
    EXPECT_TRUE(loader_.ProcessTextureRequest(ready, false));
    // The file name is still null, which shows that the request ended before a path was even
    // built.
    EXPECT_EQ(ready->fileName, nullptr);
    MemoryManager_Free(ready->fileName);
    delete ready;

    // A cancelled request drops its bytes and leaves the texture as it was.
    auto* cancelled = new TextureRequest;
    cancelled->texture = Page(1);
    // Passing true puts the request in the loader's list, so unlike the other two requests in this
    // test it is not deleted here.
    loader_.ProcessTextureRequest(cancelled, true);
    // The buffer and the state are set by hand to imitate a request whose file has been read and
    // whose texture is about to be created.
    cancelled->data = static_cast<uint8_t*>(MemoryManager_Alloc(64, __FILE__, __LINE__, true));
    cancelled->size = 64;
    cancelled->state = TEXTURE_REQUEST_TO_CREATE;
    loader_.CancelTextureRequests(Page(1), false);
    // The first update drops the bytes but keeps the request listed as cancelled; the second takes
    // it off the list. The request must therefore be inspected between the two.
    loader_.Update();
    EXPECT_EQ(cancelled->state, TEXTURE_REQUEST_CANCELLED);
    EXPECT_EQ(cancelled->data, nullptr);
    EXPECT_EQ(Record(1)->device, nullptr);
    // Cancelling is not a failure: the texture is not marked as failed.
    EXPECT_EQ(Record(1)->loadFailed, 0);
    loader_.Update();
    EXPECT_TRUE(loader_.TextureRequests().empty());

    // A page file that is no image fails its texture.
    WriteBytes(game / "tex/bg_1.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    auto* broken = new TextureRequest;
    broken->texture = Page(2);
    EXPECT_FALSE(loader_.ProcessTextureRequest(broken, false));
    EXPECT_EQ(Record(2)->loadFailed, -1);
    EXPECT_EQ(Record(2)->device, nullptr);
    MemoryManager_Free(broken->fileName);
    delete broken;
    // One failed page is enough to fail the whole group. The synchronous load has to notice this
    // and return, since waiting for that page would never end.
    EXPECT_FALSE(loader_.LoadGroup(1, false, false)) << "a failed group ends its synchronous load";
    EXPECT_TRUE(TextureGroup_Get(1)->failed);

}

TEST_F(TextureGroupTest, LoadsThatCanNeverFinishEndAsFailures) {
    // Group 0 names a texture outside the table; group 1's page names do not fit the buffer. The
    // pages keep their group indices, which now name these groups.
    DataFileWriter writer;
    datafile::WriteTextureGroups(writer, {{"far", "", ".png", 1, {9999}, {}, {}, {}},
                                          {std::string(300, 'n'), "", ".png", 1, {}, {}, {}, {}}});
    ASSERT_TRUE(LoadGroups(writer.Build()));
    // Texture 9999 can never become ready, so the load must give up and take its request off the
    // list instead of waiting for it.
    EXPECT_FALSE(loader_.LoadGroup(0, false, false));
    EXPECT_TRUE(loader_.GroupRequests().empty());
    // Page 1 still carries group index 1, which now means the group with the 300-character name,
    // so no file name can be made for it.
    auto* request = new TextureRequest;
    request->texture = Page(1);
    EXPECT_FALSE(loader_.ProcessTextureRequest(request, false));
    EXPECT_EQ(request->state, TEXTURE_REQUEST_FINISHED);
    EXPECT_EQ(request->fileName, nullptr) << "a name that does not fit is never read, not even cut short";
    EXPECT_EQ(Record(1)->loadFailed, -1);
    delete request;
}

TEST_F(TextureGroupTest, UploadedPixelsAreTakenOnlyAtTheMeasuredSize) {
    const std::vector<uint8_t> png = SolidPng(4, kRed);
    // The PNG measures 4 x 4, so 16 pixels fit it and the 2 x 2 set of 4 does not. Blue pixels
    // against a red PNG reveal which source ended up in the record.
    const std::vector<uint32_t> right(16, kBlue), wrong(4, kBlue);
    for (const auto& [pixels, side, taken] : {std::tuple{&right, 4, true}, std::tuple{&wrong, 2, false}}) {
        TextureInfo info{};
        // The bytes are handed to the device record and not freed here, because the record still
        // needs them to decode the image below.
        uint8_t* image = static_cast<uint8_t*>(MemoryManager_Alloc(png.size(), __FILE__, __LINE__, false));
        std::memcpy(image, png.data(), png.size());
        DeviceTexture* device = GR_D3D_Create_Texture_From_Image(image, int32_t(png.size()), &info, false);
        GR_D3D_Upload_Texture(device, reinterpret_cast<const uint8_t*>(pixels->data()), side, side);
        EXPECT_EQ(device->pixels != nullptr, taken) << side;
        if (taken) {
            // 16 pixels of 4 bytes each make 64 bytes.
            EXPECT_EQ(std::memcmp(device->pixels, right.data(), 64), 0);
        }
        EXPECT_TRUE(GR_D3D_Texture_Decode(device)) << "the record decodes its own bytes when it took none";
        // Blue shows that decoding left the uploaded pixels alone; red shows that the refused
        // upload changed nothing and the PNG was decoded after all.
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(device->pixels)[0], taken ? kBlue : kRed);
        GR_D3D_Delete_Texture(device);
    }
}

TEST_F(TextureGroupTest, EmptyGroupIsFetchedAtItsFirstUpdate) {
    EXPECT_EQ(TextureGroup_GetStatus(3), TEXTURE_GROUP_UNLOADED);
    // The status changes only when it is updated. With no textures to wait for, the group goes
    // straight from unloaded to fetched without passing through loading.
    TextureGroup_UpdateStatus(3);
    EXPECT_EQ(TextureGroup_GetStatus(3), TEXTURE_GROUP_FETCHED);
}

TEST_F(TextureGroupTest, IdsWrapToZeroAfterTheLargest) {
    // Each call returns the current counter and then steps it. After INT32_MAX the step must go to
    // 0, as a plain increment would overflow a signed integer.
    loader_.textureCounter = loader_.groupCounter = loader_.imageCounter = INT32_MAX;
    for (auto next : {&TextureLoadManager::NextTextureId, &TextureLoadManager::NextGroupId, &TextureLoadManager::NextImageId}) {
        EXPECT_EQ((loader_.*next)(), INT32_MAX);
        EXPECT_EQ((loader_.*next)(), 0);
    }
}

TEST_F(TextureGroupTest, StatusWithPendingRequests) {
    // Not loaded and asked for: loading; loaded and asked to fetch: loaded; fetched: fetched.
    EXPECT_FALSE(loader_.LoadGroup(1, false, true));
    EXPECT_EQ(TextureGroup_GetStatus(1), TEXTURE_GROUP_LOADING);
    // Group 0 is loaded from the start, so this request only asks for prefetching and must not
    // make the group look as if it were loading again.
    EXPECT_FALSE(loader_.LoadGroup(0, true, true));
    EXPECT_GE(loader_.FindGroupRequest(0, true), 0);
    EXPECT_EQ(TextureGroup_GetStatus(0), TEXTURE_GROUP_LOADED);
    TextureGroup_UpdateStatus(3);
    // The loader takes this request over, so it is not deleted here. It names a group already
    // fetched, whose status a pending request must not lower.
    auto* pending = new GroupRequest;
    pending->group = 3;
    loader_.ProcessGroupRequest(pending, true);
    EXPECT_EQ(TextureGroup_GetStatus(3), TEXTURE_GROUP_FETCHED);
    // There are four groups, 0 to 3, so index 4 is the first one past the end.
    EXPECT_EQ(TextureGroup_GetStatus(4), TEXTURE_GROUP_MISSING);
}

TEST_F(TextureGroupTest, ImageRequestsReportTheirEnd) {
    const int32_t deleted = Sprite_AddEmpty(), kept = Sprite_AddEmpty();
    const auto start = [&](int32_t sprite) {
        auto* request = new ImageLoadRequest;
        // The negative count of -3 is stored as 0 frames, as the next check shows.
        ImageLoadRequest_Init(request, "strip.png", sprite, -3, 0, 0, false);
        EXPECT_EQ(request->frameCount, 0);
        loader_.ProcessImageRequest(request, true);
        EXPECT_EQ(request->state, IMAGE_REQUEST_LOADING);
        return request;
    };
    ImageLoadRequest* gone = start(deleted);
    ImageLoadRequest* built = start(kept);
    // As the decoder callback does: the frames are ready to build.
    gone->state = IMAGE_REQUEST_BUILD;
    built->state = IMAGE_REQUEST_BUILD;
    // Deleting a sprite marks the image requests that target it as cancelled. The flag is read
    // before pumping, since the loader then removes the request.
    ASSERT_TRUE(Sprite_Delete(deleted));
    EXPECT_TRUE(gone->cancelled);
    ASSERT_TRUE(PumpUntil([&] { return loader_.ImageRequests().empty(); }));
    // Both requests post an event when they end, in the order they were started: -2 for the one
    // whose sprite was deleted, and -6 for the one that reached the build step without frames.
    EXPECT_EQ(ImageEvents(), (std::vector<std::pair<int, int>>{{deleted, -2}, {kept, -6}}));
}

TEST_F(TextureGroupTest, DebugListing) {
    TextureGroup_DrawDebugInfo();
    const std::vector<DebugDrawItem> items = Debug_TakeDrawBatch();
    std::vector<std::string> texts;
    for (const DebugDrawItem& item : items) texts.push_back(item.text);
    // Three headings are followed by a name and a status for each listed group. Group 2 exists but
    // is left out of the list.
    EXPECT_EQ(texts, (std::vector<std::string>{"Texture Group Info", "Name:", "Status:", "main", "Loaded", "bg",
                                               "Unloaded", "empty", "Unloaded"}));
    ASSERT_EQ(items.size(), 9u);
    EXPECT_EQ(items[0].x, 10);
    EXPECT_EQ(items[0].y, 100);
    EXPECT_EQ(items[1].y, 100 + 2 * DebugLineHeight);
    // The status column starts at the left margin of 10 plus a name column of 200, which gives
    // 210.
    EXPECT_EQ(items[2].x, 210) << "short names leave the status column at 200";
    EXPECT_EQ(items[3].y, 100 + 3 * DebugLineHeight);
    EXPECT_EQ(items[0].outlineColour, 0xFF000000u);
    EXPECT_EQ(items[0].colour, 0xFFFFFFFFu);

    // A long "__TV__" name widens the column though it is not listed.
    DataFileWriter writer;
    datafile::WriteTextureGroups(writer, {{"__TV__" + std::string(60, 'W'), "", "", 1, {}, {}, {}, {}}});
    ASSERT_TRUE(LoadGroups(writer.Build()));
    TextureGroup_DrawDebugInfo();
    const std::vector<DebugDrawItem> wide = Debug_TakeDrawBatch();
    // Only the title and the two headings remain, because the single group is not listed. Its
    // 66-character name is still measured, which pushes the status heading to the right.
    ASSERT_EQ(wide.size(), 3u);
    EXPECT_GT(wide[2].x, 210);
}

TEST_F(TextureGroupTest, ExplicitModeDrawsTheFallbackSpriteAndAsksNothing) {
    // A single green pixel with a row length of 4 bytes serves as the fallback sprite's only
    // frame.
    const int32_t stand = GR_Texture_Create_From_Pixels(1, 1, reinterpret_cast<const uint8_t*>(&kGreen), 4, SURFACE_RGBA8);
    const int32_t sprite = Sprite_AddEmpty();
    CSprite* fallback = Sprite_Get(sprite);
    fallback->frameCount = 1;
    fallback->textures = {stand};
    loader_.fallbackSprite = sprite;
    // With implicit loading off, drawing a page no longer queues its group; the page only borrows
    // the fallback sprite's texture.
    loader_.implicit = false;
    const Texture* page = GR_Texture_Get(Page(1), false, false, false, true);
    ASSERT_NE(page, nullptr);
    // The page's record points at the very device texture of the fallback frame, so the pixels are
    // shared and not copied.
    EXPECT_EQ(page->device, g_Textures.slots[stand]->device);
    EXPECT_TRUE(loader_.GroupRequests().empty());
    EXPECT_TRUE(loader_.TextureRequests().empty());
    // The runner's own groups load all the same.
    GR_Texture_Get(Page(4), false, false, false, true);
    EXPECT_GE(loader_.FindGroupRequest(2, true), 0);
    // The frame was attached by hand, so the sprite gives up the texture id before teardown, which
    // frees the textures by itself.
    fallback->textures.clear();
}

}  // namespace
