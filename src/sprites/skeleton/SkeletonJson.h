#pragma once

// Reads skeleton data from its JSON text, with attachments taking their regions from an atlas.
//
// The text is one object; every member is optional, lists keep their order, names are unique
// within their kind:
//   "bones": [{"name", "parent" (a bone listed before), "length", "x", "y", "rotation" (degrees),
//             "scaleX", "scaleY", "shearX", "shearY", "transform": "normal" | "onlyTranslation" |
//             "noRotationOrReflection" | "noScale" | "noScaleOrReflection", "skin" (true: posed
//             only while the skin lists it)}]
//   "slots": [{"name", "bone", "color": "rrggbbaa", "dark": "rrggbb", "attachment" (setup),
//             "blend": "normal" | "additive" | "multiply" | "screen"}]
//   "ik": [{"name", "order", "skin", "bones" (one, or a parent and its child), "target" (a bone),
//           "mix", "softness", "bendPositive", "compress", "stretch", "uniform"}]
//   "transform": [{"name", "order", "skin", "bones", "target", offsets "rotation", "x", "y",
//           "scaleX", "scaleY", "shearY", "rotateMix", "translateMix", "scaleMix", "shearMix",
//           "local", "relative"}]
//   "path": [{"name", "order", "skin", "bones", "target" (a slot showing a path), "positionMode":
//           "fixed" | "percent", "spacingMode": "length" | "fixed" | "percent", "rotateMode":
//           "tangent" | "chain" | "chainScale", "rotation", "position", "spacing", "rotateMix",
//           "translateMix"}]
//   "skins": [{"name", "bones", "ik", "transform", "path" (names of the skin-required ones it
//             turns on), "attachments": {slot: {attachment name: {"type": "region" | "mesh" |
//             "boundingbox" | "clipping" | "path", "path" (the region; the name when missing),
//             "color", region: "x", "y", "rotation", "scaleX", "scaleY", "width", "height";
//             others: "vertices" and "vertexCount" (mesh: the uvs' count); mesh: "uvs" (a pair per
//             vertex), "triangles" (vertex indices), "hull"; clipping: "end" (a slot); path:
//             "closed", "constantSpeed", "lengths" (one per curve)}}}}]
//             Vertices are x, y pairs in the slot bone's space, or, weighted, per vertex its bone
//             count followed by (bone index, x, y, weight) for each bone.
//   "events": [{"name", "int", "float", "string"}]
//   "animations": [{"name",
//             "bones": {bone: {"rotate": [{"angle"}], "translate", "scale", "shear": [{"x", "y"}]}},
//             "slots": {slot: {"color": [{"color"}], "twoColor": [{"light", "dark"}],
//                      "attachment": [{"name" (null or missing: none)}]}},
//             "ik": {constraint: [{"mix", "softness", "bendPositive", "compress", "stretch"}]},
//             "transform": {constraint: [{"rotateMix", "translateMix", "scaleMix", "shearMix"}]},
//             "path": {constraint: {"position": [{"position"}], "spacing": [{"spacing"}],
//                      "mix": [{"rotateMix", "translateMix"}]}},
//             "deform": {skin: {slot: {attachment: [{"offset", "vertices"}]}}},
//             "drawOrder": [{"offsets": [{"slot", "offset"}]}] (slots in setup order; none: setup),
//             "events": [{"name", "int", "float", "string"}]}]
//   Every key has a "time" (seconds, never going back); keys that move toward the next one take a
//   "curve": "linear" (the default), "stepped", or a Bezier as the number x1 with "c2" (y1), "c3"
//   (x2) and "c4" (y2), or as the list [x1, y1, x2, y2]; both x within [0, 1].
// Every name that refers to something and every index is checked; anything out of place refuses
// the whole text with the file, the JSON path of the fault and what is wrong.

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

    // The data, or null with Error() set; the error begins with `file`.
    std::unique_ptr<SkeletonData> ReadSkeletonData(const char* text, size_t length, const std::string& file = "");
    const std::string& Error() const { return error_; }

private:
    AtlasAttachmentLoader loader_;
    std::string error_;
};

}  // namespace skeleton
