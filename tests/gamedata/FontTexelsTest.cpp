#include "gamedata/GameSource.h"
#include "gamedata/TextureAssets.h"
#include "support/ImageCompare.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace {

// Every font of the game's data draws whole pixels: the outline shader darkens every partly covered
// texel, so a single grey edge turns small text into a smear. Each font's image is read back from
// the texture page it was packed on.
TEST(FontTexels, EveryTexelOfEveryGameFontIsClearOrOpaque) {
    const gamedata::GameSource game = gamedata::LoadGameSource(GAME_SOURCES, GAME_LISTING);
    const gamedata::TextureAssets assets = gamedata::BuildTextureAssets(game);
    const std::string folder = probe::MakeTestFolder("font-texels");
    std::vector<testimage::Image> pages(assets.pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string path = folder + "/page" + std::to_string(i) + ".png";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(assets.pages[i].image.data()), std::streamsize(assets.pages[i].image.size()));
        ASSERT_TRUE(testimage::ReadPng(path, &pages[i])) << path;
    }
    ASSERT_FALSE(assets.fonts.empty());
    for (const datafile::FontDef& font : assets.fonts) {
        const datafile::PageEntryDef& entry = assets.entries.at(size_t(font.pageEntry));
        const testimage::Image& page = pages.at(size_t(entry.texturePage));
        std::set<uint32_t> partial;
        uint32_t opaque = 0;
        for (int32_t y = entry.y; y < entry.y + entry.height; ++y) {
            for (int32_t x = entry.x; x < entry.x + entry.width; ++x) {
                const uint32_t alpha = page.At(uint32_t(x), uint32_t(y)) >> 24;
                if (alpha == 255) ++opaque;
                else if (alpha != 0) partial.insert(alpha);
            }
        }
        EXPECT_TRUE(partial.empty()) << font.name << ": " << partial.size() << " partial alpha values, the first "
                                     << (partial.empty() ? 0 : *partial.begin());
        EXPECT_GT(opaque, 0u) << font.name << " draws nothing";
    }
}

}  // namespace
