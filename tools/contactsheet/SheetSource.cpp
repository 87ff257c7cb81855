/*
 * Turns the bytes of a data file into sprite records and decoded texture pages, and composes
 * single frames out of them. ReadSheetSource checks the FORM header, finds the two chunks it needs
 * and decodes the pages before it reads the sprites, because page entries are checked against the
 * number of pages. The helpers give up by throwing a Fault, which ReadSheetSource turns into its
 * error text and an empty source. DrawFrame works on the finished result and relies on that page
 * check.
 */
#include "contactsheet/SheetSource.h"

#include "runtime/containers/GameDataView.h"

#include <png.h>

#include <algorithm>

namespace contactsheet {

namespace {

// Bounds on what a data file may make the tool hold: a page or a frame larger than any texture
// the runner draws, or frames that add up to more than a sheet can show, is a damaged file.
constexpr int64_t kLargestPageSide = 8192;
// 8192 x 2048 is just allowed, so a frame may have one side of the greatest length but not two.
constexpr int64_t kLargestFramePixels = int64_t(1) << 24;
// 67108864 pixels: one page of 8192 x 8192, or the whole of a sheet 2048 wide and 32768 high.
// Pages and frames are counted separately against it.
constexpr int64_t kLargestTotalPixels = int64_t(1) << 26;

// Sprite records: the fields before the frame list.
constexpr uint32_t kSpriteWidth = 4, kSpriteHeight = 8, kSpriteFrames = 56;
// Extended records: -1 where the frame count was, then the record's version and kind; the frame
// count follows the playback fields and one slot per version past the first.
constexpr uint32_t kExtendedVersion = 60, kExtendedKind = 64, kExtendedFramesBase = 72;
// Texture page records.
constexpr uint32_t kPageRecordBytes = 28, kPageImageSize = 8, kPageImage = 24;
// The last field read starts at 20 and is two bytes long; the four bytes from 16 to 19 are not
// used.
constexpr uint32_t kEntryBytes = 22;

// Carries the error text from a helper straight to the catch in ReadSheetSource.
struct Fault {
    std::string reason;
};

std::string SpriteName(uint32_t index) { return "sprite " + std::to_string(index); }

// The frame list of the sprite record at `record`: where its count word lies, or 0 for a record
// whose frames are not bitmaps.
uint32_t FrameListAt(GameDataView& file, uint32_t index, uint32_t record) {
    // A plain record has its frame count here. -1 cannot be a count, so it marks the extended
    // layout.
    if (file.I32(uint64_t(record) + kSpriteFrames) != -1) return record + kSpriteFrames;
    const int32_t version = file.I32(uint64_t(record) + kExtendedVersion);
    if (version < 1 || version > 3) throw Fault{SpriteName(index) + " has record version " + std::to_string(version)};
    if (file.I32(uint64_t(record) + kExtendedKind) != 0) return 0;
    // Version 1 has the count at record + 76, version 3 at record + 84.
    return record + kExtendedFramesBase + 4 * uint32_t(version);
}

// An entry offset of 0 is a frame without a picture and keeps page -1, which DrawFrame tests.
// Other entries come back with a page inside the page list, or not at all.
FramePlace ReadEntry(GameDataView& file, uint32_t entry, int32_t pages) {
    FramePlace place;
    if (entry == 0) return place;
    if (!file.Require(entry, kEntryBytes)) throw Fault{"a page entry lies past the end of the file"};
    place.x = file.I16(entry);
    place.y = file.I16(entry + 2);
    place.width = file.I16(entry + 4);
    place.height = file.I16(entry + 6);
    place.xOffset = file.I16(entry + 8);
    place.yOffset = file.I16(entry + 10);
    place.cropWidth = file.I16(entry + 12);
    place.cropHeight = file.I16(entry + 14);
    place.page = file.I16(entry + 20);
    if (place.page < 0 || place.page >= pages) {
        throw Fault{"a page entry names page " + std::to_string(place.page) + " of " + std::to_string(pages)};
    }
    return place;
}

// Empty slots are skipped, so a sprite's place in the vector can be lower than its index in the
// file.
void ReadSprites(GameDataView& file, GameDataChunk& chunk, int32_t pages, std::vector<SpriteRecord>& sprites) {
    const uint32_t count = chunk.TableCount(0);
    int64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = chunk.U32(4 + uint64_t(i) * 4);
        if (record == 0) continue;  // an empty slot of a deleted asset
        SpriteRecord sprite;
        sprite.index = int32_t(i);
        const char* name = file.String(file.U32(record));
        sprite.name = name ? name : "";
        sprite.width = file.I32(uint64_t(record) + kSpriteWidth);
        sprite.height = file.I32(uint64_t(record) + kSpriteHeight);
        // A side of 8192 passes, yet 8192 x 8192 fails on the area. Negative sides need their own
        // test, since two of them multiply to a positive area.
        if (sprite.width < 0 || sprite.height < 0 || sprite.width > kLargestPageSide || sprite.height > kLargestPageSide ||
            int64_t(sprite.width) * sprite.height > kLargestFramePixels) {
            throw Fault{SpriteName(i) + " is " + std::to_string(sprite.width) + " x " + std::to_string(sprite.height) +
                        ", larger than any frame the runner draws"};
        }
        if (const uint32_t list = FrameListAt(file, i, record)) {
            const uint32_t frames = file.U32(list);
            // The count comes from the file, so the list must fit before it is walked. This also
            // keeps frames below 2^30, and the product added to total far inside 64 bits.
            if (!file.Require(uint64_t(list) + 4, uint64_t(frames) * 4)) {
                throw Fault{SpriteName(i) + "'s frame list runs past the end of the file"};
            }
            total += int64_t(sprite.width) * sprite.height * frames;
            if (total > kLargestTotalPixels) throw Fault{"the sprites' frames hold more pixels than a sheet can show"};
            for (uint32_t f = 0; f < frames; ++f) {
                sprite.frames.push_back(ReadEntry(file, file.U32(uint64_t(list) + 4 + 4 * uint64_t(f)), pages));
            }
        }
        // The reads above are not checked one by one; a failure among them shows here, before the
        // sprite is kept.
        if (file.Failed()) throw Fault{SpriteName(i) + " lies past the end of the file"};
        sprites.push_back(std::move(sprite));
    }
    // Needed besides the test in the loop, which is not reached when the table is empty or its
    // slots read 0.
    if (file.Failed()) throw Fault{"the sprite list runs past the end of the file"};
}

// libpng's simplified API reads in two steps: the header gives the size, and memory for the pixels
// is claimed once that size is accepted.
gamedata::Image DecodePage(const uint8_t* bytes, uint32_t size, uint32_t index) {
    const std::string name = "page " + std::to_string(index);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) throw Fault{name + " is not a PNG image"};
    if (image.width > kLargestPageSide || image.height > kLargestPageSide) {
        // png_image_finish_read releases libpng's state itself; leaving before that call has to do
        // it by hand.
        png_image_free(&image);
        throw Fault{name + " is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                    ", larger than any page the runner draws"};
    }
    image.format = PNG_FORMAT_RGBA;
    gamedata::Image page(int32_t(image.width), int32_t(image.height));
    // A row stride of 0 asks for rows packed without gaps, the layout DrawFrame computes its
    // offsets for.
    if (!png_image_finish_read(&image, nullptr, page.rgba.data(), 0, nullptr)) {
        throw Fault{name + " is a damaged PNG image: " + image.message};
    }
    return page;
}

// Appends one image per table slot, in order: page entries name a page by its position, so leaving
// a slot out would shift the later ones.
void ReadPages(GameDataView& file, GameDataChunk& chunk, std::vector<gamedata::Image>& pages) {
    const uint32_t count = chunk.TableCount(0);
    int64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = chunk.U32(4 + uint64_t(i) * 4);
        if (!file.Require(record, kPageRecordBytes)) throw Fault{"page " + std::to_string(i) + " lies past the end of the file"};
        const uint32_t size = file.U32(uint64_t(record) + kPageImageSize), at = file.U32(uint64_t(record) + kPageImage);
        if (at == 0) {
            pages.emplace_back();  // kept in a file of its own: its frames show empty
            continue;
        }
        const uint8_t* bytes = file.Bytes(at, size);
        if (!bytes) throw Fault{"page " + std::to_string(i) + "'s image runs past the end of the file"};
        pages.push_back(DecodePage(bytes, size, i));
        total += int64_t(pages.back().width) * pages.back().height;
        if (total > kLargestTotalPixels) throw Fault{"the texture pages hold more pixels than any game's"};
    }
    if (file.Failed()) throw Fault{"the texture page list runs past the end of the file"};
}

}  // namespace

bool ReadSheetSource(std::vector<uint8_t>& bytes, SheetSource& source, std::string& error) {
    source = {};
    if (bytes.size() < 8 || bytes.size() > UINT32_MAX) {
        error = "not a data file";
        return false;
    }
    GameDataView file(bytes.data(), uint32_t(bytes.size()));
    // The length word leaves out the 8 bytes of tag and length: a file of 1000 bytes must hold
    // 992. The sum is done in 64 bits so that a huge length cannot wrap round to a match.
    if (file.U32(0) != ChunkTag("FORM") || uint64_t(file.U32(4)) + 8 != bytes.size()) {
        error = "not a FORM file of its own size";
        return false;
    }
    try {
        // The pages come after the sprites in the file, and the sprites' entries name them.
        GameDataChunk sprites{}, pages{};
        uint64_t at = 8;
        // Other chunks are passed over, and of two with the same tag the later one counts.
        for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
            if (chunk.tag == ChunkTag("SPRT")) sprites = chunk;
            if (chunk.tag == ChunkTag("TXTR")) pages = chunk;
        }
        if (file.Failed()) throw Fault{"a chunk runs past the end of the file"};
        if (!sprites.file || !pages.file) throw Fault{"the file has no sprites or no texture pages"};
        ReadPages(file, pages, source.pages);
        ReadSprites(file, sprites, int32_t(source.pages.size()), source.sprites);
        return true;
    } catch (const Fault& fault) {
        error = fault.reason;
        // The pages may already be filled in when a sprite fails, so the half-read source is
        // emptied.
        source = {};
        return false;
    }
}

// The frame must exist, or at() throws std::out_of_range. Pixels that the entry does not cover
// stay as the new image has them.
gamedata::Image DrawFrame(const SheetSource& source, const SpriteRecord& sprite, size_t frame) {
    gamedata::Image image(sprite.width, sprite.height);
    const FramePlace& place = sprite.frames.at(frame);
    if (place.page < 0 || place.width <= 0 || place.height <= 0) return image;
    const gamedata::Image& page = source.pages[size_t(place.page)];
    // Only the part of the drawn rectangle that lands in the frame is visited.
    const int32_t top = std::max(0, -place.yOffset), bottom = std::min(place.cropHeight, image.height - place.yOffset);
    // With an offset of -3, a drawn width of 30 and a frame 16 wide, x runs from 3 to 18 and lands
    // on columns 0 to 15.
    const int32_t left = std::max(0, -place.xOffset), right = std::min(place.cropWidth, image.width - place.xOffset);
    for (int32_t y = top; y < bottom; ++y) {
        // Takes the nearest row, rounded down: 10 page rows drawn 20 high give row 3 for y = 7.
        // The loop is entered with y from 0 up and below cropHeight, so the divisor is above zero.
        const int32_t fromY = place.y + int32_t(int64_t(y) * place.height / place.cropHeight);
        if (fromY < 0 || fromY >= page.height) continue;
        for (int32_t x = left; x < right; ++x) {
            const int32_t fromX = place.x + int32_t(int64_t(x) * place.width / place.cropWidth);
            if (fromX < 0 || fromX >= page.width) continue;
            std::copy_n(&page.rgba[(size_t(fromY) * size_t(page.width) + size_t(fromX)) * 4], 4,
                        &image.rgba[(size_t(place.yOffset + y) * size_t(image.width) + size_t(place.xOffset + x)) * 4]);
        }
    }
    return image;
}

}  // namespace contactsheet
