// Reading the animations of a skeleton JSON text: one timeline per keyed property.

#include "sprites/skeleton/JsonReader.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <span>

namespace skeleton::json_reader {

namespace {

// The names of a timeline kind's values in its keys and their defaults.
struct KeyValues {
    // A null name ends the list early; ReadKeys stops there.
    const char* names[4];
    float defaults[4];
};

// Gives ReadKeys the JSON names to look for. Defaults are neutral for how ApplyTimeline uses them:
// 0 for offsets added to the setup, 1 for scales multiplied with it, and full strength for mixes.
const KeyValues& ValuesOf(TimelineKind kind) {
    static const KeyValues kAngle{{"angle"}, {0}};
    static const KeyValues kOffset{{"x", "y"}, {0, 0}};
    static const KeyValues kScale{{"x", "y"}, {1, 1}};
    static const KeyValues kIk{{"mix", "softness"}, {1, 0}};
    static const KeyValues kTransform{{"rotateMix", "translateMix", "scaleMix", "shearMix"}, {1, 1, 1, 1}};
    static const KeyValues kPosition{{"position"}, {0}};
    static const KeyValues kSpacing{{"spacing"}, {0}};
    static const KeyValues kPathMix{{"rotateMix", "translateMix"}, {1, 1}};
    // For kinds whose keys hold something other than these plain numbers, such as colours or
    // names; ReadKeys then reads no values and leaves them to its callback.
    static const KeyValues kNone{{}, {}};
    switch (kind) {
    case TimelineKind::Rotate: return kAngle;
    case TimelineKind::Translate:
    case TimelineKind::Shear: return kOffset;
    case TimelineKind::Scale: return kScale;
    case TimelineKind::IkConstraint: return kIk;
    case TimelineKind::TransformConstraint: return kTransform;
    case TimelineKind::PathPosition: return kPosition;
    case TimelineKind::PathSpacing: return kSpacing;
    case TimelineKind::PathMix: return kPathMix;
    default: return kNone;
    }
}

const TimelineProperty* FindProperty(std::span<const TimelineProperty> properties, const char* name) {
    for (const TimelineProperty& property : properties)
        if (std::strcmp(property.name, name) == 0) return &property;
    // Null makes ReadPropertyTimelines refuse the text with the unknown name in the message.
    return nullptr;
}

template <typename T>
int32_t IndexOf(const std::vector<T>& items, const char* name) {
    // The first item with the name wins; -1 is what callers turn into a "not found" failure.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return int32_t(i);
    return -1;
}

}  // namespace

// Reads how the value moves from this key to the next. On success it adds exactly one type and
// four controls, whatever the curve, so key k's controls start at k * 4 and the lists stay in step
// with the times.
bool Reader::ReadCurve(json_object* key, Timeline& timeline) {
    json_object* curve = nullptr;
    json_object_object_get_ex(key, "curve", &curve);
    CurveType type = CurveType::Linear;
    // Linear and stepped keys store these four as well, only to keep the spacing even.
    float controls[4] = {0, 0, 1, 1};
    // Without a curve, or with a JSON null, which json-c also hands over as a null pointer, the
    // key stays linear.
    if (!curve) {
    } else if (json_object_is_type(curve, json_type_string)) {
        const char* name = json_object_get_string(curve);
        if (std::strcmp(name, "stepped") == 0)
            type = CurveType::Stepped;
        else if (std::strcmp(name, "linear") != 0)
            return FailAt("curve", std::string("unknown curve \"") + name + "\"");
    } else if (json_object_is_type(curve, json_type_array)) {
        std::vector<float> values;
        if (!ReadNumbers(key, "curve", &values)) return false;
        // The list form holds x and y of the first control point, then of the second.
        if (values.size() != 4) return FailAt("curve", "a Bezier curve is four numbers");
        type = CurveType::Bezier;
        std::copy(values.begin(), values.end(), controls);
    } else {
        // Here the first control is the "curve" value itself and the other three sit beside it in
        // the key: "curve": 0.25 with "c3": 0.75 gives 0.25, 0, 0.75, 1.
        type = CurveType::Bezier;
        controls[0] = Number(key, "curve", 0);
        controls[1] = Number(key, "c2", 0);
        controls[2] = Number(key, "c3", 1);
        controls[3] = Number(key, "c4", 1);
        if (Failed()) return false;
    }
    // Time must not run back along the curve: each x within the keys' span.
    if (type == CurveType::Bezier && !(controls[0] >= 0 && controls[0] <= 1 && controls[2] >= 0 && controls[2] <= 1))
        return FailAt("curve", "a Bezier curve's x controls lie within 0 to 1");
    // Added only after the checks, so a refused curve leaves both lists untouched.
    timeline.curves.push_back(type);
    timeline.controls.insert(timeline.controls.end(), controls, controls + 4);
    return true;
}

// Reads the keys of one timeline, with readKey adding whatever its kind stores besides plain
// numbers. The caller must set timeline.kind first, since both the value count and the names
// depend on it. The duration is shared by the whole animation and grows to the latest key time met
// in any of its timelines.
template <typename ReadKey>
bool Reader::ReadKeys(json_object* keys, Timeline& timeline, float* duration, ReadKey readKey) {
    if (!json_object_is_type(keys, json_type_array)) return Fail("the keys are not a list");
    const int32_t n = timeline.ValuesPerKey();
    const KeyValues& values = ValuesOf(timeline.kind);
    for (size_t i = 0, count = json_object_array_length(keys); i < count; ++i) {
        json_object* key = ObjectAt(keys, i, "a key");
        if (!key) return false;
        Scope entry(*this, i);
        const float time = Number(key, "time", 0);
        if (time < 0) return FailAt("time", "a negative time");
        // Equal times are allowed and make a jump, as KeyAt picks the later key; descending ones
        // would break its binary search.
        if (!timeline.times.empty() && time < timeline.times.back()) return FailAt("time", "key times go back");
        // Stored before readKey runs, because ReadEventKeys takes the event's time from the end of
        // this list.
        timeline.times.push_back(time);
        *duration = std::fmax(*duration, time);
        if (!ReadCurve(key, timeline)) return false;
        // Stops at the kind's value count, at four or at the first null name, whichever comes
        // first. A value missing from the key gets its default, so each key adds the same number
        // of floats and ValuesAt can find them by multiplication.
        for (int32_t v = 0; v < n && v < 4 && values.names[v]; ++v)
            timeline.values.push_back(Number(key, values.names[v], values.defaults[v]));
        // Number reports trouble through Failed rather than its result, so one check after the
        // loop covers all the values read. It comes first so that readKey does not run on a bad
        // key.
        if (Failed() || !readKey(key)) return false;
    }
    return !Failed();
}

// Walks a section nested as target, property, keys, and makes one timeline for each property.
// `find` maps a target's name to its index or a negative number; `missing` is the start of the
// message when it finds none.
template <typename Find, typename ReadKey>
bool Reader::ReadPropertyTimelines(json_object* map, const char* section, std::span<const TimelineProperty> properties,
                                   const char* missing, Find find, ReadKey readKey, Animation* animation) {
    json_object* targets = Member(map, section, json_type_object);
    // An absent section is fine and adds nothing; only a failure noted while looking for it makes
    // the read fail.
    if (!targets) return !Failed();
    Scope at(*this, std::string(".") + section);
    json_object_object_foreach(targets, targetName, timelines) {
        Scope targetAt(*this, std::string(".") + targetName);
        const int32_t index = find(targetName);
        if (index < 0) return Fail(missing + std::string(targetName));
        if (!json_object_is_type(timelines, json_type_object)) return Fail("the timelines are not an object");
        json_object_object_foreach(timelines, propertyName, keys) {
            Scope propertyAt(*this, std::string(".") + propertyName);
            const TimelineProperty* property = FindProperty(properties, propertyName);
            // Unknown properties are refused, not skipped, so a misspelt name cannot silently lose
            // its keys.
            if (!property) return Fail(std::string("unknown timeline: ") + propertyName);
            Timeline timeline;
            timeline.kind = property->kind;
            timeline.target = index;
            // Binds the timeline being filled, since ReadKeys passes its callback only the key.
            const auto readThis = [&](json_object* key) { return readKey(key, timeline); };
            if (!ReadKeys(keys, timeline, &animation->duration, readThis)) return false;
            // Reached only when every key was read, so the animation gets no half-filled timeline.
            animation->timelines.push_back(std::move(timeline));
        }
    }
    return true;
}

// Bone keys consist of named numbers only, which ReadKeys reads through ValuesOf; the callback
// therefore has nothing to add.
bool Reader::ReadBoneTimelines(json_object* map, const SkeletonData& data, Animation* animation) {
    static const TimelineProperty kProperties[] = {{"rotate", TimelineKind::Rotate},
                                                   {"translate", TimelineKind::Translate},
                                                   {"scale", TimelineKind::Scale},
                                                   {"shear", TimelineKind::Shear}};
    return ReadPropertyTimelines(
        map, "bones", kProperties, "animation target not found: ",
        [&](const char* name) {
            const BoneData* bone = FindBone(data, name);
            return bone ? bone->index : -1;
        },
        [](json_object*, Timeline&) { return true; }, animation);
}

// Slot keys hold colours or attachment names, for which ValuesOf has no entries, so the callback
// stores them itself.
bool Reader::ReadSlotTimelines(json_object* map, const SkeletonData& data, Animation* animation) {
    static const TimelineProperty kProperties[] = {{"color", TimelineKind::Colour},
                                                   {"twoColor", TimelineKind::TwoColour},
                                                   {"attachment", TimelineKind::Attachment}};
    return ReadPropertyTimelines(
        map, "slots", kProperties, "animation target not found: ",
        [&](const char* name) {
            const SlotData* slot = FindSlot(data, name);
            return slot ? slot->index : -1;
        },
        [&](json_object* key, Timeline& timeline) {
            // One name per key, empty ones included, so that ApplyTimeline can index the names by
            // key.
            if (timeline.kind == TimelineKind::Attachment) {
                // A null name shows nothing.
                timeline.names.push_back(Has(key, "name") ? Text(key, "name", "") : std::string());
                return true;
            }
            const bool two = timeline.kind == TimelineKind::TwoColour;
            const Colour light = ReadColour(key, two ? "light" : "color", Colour{}, true);
            // The order must match what ApplyTimeline unpacks: light r, g, b, a in places 0 to 3
            // and, for two colours, dark r, g, b in 4 to 6.
            timeline.values.insert(timeline.values.end(), {light.r, light.g, light.b, light.a});
            if (two) {
                // The dark alpha is not stored; ApplyTimeline keeps the slot's own.
                const Colour dark = ReadColour(key, "dark", Colour{0, 0, 0, 1}, false);
                timeline.values.insert(timeline.values.end(), {dark.r, dark.g, dark.b});
            }
            return true;
        },
        animation);
}

// IK and transform constraints have their keys directly under the constraint's name, so they get
// their own loop. Path constraints have a property level in between, like bones, and go through
// ReadPropertyTimelines.
bool Reader::ReadConstraintTimelines(json_object* map, const SkeletonData& data, Animation* animation) {
    // IK and transform constraints: one list of keys per constraint.
    struct Kind {
        const char* key;
        TimelineKind kind;
        // A plain function pointer is enough, as the lambdas below capture nothing; it lets one
        // loop search lists of different element types.
        int32_t (*find)(const SkeletonData&, const char*);
    };
    static const Kind kKinds[] = {
        {"ik", TimelineKind::IkConstraint, [](const SkeletonData& d, const char* n) { return IndexOf(d.ikConstraints, n); }},
        {"transform", TimelineKind::TransformConstraint,
         [](const SkeletonData& d, const char* n) { return IndexOf(d.transformConstraints, n); }},
    };
    for (const Kind& kind : kKinds) {
        json_object* constraints = Member(map, kind.key, json_type_object);
        if (Failed()) return false;
        // A text may have either section without the other, so a missing one moves on to the next
        // kind.
        if (!constraints) continue;
        Scope at(*this, std::string(".") + kind.key);
        json_object_object_foreach(constraints, name, keys) {
            Scope constraintAt(*this, std::string(".") + name);
            const int32_t index = kind.find(data, name);
            if (index < 0) return Fail(std::string("constraint not found: ") + name);
            Timeline timeline;
            timeline.kind = kind.kind;
            timeline.target = index;
            // Serves the callback as the sign that flags are to be stored; it stays null for
            // transform constraints, which have none.
            const IkConstraintData* ik =
                kind.kind == TimelineKind::IkConstraint ? &data.ikConstraints[size_t(index)] : nullptr;
            const bool read = ReadKeys(keys, timeline, &animation->duration, [&](json_object* key) {
                if (ik) {
                    // Packs three switches into bits 1, 2 and 4, which ApplyTimeline unpacks with
                    // the same masks. A key naming none of them gives 1, as only bendPositive is
                    // on by default.
                    timeline.flags.push_back(uint8_t(Flag(key, "bendPositive", true) | Flag(key, "compress", false) << 1 |
                                                     Flag(key, "stretch", false) << 2));
                }
                return true;
            });
            if (!read) return false;
            animation->timelines.push_back(std::move(timeline));
        }
    }
    // Path constraints: position, spacing and mix keys apart.
    static const TimelineProperty kPathProperties[] = {{"position", TimelineKind::PathPosition},
                                                       {"spacing", TimelineKind::PathSpacing},
                                                       {"mix", TimelineKind::PathMix}};
    // Path keys hold only named numbers, so as with bones the callback adds nothing.
    return ReadPropertyTimelines(
        map, "path", kPathProperties, "constraint not found: ",
        [&](const char* name) { return IndexOf(data.pathConstraints, name); }, [](json_object*, Timeline&) { return true; },
        animation);
}

// Deforms are nested as skin, slot, attachment, keys, because the same slot can have different
// attachments in each skin. Every level must name something already in the data, or the read
// fails.
bool Reader::ReadDeformTimelines(json_object* map, const SkeletonData& data, Animation* animation) {
    json_object* skins = Member(map, "deform", json_type_object);
    if (!skins) return !Failed();
    Scope at(*this, ".deform");
    json_object_object_foreach(skins, skinName, slots) {
        Scope skinAt(*this, std::string(".") + skinName);
        const Skin* skin = data.FindSkin(skinName);
        if (!skin) return Fail(std::string("skin not found: ") + skinName);
        if (!json_object_is_type(slots, json_type_object)) return Fail("the slots are not an object");
        json_object_object_foreach(slots, slotName, attachments) {
            Scope slotAt(*this, std::string(".") + slotName);
            const SlotData* slot = FindSlot(data, slotName);
            if (!slot) return Fail(std::string("slot not found: ") + slotName);
            if (!json_object_is_type(attachments, json_type_object)) return Fail("the attachments are not an object");
            json_object_object_foreach(attachments, attachmentName, keys) {
                Scope attachmentAt(*this, std::string(".") + attachmentName);
                // The timeline keeps this pointer, and ApplyDeform compares it with the slot's
                // attachment by address. The attachment must therefore stay where it is for as
                // long as the animation is used.
                const Attachment* attachment = skin->GetAttachment(slot->index, attachmentName);
                if (!attachment) return Fail(std::string("the skin has no attachment ") + attachmentName + " there");
                if (attachment->type == ATTACHMENT_REGION) return Fail("a region has no vertices to deform");
                // The number of floats a deform of this attachment has: one per stored float when
                // unweighted, two for every three when weighted. ApplyDeform computes the same
                // length.
                const size_t length =
                    attachment->bones.empty() ? attachment->vertices.size() : attachment->vertices.size() / 3 * 2;
                Timeline timeline;
                timeline.kind = TimelineKind::Deform;
                timeline.target = slot->index;
                timeline.attachment = attachment;
                const bool read = ReadKeys(keys, timeline, &animation->duration, [&](json_object* key) {
                    DeformKey deform;
                    // The offset counts floats, not vertices, and may equal the length, in which
                    // case only an empty list of vertices fits.
                    deform.offset = Integer(key, "offset", 0, 0, int64_t(length));
                    if (!ReadNumbers(key, "vertices", &deform.values)) return false;
                    // With a length of 8, offset 6 leaves room for two values; a third is refused.
                    if (size_t(deform.offset) + deform.values.size() > length)
                        return FailAt("vertices", "more than the attachment's " + std::to_string(length) + " values");
                    // One deform per key, in step with the times, as ApplyDeform indexes them by
                    // key.
                    timeline.deforms.push_back(std::move(deform));
                    return true;
                });
                if (!read) return false;
                animation->timelines.push_back(std::move(timeline));
            }
        }
    }
    return true;
}

// Draw order concerns all slots at once, so there is a single timeline and its target goes unused.
bool Reader::ReadDrawOrder(json_object* map, const SkeletonData& data, Animation* animation) {
    json_object* keys = Member(map, "drawOrder", json_type_array);
    if (!keys) return !Failed();
    Scope at(*this, ".drawOrder");
    Timeline timeline;
    timeline.kind = TimelineKind::DrawOrder;
    // Scratch space for the check below. The resulting order is not kept; ApplyDrawOrder works it
    // out again from the offsets.
    std::vector<int32_t> order;
    const bool read = ReadKeys(keys, timeline, &animation->duration, [&](json_object* key) {
        std::vector<std::pair<int32_t, int32_t>> offsets;
        json_object* list = Member(key, "offsets", json_type_array);
        if (Failed()) return false;
        // A key without a list of offsets is valid and stores an empty one, which ApplyDrawOrder
        // takes as a return to the setup order.
        for (size_t i = 0, count = list ? json_object_array_length(list) : 0; i < count; ++i) {
            Scope offsetsAt(*this, ".offsets");
            json_object* offset = ObjectAt(list, i, "an offset");
            if (!offset) return false;
            Scope entry(*this, i);
            const std::string slotName = Text(offset, "slot", "");
            const SlotData* slot = FindSlot(data, slotName);
            // If reading the name already failed, that first message stands; otherwise the name
            // was readable but unknown.
            if (!slot) return Failed() ? false : FailAt("slot", "slot not found: " + slotName);
            // No slot can move further than the number of slots, which bounds the offset both ways
            // before the order as a whole is checked.
            const int64_t most = int64_t(data.slots.size());
            offsets.emplace_back(slot->index, Integer(offset, "offset", 0, -most, most));
            if (Failed()) return false;
        }
        // Checked at load so that a bad list is reported with its place in the text, where
        // playback would just fall back to the setup order.
        if (!offsets.empty() && !DrawOrderFromOffsets(offsets, data.slots.size(), &order))
            return Fail("the offsets are not in slot order, move a slot off the list or put two in one place");
        timeline.drawOrders.push_back(std::move(offsets));
        return true;
    });
    if (!read) return false;
    animation->timelines.push_back(std::move(timeline));
    return true;
}

// Event keys go into one timeline without a target. Their payload lives in timeline.events, which
// CollectEvents scans by each event's own time.
bool Reader::ReadEventKeys(json_object* map, const SkeletonData& data, Animation* animation) {
    json_object* keys = Member(map, "events", json_type_array);
    if (!keys) return !Failed();
    Scope at(*this, ".events");
    Timeline timeline;
    timeline.kind = TimelineKind::Event;
    const bool read = ReadKeys(keys, timeline, &animation->duration, [&](json_object* key) {
        const std::string name = Text(key, "name", "");
        const EventData* eventData = data.FindEvent(name);
        if (!eventData) return Failed() ? false : FailAt("name", "event not found: " + name);
        Event event;
        event.data = eventData;
        // ReadKeys has just added this key's time, so the last entry belongs to this event.
        event.time = timeline.times.back();
        // The event's definition supplies the numbers a key leaves out, so a key need only name
        // what differs.
        event.intValue = Integer(key, "int", eventData->intValue, std::numeric_limits<int32_t>::min(),
                                 std::numeric_limits<int32_t>::max());
        event.floatValue = Number(key, "float", eventData->floatValue);
        // Separates a key that sets an empty string from one that sets none, as stringValue is
        // empty in both cases.
        event.hasString = Has(key, "string");
        event.stringValue = Text(key, "string", "");
        timeline.events.push_back(std::move(event));
        return true;
    });
    if (!read) return false;
    animation->timelines.push_back(std::move(timeline));
    return true;
}

// Builds one animation and adds it to the data only when all its sections were read, so a failure
// leaves the list of animations unchanged. Bones, slots, constraints, skins and events must be in
// the data beforehand, since the section readers look their targets up there.
bool Reader::ReadAnimation(json_object* map, SkeletonData& data) {
    auto animation = std::make_unique<Animation>();
    animation->name = Text(map, "name", "");
    // A failure inside Text has its own message; only a name that was read and found empty gets
    // this one.
    if (animation->name.empty()) return Failed() ? false : Fail("an animation has no name");
    // Names must be unique because animations are looked up by name, as SetMixByName does.
    if (data.FindAnimation(animation->name))
        return FailAt("name", "another animation has the name \"" + animation->name + "\"");
    if (!ReadBoneTimelines(map, data, animation.get()) || !ReadSlotTimelines(map, data, animation.get()) ||
        !ReadConstraintTimelines(map, data, animation.get()) || !ReadDeformTimelines(map, data, animation.get()) ||
        !ReadDrawOrder(map, data, animation.get()) || !ReadEventKeys(map, data, animation.get()))
        return false;
    data.animations.push_back(std::move(animation));
    return true;
}

}  // namespace skeleton::json_reader
