#pragma once

// The skeleton runtime's shared data: what a skeleton file describes (bones, slots, skins with
// their attachments, events and animations), read once and shared by every posed skeleton.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace skeleton {

struct AtlasRegion;
class Skeleton;

// How a bone takes its parent's transform.
enum class TransformMode : int32_t {
    Normal,
    OnlyTranslation,       // the parent's position only
    NoRotationOrReflection,
    NoScale,
    NoScaleOrReflection,
};

struct BoneData {
    std::string name;
    int32_t index = 0;
    int32_t parent = -1;  // always below index: parents come first
    float length = 0;
    float x = 0, y = 0, rotation = 0;
    float scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    TransformMode transformMode = TransformMode::Normal;
    bool skinRequired = false;  // posed only while the skin lists it
};

enum class BlendMode : int32_t { Normal, Additive, Multiply, Screen };

struct Colour {
    float r = 1, g = 1, b = 1, a = 1;
};

struct SlotData {
    std::string name;
    int32_t index = 0;
    int32_t bone = 0;
    Colour colour;
    bool hasDarkColour = false;
    Colour darkColour{0, 0, 0, 1};
    std::string attachmentName;  // the setup attachment; empty for none
    BlendMode blendMode = BlendMode::Normal;
};

// Attachment kinds; the numbers are the ones the drawing and bounds code test against.
enum AttachmentType : int32_t {
    ATTACHMENT_REGION = 0,
    ATTACHMENT_BOUNDING_BOX = 1,
    ATTACHMENT_MESH = 2,
    ATTACHMENT_PATH = 4,
    ATTACHMENT_CLIPPING = 6,
};

// One attachment; the fields a kind does not use stay at their defaults. Skins share attachments
// through the shared pointer, so a skin made from others keeps them alive after the others go.
struct Attachment {
    AttachmentType type = ATTACHMENT_REGION;
    std::string name;
    std::string path;  // the atlas region's name (region and mesh)
    Colour colour;
    // Region: placement relative to the slot's bone, and the four corners computed from it
    // (UpdateOffset) and their texture coordinates.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    float offset[8] = {};
    float uvs[8] = {};
    const AtlasRegion* region = nullptr;
    void* rendererObject = nullptr;
    // Mesh, bounding box, path and clipping: without `bones`, vertex pairs in the slot bone's space.
    // Weighted, each vertex is a run in `bones` (its bone count, then those bone indices) with an
    // (x, y, weight) triple in `vertices` per bone, x and y in that bone's space. The mesh also has
    // a uv pair per vertex within its region and triangles as vertex indices.
    std::vector<int32_t> bones;
    std::vector<float> vertices;
    int32_t worldVerticesLength = 0;  // floats of world vertices: twice the vertex count
    std::vector<float> regionUVs;
    std::vector<float> meshUVs;  // regionUVs mapped into the page (UpdateUVs)
    std::vector<uint16_t> triangles;
    int32_t hullLength = 0;
    int32_t endSlot = -1;  // clipping: the last slot it clips; -1 to the end
    // Path: a chain of cubic curves through every third vertex (two control points between), closed
    // back to the first when `closed`; `lengths` holds the length up to the end of each curve.
    bool closed = false, constantSpeed = true;
    std::vector<float> lengths;

    // Recomputes the region corners after size, position, scale or rotation changed.
    void UpdateOffset();
    // Maps the mesh's region coordinates into page coordinates.
    void UpdateUVs();
};

using AttachmentRef = std::shared_ptr<Attachment>;

// Attachments by (slot index, name).
class Skin {
public:
    explicit Skin(std::string name) : name_(std::move(name)) {}

    const std::string& Name() const { return name_; }
    void SetAttachment(int32_t slot, const std::string& name, AttachmentRef attachment);
    Attachment* GetAttachment(int32_t slot, const std::string& name) const;
    // Copies every entry, bone and constraint of another skin into this one (attachments are shared).
    void AddSkin(const Skin& other);

    struct Entry {
        int32_t slot;
        std::string name;
        AttachmentRef attachment;
    };
    // Entries in (slot, name) order.
    std::vector<Entry> Entries() const;
    // Calls visit(attachment) for each attachment of one slot, in name order.
    template <typename Visit>
    void EachAttachmentOf(int32_t slot, Visit visit) const {
        for (auto it = attachments_.lower_bound({slot, std::string()}); it != attachments_.end() && it->first.first == slot;
             ++it)
            visit(*it->second);
    }

    // The skin-required bones and constraints this skin turns on (indices into the data's lists).
    std::vector<int32_t> bones, ikConstraints, transformConstraints, pathConstraints;

private:
    std::string name_;
    std::map<std::pair<int32_t, std::string>, AttachmentRef> attachments_;
};

// Constraints change bone world transforms after the bones have been posed, in `order`.
struct ConstraintData {
    std::string name;
    int32_t order = 0;
    bool skinRequired = false;
    std::vector<int32_t> bones;  // the constrained bones
};

// Turns one bone, or a parent and child, so that the chain's tip reaches the target bone.
struct IkConstraintData : ConstraintData {
    int32_t target = 0;
    float mix = 1, softness = 0;
    bool bendPositive = true, compress = false, stretch = false, uniform = false;
};

// Moves the bones toward the target bone's transform (plus the offsets) by the mixes.
struct TransformConstraintData : ConstraintData {
    int32_t target = 0;
    float rotateMix = 1, translateMix = 1, scaleMix = 1, shearMix = 1;
    float offsetRotation = 0, offsetX = 0, offsetY = 0, offsetScaleX = 0, offsetScaleY = 0, offsetShearY = 0;
    bool local = false, relative = false;
};

enum class PositionMode : int32_t { Fixed, Percent };
enum class SpacingMode : int32_t { Length, Fixed, Percent };
enum class RotateMode : int32_t { Tangent, Chain, ChainScale };

// Lays the bones along the path attachment the target slot shows.
struct PathConstraintData : ConstraintData {
    int32_t target = 0;  // a slot
    PositionMode positionMode = PositionMode::Percent;
    SpacingMode spacingMode = SpacingMode::Length;
    RotateMode rotateMode = RotateMode::Tangent;
    float offsetRotation = 0, position = 0, spacing = 0, rotateMix = 1, translateMix = 1;
};

struct EventData {
    std::string name;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;
};

// An event as keyed in an animation: its own values, which default to the event data's.
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int32_t intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    bool hasString = false;
};

enum class TimelineKind : int32_t {
    Rotate,
    Translate,
    Scale,
    Shear,
    Colour,
    TwoColour,
    Attachment,
    Deform,
    DrawOrder,
    Event,
    IkConstraint,
    TransformConstraint,
    PathPosition,
    PathSpacing,
    PathMix,
};

// How a key moves toward the next: in a straight line, not at all (held until the next key), or
// along a cubic Bezier from (0, 0) to (1, 1) through its two control points (x in time, y in value).
enum class CurveType : uint8_t { Linear, Stepped, Bezier };

// A deform key: offsets of the vertices from `offset` on; the vertices outside keep their setup.
struct DeformKey {
    int32_t offset = 0;
    std::vector<float> values;
};

// Keys of one property of one bone, slot or constraint, in time order.
struct Timeline {
    TimelineKind kind = TimelineKind::Rotate;
    // Bone index (rotate, translate, scale, shear), slot index (colours, attachment, deform) or
    // constraint index (the constraint kinds).
    int32_t target = 0;
    std::vector<float> times;
    std::vector<float> values;  // per key: ValuesPerKey of them
    std::vector<CurveType> curves;
    std::vector<float> controls;       // per key: the curve's x1, y1, x2, y2 (Bezier only)
    std::vector<std::string> names;    // attachment keys; empty text for none
    std::vector<Event> events;         // event keys
    std::vector<uint8_t> flags;        // IK keys: bit 0 bend positive, 1 compress, 2 stretch
    const Attachment* attachment = nullptr;  // deform: the attachment it deforms
    std::vector<DeformKey> deforms;
    // Draw-order keys: (slot, places it moves) pairs; an empty key is the setup order.
    std::vector<std::vector<std::pair<int32_t, int32_t>>> drawOrders;

    int32_t ValuesPerKey() const;
    // How far the value has gone from key `key` toward the next at fraction f of the time between.
    float CurvePercent(size_t key, float f) const;
};

struct Animation {
    std::string name;
    float duration = 0;
    std::vector<Timeline> timelines;

    // Poses the skeleton at `time` (wrapped when looping) with weight alpha (1 replaces, less
    // blends from the current pose); events keyed after lastTime up to time are appended.
    void Apply(Skeleton& skeleton, float lastTime, float time, bool loop, std::vector<const Event*>* events,
               float alpha) const;
};

// The draw order a draw-order key gives: `order` (slot indices in drawing order) from the setup
// order with each listed slot moved by its offset and the others keeping their sequence. False
// when the slots are not listed in rising order, a place is outside the list or two slots meet.
bool DrawOrderFromOffsets(const std::vector<std::pair<int32_t, int32_t>>& offsets, size_t slotCount,
                          std::vector<int32_t>* order);

class SkeletonData {
public:
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;  // the skin named "default", when there is one
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;
    std::vector<IkConstraintData> ikConstraints;
    std::vector<TransformConstraintData> transformConstraints;
    std::vector<PathConstraintData> pathConstraints;

    const BoneData* FindBone(const std::string& name) const;
    const SlotData* FindSlot(const std::string& name) const;
    Skin* FindSkin(const std::string& name) const;
    const EventData* FindEvent(const std::string& name) const;
    const Animation* FindAnimation(const std::string& name) const;
};

}  // namespace skeleton
