#pragma once

// Reads skeleton data from its JSON text, with attachments taking their regions from an atlas.
//
// The text is one object; every member is optional, lists keep their order:
//   "bones": [{"name", "parent" (a bone listed before), "length", "x", "y", "rotation" (degrees),
//             "scaleX", "scaleY", "shearX", "shearY", "transform": "normal" | "onlyTranslation" |
//             "noRotationOrReflection" | "noScale" | "noScaleOrReflection"}]
//   "slots": [{"name", "bone", "color": "rrggbbaa", "dark": "rrggbb", "attachment" (setup),
//             "blend": "normal" | "additive" | "multiply" | "screen"}]
//   "skins": [{"name", "attachments": {slot: {attachment name: {"type": "region" | "mesh" |
//             "boundingbox" | "clipping", "path" (the region; the name when missing), "color",
//             region: "x", "y", "rotation", "scaleX", "scaleY", "width", "height";
//             others: "vertices": [x, y, ...] in the slot bone's space; mesh: "uvs" (one pair per
//             vertex), "triangles" (vertex indices), "hull"; clipping: "end" (a slot)}}}}]
//   "events": [{"name", "int", "float", "string"}]
//   "animations": [{"name", "bones": {bone: {"rotate": [{"time", "angle"}], "translate" and
//             "scale": [{"time", "x", "y"}]}}, "slots": {slot: {"color": [{"time", "color"}],
//             "attachment": [{"time", "name" (null or missing: none)}]}}, "events": [{"time",
//             "name", "int", "float", "string"}]}]
// Keys are linear unless they have "curve": "stepped"; their times never go back. Every name that
// refers to something (parents, bones, slots, events, regions) and every index (triangles) is
// checked; anything out of place refuses the whole text with an error.

#include "sprites/skeleton/SkeletonModel.h"

#include <memory>
#include <string>

namespace skeleton {

class Atlas;

// Makes attachments for a skin, taking region and mesh regions from the atlas by path.
class AtlasAttachmentLoader {
public:
    explicit AtlasAttachmentLoader(const Atlas* atlas) : atlas_(atlas) {}

    // Null, with the error set, when a region or mesh names no region of the atlas.
    AttachmentRef CreateAttachment(Skin* skin, AttachmentType type, const std::string& name, const std::string& path);
    const std::string& Error() const { return error_; }

private:
    const Atlas* atlas_;
    std::string error_;
};

class SkeletonJson {
public:
    explicit SkeletonJson(const Atlas* atlas) : loader_(atlas) {}

    // The data, or null with Error() set.
    std::unique_ptr<SkeletonData> ReadSkeletonData(const char* text, size_t length);
    const std::string& Error() const { return error_; }

private:
    AtlasAttachmentLoader loader_;
    std::string error_;
};

}  // namespace skeleton
