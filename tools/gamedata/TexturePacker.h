#pragma once

#include "datafile/GameChunks.h"
#include "gamedata/Images.h"

#include <vector>

namespace gamedata {

// The largest texture page side: every frame and tile set must fit one page.
inline constexpr int32_t kTexturePageSize = 1024;

// Packs images onto texture pages in the order they are added: rows of images left to right, a new
// row when one is full, a new page when a page is. Each image becomes one page entry.
class TexturePacker {
public:
    // The index of the image's page entry; -1 when it is larger than a page.
    int32_t Add(const Image& image);

    // The entries, and the pages as PNG images cut to the power-of-two height they use.
    std::vector<datafile::PageEntryDef> Entries() const { return entries_; }
    std::vector<datafile::TexturePageDef> Pages() const;

private:
    std::vector<datafile::PageEntryDef> entries_;
    std::vector<Image> pages_;
    std::vector<int32_t> usedHeight_;
    int32_t x_ = 0, y_ = 0, rowHeight_ = 0;
};

}  // namespace gamedata
