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
    // Mesh, bounding box and clipping: vertex pairs in the bone's space; the mesh also has a uv pair
    // per vertex within its region and triangles as vertex indices.
    std::vector<float> vertices;
    std::vector<float> regionUVs;
    std::vector<float> meshUVs;  // regionUVs mapped into the page (UpdateUVs)
    std::vector<uint16_t> triangles;
    int32_t hullLength = 0;
    int32_t endSlot = -1;  // clipping: the last slot it clips; -1 to the end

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
    // Copies every entry of another skin into this one (the attachments are shared).
    void AddSkin(const Skin& other);

    struct Entry {
        int32_t slot;
        std::string name;
        AttachmentRef attachment;
    };
    // Entries in (slot, name) order.
    std::vector<Entry> Entries() const;

private:
    std::string name_;
    std::map<std::pair<int32_t, std::string>, AttachmentRef> attachments_;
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

enum class TimelineKind : int32_t { Rotate, Translate, Scale, Colour, Attachment, Event };

// Keys of one property of one bone or slot, in time order. A stepped key holds its value until the
// next key; a linear one moves toward it.
struct Timeline {
    TimelineKind kind = TimelineKind::Rotate;
    int32_t target = 0;  // bone index (rotate, translate, scale) or slot index (colour, attachment)
    std::vector<float> times;
    std::vector<float> values;  // per key: 1 (angle), 2 (x, y) or 4 (r, g, b, a) values
    std::vector<uint8_t> stepped;
    std::vector<std::string> names;  // attachment keys; empty text for none
    std::vector<Event> events;       // event keys

    int32_t ValuesPerKey() const;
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

class SkeletonData {
public:
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::unique_ptr<Skin>> skins;
    Skin* defaultSkin = nullptr;  // the skin named "default", when there is one
    std::vector<std::unique_ptr<EventData>> events;
    std::vector<std::unique_ptr<Animation>> animations;

    const BoneData* FindBone(const std::string& name) const;
    const SlotData* FindSlot(const std::string& name) const;
    Skin* FindSkin(const std::string& name) const;
    const EventData* FindEvent(const std::string& name) const;
    const Animation* FindAnimation(const std::string& name) const;
};

}  // namespace skeleton
