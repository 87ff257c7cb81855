/*
 * Builds a small game in memory and on disk and runs the texture loader on it with worker threads.
 * EnterLoadWorld writes the page files, starts the workers, installs the loader through the
 * globals and then loads the built bytes; LeaveLoadWorld stops the workers before it takes
 * anything else down. Load fills the global texture and group tables from the chunks, and Entry
 * reads records back from the bytes Load kept. PumpUntil drives the loader by hand until a test's
 * condition holds.
 */
#include "graphics/TextureLoadWorld.h"

#include "datafile/GameChunks.h"
#include "graphics/ImageFixtures.h"
#include "graphics/textures/TextureGroups.h"
#include "network/AsyncRequest.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/threads/Thread.h"
#include "sprites/SpriteTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <new>
#include <utility>

using datafile::DataFileWriter;
using datafile::PageEntryDef;
using datafile::TexturePageDef;

std::vector<uint8_t> SolidPng(int32_t size, uint32_t colour) {
    std::vector<uint8_t> rgba(size_t(size) * size_t(size) * 4);
    // The colour's bytes are copied in memory order, so on a little-endian machine 0xFF0000FF
    // becomes FF 00 00 FF, opaque red.
    for (size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], &colour, 4);
    return fixtures::EncodeRgbaPng(size, size, rgba);
}

std::vector<uint8_t> BuildTextureGame() {
    DataFileWriter writer;
    std::vector<PageEntryDef> entries(5);
    for (int16_t i = 0; i < 5; ++i) {
        entries[size_t(i)].texturePage = i;
        const int16_t size = i == 0 ? 2 : 16;
        entries[size_t(i)].width = entries[size_t(i)].height = size;
        entries[size_t(i)].cropWidth = entries[size_t(i)].cropHeight = size;
        entries[size_t(i)].originalWidth = entries[size_t(i)].originalHeight = size;
    }
    const std::vector<datafile::Ref> places = datafile::WriteTexturePageEntries(writer, entries);
    datafile::WriteTextureGroups(writer, {{"main", "", "", 0, {0, 3}, {}, {}, {}},
                                          {"bg", "tex", ".png", 1, {1, 2}, {7, 8}, {}, {5}},
                                          {"__TV__sys", "", ".png", 1, {4}, {}, {}, {}},
                                          {"empty", "", ".png", 1, {}, {}, {}, {}}});
    std::vector<TexturePageDef> pages(5);
    pages[0].image = SolidPng(2, kMagenta);
    pages[3].image = SolidPng(4, kGreen);
    for (int i : {1, 2, 4}) pages[size_t(i)].width = pages[size_t(i)].height = 16;
    pages[2].fileIndex = 1;
    datafile::WriteTexturePages(writer, pages);
    datafile::WriteEmbeddedImages(writer, {{"__fallbacktexture__", places[0]}});
    return writer.Build();
}

void TextureLoadWorld::EnterLoadWorld() {
    EnterWorld();
    fs::create_directories(game / "tex");
    WriteBytes(game / "tex/bg_0.png", SolidPng(16, kRed));
    WriteBytes(game / "tex/bg_1.png", SolidPng(16, kBlue));
    WriteBytes(game / "__TV__sys_0.png", SolidPng(16, kGreen));
    jobs_.Init(2);
    jobs_.StartWorkers();
    savedJobs_ = g_pJobManager;
    g_pJobManager = &jobs_;
    loader_.Init();
    g_TextureLoadManager = &loader_;
    Sprite_Init();
    ASSERT_TRUE(Load(BuildTextureGame()));
}

void TextureLoadWorld::LeaveLoadWorld() {
    // Every read and decode has called back before the requests go.
    jobs_.~JobManager();
    // jobs_ is a member, so its destructor runs again with the fixture's; a fresh object has to
    // stand in its place by then.
    new (&jobs_) JobManager();
    g_pJobManager = savedJobs_;
    g_TextureLoadManager = nullptr;
    Sprite_Free();
    Async_DiscardRequests();
    LeaveWorld();
}

void TextureLoadWorld::WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool TextureLoadWorld::Load(std::vector<uint8_t> bytes) {
    // The view and Entry work on these bytes, so they move into the member before anything points
    // at them.
    file_ = std::move(bytes);
    GameDataView view(file_.data(), uint32_t(file_.size()));
    uint64_t at = 8;
    const std::pair<uint32_t, bool (*)(GameDataChunk&)> readers[] = {
        {ChunkTag("TPAG"), TexturePageEntry_LoadChunk},
        {ChunkTag("TGIN"), TextureGroup_LoadChunk},
        {ChunkTag("TXTR"), Texture_LoadChunk},
        {ChunkTag("EMBI"), EmbeddedImage_Load},
    };
    for (GameDataChunk chunk; view.NextChunk(&at, &chunk);)
        for (const auto& [tag, reader] : readers)
            if (chunk.tag == tag && (!reader(chunk) || view.Failed())) return false;
    // The fallback is looked up once the walk is over, when pages and embedded images are both in.
    GR_Texture_Find_Fallback_Image();
    return !view.Failed();
}

bool TextureLoadWorld::LoadGroups(std::vector<uint8_t> bytes) {
    // Growing extraFiles_ moves the inner vectors but not their heap buffers, so pointers into
    // files kept earlier stay good.
    std::vector<uint8_t>& kept = extraFiles_.emplace_back(std::move(bytes));
    GameDataView view(kept.data(), uint32_t(kept.size()));
    uint64_t at = 8;
    for (GameDataChunk chunk; view.NextChunk(&at, &chunk);)
        if (chunk.tag == ChunkTag("TGIN")) return TextureGroup_LoadChunk(chunk) && !view.Failed();
    return false;
}

TexturePageEntry TextureLoadWorld::Entry(int i) const {
    uint32_t offset;
    // Eight bytes of file header, eight of chunk header and four of count come before the offset
    // table, so entry 2 has its offset at byte 28. Offsets count from the start of the file.
    std::memcpy(&offset, file_.data() + 16 + 4 + 4 * i, 4);
    return TexturePageEntry_Read(file_.data() + offset);
}

int32_t TextureLoadWorld::Page(int32_t page) {
    // Record indexes the slots with this result directly, so it may be called only for a page that
    // was loaded.
    for (int32_t i = 0; i < g_Textures.count; ++i)
        if (g_Textures.slots[i]->inUse && g_Textures.slots[i]->pageIndex == page) return i;
    return -1;
}

bool TextureLoadWorld::PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 20000; ++i) {
        // The loader runs before the condition is tested, so even a condition that already holds
        // costs one update.
        loader_.Update();
        if (done()) return true;
        Thread_Sleep(1);
    }
    return false;
}
