#pragma once

// Texture atlases of skeletons: pages (image files) and the named regions cut from them.
//
// The atlas text is a list of lines "key: value"; blank lines are skipped, surrounding spaces
// ignored. "page: <image file>" starts a page, "region: <name>" a region of the current page;
// other keys set a field of the page or region last started:
//   page:   "size: w,h" (pixels)
//   region: "xy: x,y", "size: w,h" (the packed rectangle), "orig: w,h" (the image before
//           whitespace was stripped; the packed size when missing), "offset: x,y" (where the packed
//           rectangle sits within orig, from the bottom left), "rotate: true|false" (packed turned
//           90 degrees clockwise)
// Numbers are whole and between 0 and 65535; anything else refuses the atlas.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace skeleton {

class Atlas;

struct AtlasPage {
    Atlas* atlas = nullptr;
    std::string name;
    std::string imagePath;  // the atlas's folder followed by the name
    int32_t width = 0, height = 0;
    void* rendererObject = nullptr;  // the host's texture record
};

struct AtlasRegion {
    AtlasPage* page = nullptr;
    std::string name;
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t originalWidth = 0, originalHeight = 0;
    int32_t offsetX = 0, offsetY = 0;
    bool rotate = false;
    float u = 0, v = 0, u2 = 0, v2 = 0;
};

// What the host does with page textures: `create` is called for each page as it is parsed, after
// its size is known (it may change the page's size); `dispose` for each page when the atlas goes.
struct AtlasTextureHooks {
    void (*create)(AtlasPage* page) = nullptr;
    void (*dispose)(AtlasPage* page) = nullptr;
};

class Atlas {
public:
    // Parses the text; null when it is not a valid atlas. The folder is prepended to page image
    // names. The renderer object is kept for the host.
    static std::unique_ptr<Atlas> Create(const char* text, size_t length, const std::string& folder,
                                         void* rendererObject, const AtlasTextureHooks* hooks);
    // An atlas built by hand (one page per custom image); pages and regions are added by the host.
    Atlas(void* rendererObject, const AtlasTextureHooks* hooks);
    ~Atlas();
    Atlas(const Atlas&) = delete;
    Atlas& operator=(const Atlas&) = delete;

    AtlasPage* AddPage(const std::string& name);
    AtlasRegion* AddRegion(AtlasPage* page, const std::string& name);
    // Recomputes the region's texture coordinates from its rectangle and its page's size.
    static void UpdateRegionUVs(AtlasRegion* region);

    const AtlasRegion* FindRegion(const std::string& name) const;
    const std::vector<std::unique_ptr<AtlasPage>>& Pages() const { return pages_; }
    const std::vector<std::unique_ptr<AtlasRegion>>& Regions() const { return regions_; }
    void* rendererObject;

private:
    const AtlasTextureHooks* hooks_;
    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::vector<std::unique_ptr<AtlasRegion>> regions_;
};

}  // namespace skeleton
