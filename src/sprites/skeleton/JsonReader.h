#pragma once

// The skeleton JSON reader's state, shared by the reading of the setup (SkeletonJson.cpp) and of
// the animations (AnimationJson.cpp). Internal to the runtime.
//
// The first failure stops the read and keeps its message, prefixed with where in the text it was
// found as a JSON path ("$.skins[0].attachments.arm.hand.triangles[4]").

#include "sprites/skeleton/SkeletonModel.h"

#include <json-c/json.h>

#include <cstddef>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace skeleton {

class AtlasAttachmentLoader;

namespace json_reader {

struct NamedValue {
    const char* name;
    int32_t value;
};

// A keyed property of an animation's target and the timeline kind it makes.
struct TimelineProperty {
    const char* name;
    TimelineKind kind;
};

class Reader {
public:
    explicit Reader(AtlasAttachmentLoader& loader) : loader_(loader) {}

    bool Read(json_object* root, SkeletonData& data);

    std::string error;

    // Where the reader is, as a part of the JSON path, while it lives.
    class Scope {
    public:
        Scope(Reader& reader, std::string part) : reader_(reader) { reader_.path_.push_back(std::move(part)); }
        Scope(Reader& reader, size_t index) : Scope(reader, "[" + std::to_string(index) + "]") {}
        ~Scope() { reader_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Reader& reader_;
    };

    bool Failed() const { return !error.empty(); }
    bool Fail(const std::string& message);
    // Fails at a member of the present place.
    bool FailAt(const char* key, const std::string& message);

    // A member of the given type; null when missing (or null), and null with a failure when it has
    // another type.
    json_object* Member(json_object* object, const char* key, json_type type);
    float Number(json_object* object, const char* key, float fallback);
    // A whole number within [low, high].
    int32_t Integer(json_object* object, const char* key, int32_t fallback, int64_t low, int64_t high);
    bool Flag(json_object* object, const char* key, bool fallback);
    std::string Text(json_object* object, const char* key, const std::string& fallback);
    bool Has(json_object* object, const char* key);
    int32_t Named(json_object* object, const char* key, const NamedValue* table, size_t count, int32_t fallback);
    Colour ReadColour(json_object* object, const char* key, const Colour& fallback, bool withAlpha);
    bool ReadNumbers(json_object* object, const char* key, std::vector<float>* out);
    // Each entry of a list, which must be an object; null with a failure otherwise.
    json_object* ObjectAt(json_object* list, size_t i, const char* what);
    // Bones and slots by name, through an index kept as they are read (a file refers to them often).
    const BoneData* FindBone(const SkeletonData& data, const std::string& name) const;
    const SlotData* FindSlot(const SkeletonData& data, const std::string& name) const;

private:
    bool ReadBones(json_object* root, SkeletonData& data);
    bool ReadSlots(json_object* root, SkeletonData& data);
    bool ReadConstraints(json_object* root, SkeletonData& data);
    // The constraint's common members; `bones` lists bone names.
    bool ReadConstraintBase(json_object* map, const SkeletonData& data, ConstraintData* constraint);
    bool ReadSkins(json_object* root, SkeletonData& data);
    bool ReadSkinLists(json_object* map, const SkeletonData& data, Skin* skin);
    AttachmentRef ReadAttachment(json_object* map, Skin* skin, const std::string& name, const SkeletonData& data);
    bool ReadVertices(json_object* map, Attachment* attachment, size_t vertexCount, const SkeletonData& data);
    bool ReadEvents(json_object* root, SkeletonData& data);

    // AnimationJson.cpp
    bool ReadAnimation(json_object* map, SkeletonData& data);
    bool ReadBoneTimelines(json_object* map, const SkeletonData& data, Animation* animation);
    bool ReadSlotTimelines(json_object* map, const SkeletonData& data, Animation* animation);
    bool ReadConstraintTimelines(json_object* map, const SkeletonData& data, Animation* animation);
    bool ReadDeformTimelines(json_object* map, const SkeletonData& data, Animation* animation);
    bool ReadDrawOrder(json_object* map, const SkeletonData& data, Animation* animation);
    bool ReadEventKeys(json_object* map, const SkeletonData& data, Animation* animation);
    // The keys' times (never going back) and curves, then per key `readKey` for its values.
    template <typename ReadKey>
    bool ReadKeys(json_object* keys, Timeline& timeline, float* duration, ReadKey readKey);
    // One section of an animation: targets by name, each an object of keyed properties. `find`
    // gives a target's index (-1: none, failing with `missing` and the name); `readKey(key,
    // timeline)` reads what a key holds past its time, curve and values.
    template <typename Find, typename ReadKey>
    bool ReadPropertyTimelines(json_object* map, const char* section, std::span<const TimelineProperty> properties,
                               const char* missing, Find find, ReadKey readKey, Animation* animation);
    bool ReadCurve(json_object* key, Timeline& timeline);

    AtlasAttachmentLoader& loader_;
    std::vector<std::string> path_;
    std::unordered_map<std::string, int32_t> bones_, slots_;
};

}  // namespace json_reader

}  // namespace skeleton
