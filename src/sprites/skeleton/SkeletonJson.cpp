#include "sprites/skeleton/SkeletonJson.h"

#include "sprites/skeleton/Atlas.h"

#include <json-c/json.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace skeleton {

namespace {

// Texts above this are refused before parsing: no skeleton comes near it.
constexpr size_t kLargestText = size_t(1) << 28;
// Mesh triangles index vertices with 16 bits.
constexpr size_t kLargestMeshVertices = 65536;

struct NamedValue {
    const char* name;
    int32_t value;
};
constexpr NamedValue kTransformModes[] = {
    {"normal", int32_t(TransformMode::Normal)},
    {"onlyTranslation", int32_t(TransformMode::OnlyTranslation)},
    {"noRotationOrReflection", int32_t(TransformMode::NoRotationOrReflection)},
    {"noScale", int32_t(TransformMode::NoScale)},
    {"noScaleOrReflection", int32_t(TransformMode::NoScaleOrReflection)},
};
constexpr NamedValue kBlendModes[] = {
    {"normal", int32_t(BlendMode::Normal)},
    {"additive", int32_t(BlendMode::Additive)},
    {"multiply", int32_t(BlendMode::Multiply)},
    {"screen", int32_t(BlendMode::Screen)},
};
constexpr NamedValue kAttachmentTypes[] = {
    {"region", ATTACHMENT_REGION},
    {"mesh", ATTACHMENT_MESH},
    {"boundingbox", ATTACHMENT_BOUNDING_BOX},
    {"clipping", ATTACHMENT_CLIPPING},
};

// The reader's state: the first failure stops everything and keeps its message.
class Reader {
public:
    explicit Reader(AtlasAttachmentLoader& loader) : loader_(loader) {}

    bool Failed() const { return !error.empty(); }
    bool Fail(const std::string& message) {
        if (error.empty()) error = message;
        return false;
    }

    bool Read(json_object* root, SkeletonData& data);

    std::string error;

private:
    json_object* Member(json_object* object, const char* key, json_type type, const char* what);
    float Number(json_object* object, const char* key, float fallback);
    std::string Text(json_object* object, const char* key, const std::string& fallback);
    int32_t Named(json_object* object, const char* key, const NamedValue* table, size_t count, int32_t fallback);
    Colour ReadColour(json_object* object, const char* key, const Colour& fallback, bool withAlpha);
    bool ReadNumbers(json_object* object, const char* key, std::vector<float>* out);

    bool ReadBones(json_object* root, SkeletonData& data);
    bool ReadSlots(json_object* root, SkeletonData& data);
    bool ReadSkins(json_object* root, SkeletonData& data);
    AttachmentRef ReadAttachment(json_object* map, Skin* skin, const std::string& name, const SkeletonData& data);
    bool ReadEvents(json_object* root, SkeletonData& data);
    bool ReadAnimation(json_object* map, SkeletonData& data);
    bool ReadKeys(json_object* keys, Timeline& timeline, float* duration);
    void ReadEvent(json_object* map, const EventData& data, Event* event);

    AtlasAttachmentLoader& loader_;
};

json_object* Reader::Member(json_object* object, const char* key, json_type type, const char* what) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !value) return nullptr;
    if (!json_object_is_type(value, type)) {
        Fail(std::string("\"") + key + "\" of " + what + " has the wrong type");
        return nullptr;
    }
    return value;
}

float Reader::Number(json_object* object, const char* key, float fallback) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !value) return fallback;
    if (!json_object_is_type(value, json_type_double) && !json_object_is_type(value, json_type_int)) {
        Fail(std::string("\"") + key + "\" is not a number");
        return fallback;
    }
    const double number = json_object_get_double(value);
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max()) {
        Fail(std::string("\"") + key + "\" is out of range");
        return fallback;
    }
    return float(number);
}

std::string Reader::Text(json_object* object, const char* key, const std::string& fallback) {
    json_object* value = Member(object, key, json_type_string, "an entry");
    return value ? std::string(json_object_get_string(value), size_t(json_object_get_string_len(value))) : fallback;
}

int32_t Reader::Named(json_object* object, const char* key, const NamedValue* table, size_t count, int32_t fallback) {
    json_object* value = Member(object, key, json_type_string, "an entry");
    if (!value) return fallback;
    const char* text = json_object_get_string(value);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, text) == 0) return table[i].value;
    Fail(std::string("unknown ") + key + " \"" + text + "\"");
    return fallback;
}

Colour Reader::ReadColour(json_object* object, const char* key, const Colour& fallback, bool withAlpha) {
    json_object* value = Member(object, key, json_type_string, "an entry");
    if (!value) return fallback;
    const char* text = json_object_get_string(value);
    const size_t digits = withAlpha ? 8 : 6;
    if (std::strlen(text) != digits || std::strspn(text, "0123456789abcdefABCDEF") != digits) {
        Fail(std::string("bad colour \"") + text + "\"");
        return fallback;
    }
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < digits / 2; ++i) {
        const char pair[3] = {text[2 * i], text[2 * i + 1], 0};
        channels[i] = float(std::strtol(pair, nullptr, 16)) / 255.0f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

bool Reader::ReadNumbers(json_object* object, const char* key, std::vector<float>* out) {
    json_object* list = Member(object, key, json_type_array, "an attachment");
    if (!list) return !Failed();
    const size_t count = json_object_array_length(list);
    out->reserve(count);
    for (size_t i = 0; i < count; ++i) {
        json_object* item = json_object_array_get_idx(list, i);
        if (!json_object_is_type(item, json_type_double) && !json_object_is_type(item, json_type_int))
            return Fail(std::string("\"") + key + "\" holds something other than numbers");
        const double number = json_object_get_double(item);
        if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
            return Fail(std::string("\"") + key + "\" holds a number out of range");
        out->push_back(float(number));
    }
    return true;
}

// Each entry of a list must be an object.
json_object* ObjectAt(json_object* list, size_t i) {
    json_object* item = json_object_array_get_idx(list, i);
    return json_object_is_type(item, json_type_object) ? item : nullptr;
}

bool Reader::ReadBones(json_object* root, SkeletonData& data) {
    json_object* list = Member(root, "bones", json_type_array, "the skeleton");
    if (!list) return !Failed();
    const size_t count = json_object_array_length(list);
    data.bones.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        json_object* map = ObjectAt(list, i);
        if (!map) return Fail("a bone is not an object");
        BoneData bone;
        bone.name = Text(map, "name", "");
        bone.index = int32_t(i);
        const std::string parent = Text(map, "parent", "");
        if (!parent.empty()) {
            // Parents come first, so that world transforms are computed in list order.
            const BoneData* found = data.FindBone(parent);
            if (!found) return Fail("parent bone not found: " + parent);
            bone.parent = found->index;
        }
        bone.length = Number(map, "length", 0);
        bone.x = Number(map, "x", 0);
        bone.y = Number(map, "y", 0);
        bone.rotation = Number(map, "rotation", 0);
        bone.scaleX = Number(map, "scaleX", 1);
        bone.scaleY = Number(map, "scaleY", 1);
        bone.shearX = Number(map, "shearX", 0);
        bone.shearY = Number(map, "shearY", 0);
        bone.transformMode = TransformMode(Named(map, "transform", kTransformModes, std::size(kTransformModes), 0));
        if (bone.name.empty()) return Fail("a bone has no name");
        if (Failed()) return false;
        data.bones.push_back(std::move(bone));
    }
    return true;
}

bool Reader::ReadSlots(json_object* root, SkeletonData& data) {
    json_object* list = Member(root, "slots", json_type_array, "the skeleton");
    if (!list) return !Failed();
    const size_t count = json_object_array_length(list);
    data.slots.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        json_object* map = ObjectAt(list, i);
        if (!map) return Fail("a slot is not an object");
        SlotData slot;
        slot.name = Text(map, "name", "");
        slot.index = int32_t(i);
        const std::string boneName = Text(map, "bone", "");
        const BoneData* bone = data.FindBone(boneName);
        if (!bone) return Fail("slot bone not found: " + boneName);
        slot.bone = bone->index;
        slot.colour = ReadColour(map, "color", slot.colour, true);
        json_object* dark = nullptr;
        slot.hasDarkColour = json_object_object_get_ex(map, "dark", &dark) && dark;
        slot.darkColour = ReadColour(map, "dark", slot.darkColour, false);
        slot.attachmentName = Text(map, "attachment", "");
        slot.blendMode = BlendMode(Named(map, "blend", kBlendModes, std::size(kBlendModes), 0));
        if (slot.name.empty()) return Fail("a slot has no name");
        if (Failed()) return false;
        data.slots.push_back(std::move(slot));
    }
    return true;
}

AttachmentRef Reader::ReadAttachment(json_object* map, Skin* skin, const std::string& name, const SkeletonData& data) {
    const auto type = AttachmentType(Named(map, "type", kAttachmentTypes, std::size(kAttachmentTypes), 0));
    const std::string path = Text(map, "path", name);
    if (Failed()) return nullptr;
    AttachmentRef attachment = loader_.CreateAttachment(skin, type, name, path);
    if (!attachment) {
        Fail(loader_.Error());
        return nullptr;
    }
    attachment->colour = ReadColour(map, "color", attachment->colour, true);
    if (type == ATTACHMENT_REGION) {
        attachment->x = Number(map, "x", 0);
        attachment->y = Number(map, "y", 0);
        attachment->rotation = Number(map, "rotation", 0);
        attachment->scaleX = Number(map, "scaleX", 1);
        attachment->scaleY = Number(map, "scaleY", 1);
        attachment->width = Number(map, "width", 32);
        attachment->height = Number(map, "height", 32);
        attachment->UpdateOffset();
        return Failed() ? nullptr : attachment;
    }
    if (!ReadNumbers(map, "vertices", &attachment->vertices)) return nullptr;
    const size_t values = attachment->vertices.size();
    if (values % 2 != 0) {
        Fail("attachment " + name + " has an odd number of vertex values");
        return nullptr;
    }
    if (type == ATTACHMENT_CLIPPING) {
        const std::string end = Text(map, "end", "");
        if (!end.empty()) {
            const SlotData* slot = data.FindSlot(end);
            if (!slot) {
                Fail("clipping end slot not found: " + end);
                return nullptr;
            }
            attachment->endSlot = slot->index;
        }
    }
    if (type != ATTACHMENT_MESH) return Failed() ? nullptr : attachment;
    if (values / 2 > kLargestMeshVertices) {
        Fail("mesh " + name + " has too many vertices");
        return nullptr;
    }
    std::vector<float> triangles;
    if (!ReadNumbers(map, "uvs", &attachment->regionUVs) || !ReadNumbers(map, "triangles", &triangles)) return nullptr;
    if (attachment->regionUVs.size() != values) {
        Fail("mesh " + name + " needs one uv pair per vertex");
        return nullptr;
    }
    if (triangles.size() % 3 != 0) {
        Fail("mesh " + name + " has a partial triangle");
        return nullptr;
    }
    attachment->triangles.reserve(triangles.size());
    for (float index : triangles) {
        if (!(index >= 0) || index != std::floor(index) || double(index) >= double(values / 2)) {
            Fail("mesh " + name + " has a triangle index outside its vertices");
            return nullptr;
        }
        attachment->triangles.push_back(uint16_t(index));
    }
    const float hull = Number(map, "hull", 0);
    if (!(hull >= 0) || double(hull) > double(values / 2)) {
        Fail("mesh " + name + " has a hull beyond its vertices");
        return nullptr;
    }
    attachment->hullLength = int32_t(hull) * 2;
    attachment->UpdateUVs();
    return Failed() ? nullptr : attachment;
}

bool Reader::ReadSkins(json_object* root, SkeletonData& data) {
    json_object* list = Member(root, "skins", json_type_array, "the skeleton");
    if (!list) return !Failed();
    for (size_t i = 0, count = json_object_array_length(list); i < count; ++i) {
        json_object* map = ObjectAt(list, i);
        if (!map) return Fail("a skin is not an object");
        const std::string skinName = Text(map, "name", "");
        if (skinName.empty()) return Fail("a skin has no name");
        data.skins.push_back(std::make_unique<Skin>(skinName));
        Skin* skin = data.skins.back().get();
        if (skinName == "default") data.defaultSkin = skin;
        json_object* slots = Member(map, "attachments", json_type_object, "a skin");
        if (Failed()) return false;
        if (!slots) continue;
        json_object_object_foreach(slots, slotName, attachments) {
            const SlotData* slot = data.FindSlot(slotName);
            if (!slot) return Fail(std::string("skin slot not found: ") + slotName);
            if (!json_object_is_type(attachments, json_type_object)) return Fail("skin attachments are not an object");
            json_object_object_foreach(attachments, attachmentName, attachmentMap) {
                if (!json_object_is_type(attachmentMap, json_type_object)) return Fail("an attachment is not an object");
                AttachmentRef attachment = ReadAttachment(attachmentMap, skin, attachmentName, data);
                if (!attachment) return false;
                skin->SetAttachment(slot->index, attachmentName, std::move(attachment));
            }
        }
    }
    return true;
}

bool Reader::ReadEvents(json_object* root, SkeletonData& data) {
    json_object* list = Member(root, "events", json_type_array, "the skeleton");
    if (!list) return !Failed();
    for (size_t i = 0, count = json_object_array_length(list); i < count; ++i) {
        json_object* map = ObjectAt(list, i);
        if (!map) return Fail("an event is not an object");
        auto event = std::make_unique<EventData>();
        event->name = Text(map, "name", "");
        event->intValue = int32_t(std::trunc(std::fmax(-2147483648.0f, std::fmin(2147483520.0f, Number(map, "int", 0)))));
        event->floatValue = Number(map, "float", 0);
        json_object* text = nullptr;
        event->hasString = json_object_object_get_ex(map, "string", &text) && text;
        event->stringValue = Text(map, "string", "");
        if (event->name.empty()) return Fail("an event has no name");
        if (Failed()) return false;
        data.events.push_back(std::move(event));
    }
    return true;
}

void Reader::ReadEvent(json_object* map, const EventData& data, Event* event) {
    event->data = &data;
    event->intValue = int32_t(
        std::trunc(std::fmax(-2147483648.0f, std::fmin(2147483520.0f, Number(map, "int", float(data.intValue))))));
    event->floatValue = Number(map, "float", data.floatValue);
    json_object* text = nullptr;
    event->hasString = json_object_object_get_ex(map, "string", &text) && text;
    event->stringValue = Text(map, "string", "");
}

// One timeline's keys: times that never go back, the values its kind takes, a curve.
bool Reader::ReadKeys(json_object* keys, Timeline& timeline, float* duration) {
    if (!json_object_is_type(keys, json_type_array)) return Fail("timeline keys are not a list");
    static const char* const kValueNames[][4] = {
        {"angle"}, {"x", "y"}, {"x", "y"}, {}, {}, {}};
    const float kDefaults[][2] = {{0, 0}, {0, 0}, {1, 1}};
    for (size_t i = 0, count = json_object_array_length(keys); i < count; ++i) {
        json_object* key = ObjectAt(keys, i);
        if (!key) return Fail("a key is not an object");
        const float time = Number(key, "time", 0);
        if (time < 0 || (!timeline.times.empty() && time < timeline.times.back())) return Fail("key times go back");
        timeline.times.push_back(time);
        *duration = std::fmax(*duration, time);
        json_object* curve = Member(key, "curve", json_type_string, "a key");
        timeline.stepped.push_back(curve && std::strcmp(json_object_get_string(curve), "stepped") == 0);
        switch (timeline.kind) {
        case TimelineKind::Colour: {
            const Colour colour = ReadColour(key, "color", Colour{}, true);
            timeline.values.insert(timeline.values.end(), {colour.r, colour.g, colour.b, colour.a});
            break;
        }
        case TimelineKind::Attachment: {
            json_object* name = nullptr;
            json_object_object_get_ex(key, "name", &name);
            timeline.names.push_back(name ? Text(key, "name", "") : std::string());
            break;
        }
        case TimelineKind::Event: break;
        default: {
            const int32_t kind = int32_t(timeline.kind);
            for (int32_t v = 0; v < timeline.ValuesPerKey(); ++v)
                timeline.values.push_back(Number(key, kValueNames[kind][v], kDefaults[kind][v]));
        }
        }
        if (Failed()) return false;
    }
    return true;
}

bool Reader::ReadAnimation(json_object* map, SkeletonData& data) {
    auto animation = std::make_unique<Animation>();
    animation->name = Text(map, "name", "");
    if (animation->name.empty()) return Fail("an animation has no name");
    float duration = 0;
    struct Property {
        const char* name;
        TimelineKind kind;
    };
    static const Property kBoneProperties[] = {
        {"rotate", TimelineKind::Rotate}, {"translate", TimelineKind::Translate}, {"scale", TimelineKind::Scale}};
    static const Property kSlotProperties[] = {{"color", TimelineKind::Colour},
                                               {"attachment", TimelineKind::Attachment}};
    struct Group {
        const char* name;
        const Property* properties;
        size_t count;
        bool bones;
    };
    const Group groups[] = {{"bones", kBoneProperties, std::size(kBoneProperties), true},
                            {"slots", kSlotProperties, std::size(kSlotProperties), false}};
    for (const Group& group : groups) {
        json_object* targets = Member(map, group.name, json_type_object, "an animation");
        if (Failed()) return false;
        if (!targets) continue;
        json_object_object_foreach(targets, targetName, timelines) {
            const int32_t target = group.bones ? (data.FindBone(targetName) ? data.FindBone(targetName)->index : -1)
                                               : (data.FindSlot(targetName) ? data.FindSlot(targetName)->index : -1);
            if (target < 0) return Fail(std::string("animation target not found: ") + targetName);
            if (!json_object_is_type(timelines, json_type_object)) return Fail("timelines are not an object");
            json_object_object_foreach(timelines, propertyName, keys) {
                const Property* property = nullptr;
                for (size_t i = 0; i < group.count; ++i)
                    if (std::strcmp(group.properties[i].name, propertyName) == 0) property = &group.properties[i];
                if (!property) return Fail(std::string("unknown timeline: ") + propertyName);
                Timeline timeline;
                timeline.kind = property->kind;
                timeline.target = target;
                if (!ReadKeys(keys, timeline, &duration)) return false;
                animation->timelines.push_back(std::move(timeline));
            }
        }
    }
    json_object* events = Member(map, "events", json_type_array, "an animation");
    if (Failed()) return false;
    if (events) {
        Timeline timeline;
        timeline.kind = TimelineKind::Event;
        if (!ReadKeys(events, timeline, &duration)) return false;
        for (size_t i = 0; i < timeline.times.size(); ++i) {
            json_object* key = json_object_array_get_idx(events, i);
            const std::string eventName = Text(key, "name", "");
            const EventData* eventData = data.FindEvent(eventName);
            if (!eventData) return Fail("event not found: " + eventName);
            Event event;
            ReadEvent(key, *eventData, &event);
            event.time = timeline.times[i];
            timeline.events.push_back(std::move(event));
        }
        if (Failed()) return false;
        animation->timelines.push_back(std::move(timeline));
    }
    animation->duration = duration;
    data.animations.push_back(std::move(animation));
    return true;
}

bool Reader::Read(json_object* root, SkeletonData& data) {
    if (!json_object_is_type(root, json_type_object)) return Fail("the skeleton is not an object");
    if (!ReadBones(root, data) || !ReadSlots(root, data) || !ReadSkins(root, data) || !ReadEvents(root, data))
        return false;
    json_object* animations = Member(root, "animations", json_type_array, "the skeleton");
    if (Failed()) return false;
    for (size_t i = 0, count = animations ? json_object_array_length(animations) : 0; i < count; ++i) {
        json_object* map = ObjectAt(animations, i);
        if (!map) return Fail("an animation is not an object");
        if (!ReadAnimation(map, data)) return false;
    }
    return true;
}

}  // namespace

AttachmentRef AtlasAttachmentLoader::CreateAttachment(Skin*, AttachmentType type, const std::string& name,
                                                      const std::string& path) {
    auto attachment = std::make_shared<Attachment>();
    attachment->type = type;
    attachment->name = name;
    attachment->path = path;
    if (type == ATTACHMENT_REGION || type == ATTACHMENT_MESH) {
        const AtlasRegion* region = atlas_ ? atlas_->FindRegion(path) : nullptr;
        if (!region) {
            error_ = "Region not found in atlas: " + path + " (" + (type == ATTACHMENT_MESH ? "mesh" : "region") +
                     " attachment: " + name + ")";
            return nullptr;
        }
        attachment->region = region;
        attachment->rendererObject = region->page->rendererObject;
    }
    return attachment;
}

std::unique_ptr<SkeletonData> SkeletonJson::ReadSkeletonData(const char* text, size_t length) {
    error_.clear();
    if (!text || length > kLargestText) {
        error_ = "no skeleton text";
        return nullptr;
    }
    json_tokener* tokener = json_tokener_new();
    if (!tokener) {
        error_ = "out of memory";
        return nullptr;
    }
    json_object* root = json_tokener_parse_ex(tokener, text, int(length));
    // A text that stops short of a whole value, or goes on after it, is not a skeleton.
    const json_tokener_error parseError = json_tokener_get_error(tokener);
    size_t end = json_tokener_get_parse_end(tokener);
    while (end < length && std::strchr(" \t\r\n", text[end])) ++end;
    json_tokener_free(tokener);
    if (!root || parseError != json_tokener_success || end != length) {
        json_object_put(root);
        error_ = std::string("Invalid JSON: ") +
                 (parseError == json_tokener_success ? "unexpected text after the skeleton"
                                                     : json_tokener_error_desc(parseError));
        return nullptr;
    }
    auto data = std::make_unique<SkeletonData>();
    Reader reader(loader_);
    const bool read = reader.Read(root, *data);
    json_object_put(root);
    if (!read) {
        error_ = reader.error.empty() ? "the skeleton could not be read" : reader.error;
        return nullptr;
    }
    return data;
}

}  // namespace skeleton
