#pragma once

#include "data/SandboxFixture.h"
#include "graphics/textures/TextureLoadManager.h"
#include "graphics/textures/TextureTable.h"
#include "graphics/textures/TexturePages.h"
#include "runtime/threads/JobManager.h"

#include <cstdint>
#include <functional>
#include <vector>

inline constexpr uint32_t kRed = 0xFF0000FF, kBlue = 0xFFFF0000, kMagenta = 0xFFFF00FF, kGreen = 0xFF00FF00;

// A square PNG of one colour.
std::vector<uint8_t> SolidPng(int32_t size, uint32_t colour);

// Texture pages and groups of a small game:
//   page 0  embedded 2 x 2 magenta, the fallback image ("main", in the data file)
//   page 1  "bg" page, file tex/bg_0.png, 16 x 16 red
//   page 2  "bg" page, file tex/bg_1.png, 16 x 16 blue
//   page 3  embedded 4 x 4 green ("main")
//   page 4  the runner's own group "__TV__sys", file __TV__sys_0.png
// Groups: 0 "main", 1 "bg" (on demand, folder "tex", ".png"), 2 "__TV__sys" (on demand), 3 "empty"
// (on demand, no pages).
std::vector<uint8_t> BuildTextureGame();

// A game folder with the page files, workers for the reads and decodes, the loader and the loaded
// game's textures and groups.
class TextureLoadWorld : protected SandboxWorld {
protected:
    void EnterLoadWorld();
    void LeaveLoadWorld();

    static void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes);
    bool Load(std::vector<uint8_t> bytes);
    // Reads only the groups of a file, which is kept for the rest of the test.
    bool LoadGroups(std::vector<uint8_t> bytes);
    // Page entry i of the loaded game ("TPAG" is its first chunk).
    TexturePageEntry Entry(int i) const;
    // The texture of a page of the loaded game.
    static int32_t Page(int32_t page);
    // Runs frames of the loader until the condition holds; a worker that has not called back yet
    // is waited for by sleeping.
    bool PumpUntil(const std::function<bool()>& done);
    const Texture* Record(int32_t page) { return g_Textures.slots[Page(page)]; }

    JobManager jobs_;
    JobManager* savedJobs_ = nullptr;
    TextureLoadManager loader_;
    std::vector<uint8_t> file_;
    std::vector<std::vector<uint8_t>> extraFiles_;
};
