/*
 * Places images on pages with a cursor that runs along the current row and drops by the height of
 * the row's tallest image. Only the last page is ever drawn on; space left on earlier rows and
 * pages is not used again. Entries and Pages return copies of the state so far, so a caller takes
 * them after its last Add.
 */
#include "gamedata/TexturePacker.h"

#include "platform/images/PngEncoder.h"

#include <algorithm>

namespace gamedata {

namespace {

// A transparent pixel around every image keeps filtered draws from taking in their neighbours.
constexpr int32_t kPadding = 1;

}  // namespace

int32_t TexturePacker::Add(const Image& image) {
    const int32_t w = image.width + 2 * kPadding, h = image.height + 2 * kPadding;
    // With padding on both sides the largest image side is 1022. The refusal comes before the
    // cursor moves, so a failed Add changes nothing.
    if (image.width <= 0 || image.height <= 0 || w > kTexturePageSize || h > kTexturePageSize) return -1;
    // The row must wrap before the page test below, which needs the new y_.
    if (x_ + w > kTexturePageSize) {
        x_ = 0;
        y_ += rowHeight_;
        rowHeight_ = 0;
    }
    if (pages_.empty() || y_ + h > kTexturePageSize) {
        pages_.emplace_back(kTexturePageSize, kTexturePageSize);
        usedHeight_.push_back(0);
        x_ = y_ = rowHeight_ = 0;
    }
    pages_.back().Blit(image, x_ + kPadding, y_ + kPadding);
    datafile::PageEntryDef e;
    // The entry leaves out the padding: it points at the image's own top left pixel.
    e.x = int16_t(x_ + kPadding);
    e.y = int16_t(y_ + kPadding);
    e.width = e.cropWidth = e.originalWidth = int16_t(image.width);
    e.height = e.cropHeight = e.originalHeight = int16_t(image.height);
    e.texturePage = int16_t(pages_.size() - 1);
    entries_.push_back(e);
    x_ += w;
    rowHeight_ = std::max(rowHeight_, h);
    usedHeight_.back() = std::max(usedHeight_.back(), y_ + h);
    return int32_t(entries_.size() - 1);
}

std::vector<datafile::TexturePageDef> TexturePacker::Pages() const {
    std::vector<datafile::TexturePageDef> pages;
    for (size_t i = 0; i < pages_.size(); ++i) {
        // A used height of 300 gives 512. The page side is itself a power of two, so the result
        // stays within the page and the copy below within its pixels.
        int32_t height = 1;
        while (height < usedHeight_[i]) height *= 2;
        const Image& page = pages_[i];
        const std::vector<uint8_t> rows(page.rgba.begin(), page.rgba.begin() + std::ptrdiff_t(size_t(height) * size_t(page.width) * 4));
        datafile::TexturePageDef def;
        def.image = platform::Png_EncodeRgbaToMemory(rows, uint32_t(page.width), uint32_t(height), platform::PngSettings::Compact);
        def.width = page.width;
        def.height = height;
        pages.push_back(def);
    }
    return pages;
}

}  // namespace gamedata
