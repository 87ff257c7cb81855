/*
 * Turns atlas text into pages and the named regions cut from them, and ties page textures to the
 * host's hooks. Create reads line by line, keeping the current page and region as the place where
 * the next key lands, and gives up with null at the first bad line. Only after the last line do
 * the create hooks run, followed by the texture coordinates. Atlases built by hand use the same
 * AddPage, AddRegion and UpdateRegionUVs calls.
 */
#include "sprites/skeleton/Atlas.h"

#include <cstring>

namespace skeleton {

namespace {

constexpr int32_t kLargestNumber = 65535;

// Carriage returns count as blanks, so text with CRLF line ends parses too; an all-blank range
// gives an empty string.
std::string Trim(const char* begin, const char* end) {
    while (begin < end && (*begin == ' ' || *begin == '\t' || *begin == '\r')) ++begin;
    while (end > begin && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r')) --end;
    return std::string(begin, end);
}

// A whole number 0..65535; false for anything else.
bool ReadNumber(const std::string& text, int32_t* value) {
    // Five digits at most keep n under 100000, so it cannot overflow; 65536 gets past here and
    // fails the limit below.
    if (text.empty() || text.size() > 5) return false;
    int32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n > kLargestNumber) return false;
    *value = n;
    return true;
}

// "a,b" as two numbers.
bool ReadPair(const std::string& text, int32_t* a, int32_t* b) {
    // Splits at the first comma; in "1,2,3" the second part is "2,3", which ReadNumber refuses.
    const size_t comma = text.find(',');
    if (comma == std::string::npos) return false;
    const char* p = text.c_str();
    return ReadNumber(Trim(p, p + comma), a) && ReadNumber(Trim(p + comma + 1, p + text.size()), b);
}

}  // namespace

Atlas::Atlas(void* renderer, const AtlasTextureHooks* hooks) : rendererObject(renderer), hooks_(hooks) {}

// The hooks are held by pointer, so they must outlive the atlas. Pages are still alive while
// dispose sees them.
Atlas::~Atlas() {
    if (hooks_ && hooks_->dispose) {
        for (const auto& page : pages_) hooks_->dispose(page.get());
    }
}

AtlasPage* Atlas::AddPage(const std::string& name) {
    auto page = std::make_unique<AtlasPage>();
    page->atlas = this;
    page->name = name;
    // Each page has its own allocation, so the returned pointer stays valid as the list grows.
    pages_.push_back(std::move(page));
    return pages_.back().get();
}

// Texture coordinates stay 0 until UpdateRegionUVs is called, once the rectangle and page size are
// set.
AtlasRegion* Atlas::AddRegion(AtlasPage* page, const std::string& name) {
    auto region = std::make_unique<AtlasRegion>();
    region->page = page;
    region->name = name;
    regions_.push_back(std::move(region));
    return regions_.back().get();
}

void Atlas::UpdateRegionUVs(AtlasRegion* region) {
    const AtlasPage* page = region->page;
    // An unset page size divides by 1 instead of 0.
    const float w = page->width > 0 ? float(page->width) : 1.0f;
    const float h = page->height > 0 ? float(page->height) : 1.0f;
    // A rotated region is packed with its width along the page's y.
    const int32_t packedWidth = region->rotate ? region->height : region->width;
    const int32_t packedHeight = region->rotate ? region->width : region->height;
    region->u = float(region->x) / w;
    region->v = float(region->y) / h;
    // A rotated 30 by 10 region at 0,0 on a 100 by 100 page gets u2 = 0.1 and v2 = 0.3.
    region->u2 = float(region->x + packedWidth) / w;
    region->v2 = float(region->y + packedHeight) / h;
}

// Searches in order of adding, so the first of several equal names wins.
const AtlasRegion* Atlas::FindRegion(const std::string& name) const {
    for (const auto& region : regions_)
        if (region->name == name) return region.get();
    return nullptr;
}

std::unique_ptr<Atlas> Atlas::Create(const char* text, size_t length, const std::string& folder, void* renderer,
                                     const AtlasTextureHooks* hooks) {
    // Pages get their textures only once the whole text is known to be good, so that a refused
    // atlas leaves nothing for the host to free.
    auto atlas = std::unique_ptr<Atlas>(new Atlas(renderer, nullptr));
    if (!text) return nullptr;
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    const char* end = text + length;
    for (const char* line = text; line < end;) {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        if (!lineEnd) lineEnd = end;
        const std::string content = Trim(line, lineEnd);
        line = lineEnd + 1;
        if (content.empty()) continue;
        const size_t colon = content.find(':');
        if (colon == std::string::npos) return nullptr;
        const char* c = content.c_str();
        const std::string key = Trim(c, c + colon);
        const std::string value = Trim(c + colon + 1, c + content.size());
        bool good = true;
        if (key == "page") {
            if (value.empty()) return nullptr;
            page = atlas->AddPage(value);
            page->imagePath = folder + value;
            // Without this, the new page's size line would go to the previous page's region.
            region = nullptr;
        } else if (key == "region") {
            if (!page || value.empty()) return nullptr;
            region = atlas->AddRegion(page, value);
        } else if (region) {
            if (key == "xy") {
                good = ReadPair(value, &region->x, &region->y);
            } else if (key == "size") {
                good = ReadPair(value, &region->width, &region->height);
                // A size line overwrites the original size, so orig takes effect only after it.
                region->originalWidth = region->width;
                region->originalHeight = region->height;
            } else if (key == "orig") {
                good = ReadPair(value, &region->originalWidth, &region->originalHeight);
            } else if (key == "offset") {
                good = ReadPair(value, &region->offsetX, &region->offsetY);
            } else if (key == "rotate") {
                good = value == "true" || value == "false";
                region->rotate = value == "true";
            } else {
                good = false;
            }
        } else if (page && key == "size") {
            good = ReadPair(value, &page->width, &page->height);
        } else {
            good = false;
        }
        if (!good) return nullptr;
    }
    atlas->hooks_ = hooks;
    if (hooks && hooks->create) {
        for (const auto& each : atlas->pages_) hooks->create(each.get());
    }
    // Comes after the create hooks because they may change the page size the coordinates are
    // divided by.
    for (const auto& each : atlas->regions_) UpdateRegionUVs(each.get());
    return atlas;
}

}  // namespace skeleton
