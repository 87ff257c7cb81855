/*
 * Turns skeleton JSON text into a SkeletonData. ReadSkeletonData parses the text with json-c,
 * checks that only whitespace follows the value, and hands the tree to a Reader, whose Read fills
 * the data in a fixed order: bones, slots, constraints, skins, events, animations. The order
 * matters because slots, constraints and skins look up earlier entries by name and store their
 * list indices. Attachments of skins are made by a loader and then filled from the JSON. The first
 * failure records a message with its JSON path, and the half-filled data is dropped, so a caller
 * gets a whole skeleton or null.
 */
#include "sprites/skeleton/SkeletonJson.h"

#include "sprites/skeleton/Atlas.h"
#include "sprites/skeleton/JsonReader.h"

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

namespace skeleton {

namespace json_reader {

namespace {

// Texts above this are refused before parsing: no skeleton comes near it. Everything the reader
// keeps grows with the text, so this also bounds what a file can make it allocate.
constexpr size_t kLargestText = size_t(1) << 28;
// Mesh triangles index vertices with 16 bits.
constexpr size_t kLargestMeshVertices = 65536;

// Each table pairs the JSON words with enum values. Named compares them exactly, case included,
// and a word outside the table is an error rather than the fallback.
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
// The chosen type steers both the branches of ReadAttachment and, in AtlasAttachmentLoader,
// whether an atlas region must exist.
constexpr NamedValue kAttachmentTypes[] = {
    {"region", ATTACHMENT_REGION},   {"mesh", ATTACHMENT_MESH}, {"boundingbox", ATTACHMENT_BOUNDING_BOX},
    {"clipping", ATTACHMENT_CLIPPING}, {"path", ATTACHMENT_PATH},
};
constexpr NamedValue kPositionModes[] = {{"fixed", int32_t(PositionMode::Fixed)},
                                         {"percent", int32_t(PositionMode::Percent)}};
constexpr NamedValue kSpacingModes[] = {{"length", int32_t(SpacingMode::Length)},
                                        {"fixed", int32_t(SpacingMode::Fixed)},
                                        {"percent", int32_t(SpacingMode::Percent)}};
constexpr NamedValue kRotateModes[] = {{"tangent", int32_t(RotateMode::Tangent)},
                                       {"chain", int32_t(RotateMode::Chain)},
                                       {"chainScale", int32_t(RotateMode::ChainScale)}};

// json-c gives 3 and 3.0 different types, so both have to pass. A JSON null inside a list arrives
// as a null pointer, which json-c counts as its null type, so it is refused here as well.
bool IsNumber(json_object* value) {
    return json_object_is_type(value, json_type_double) || json_object_is_type(value, json_type_int);
}

// A number that fits a float, else NaN.
double FloatValue(json_object* value) {
    // The range is tested on the double, before a caller casts it: 1e39 is finite but above the
    // largest float (about 3.4e38), so it comes back as NaN, which callers test for.
    const double number = json_object_get_double(value);
    return std::isfinite(number) && std::fabs(number) <= std::numeric_limits<float>::max() ? number : NAN;
}

// Linear search giving the index of the first match, or -1. The constraint readers use it to
// detect taken names, and ReadSkinLists to resolve names.
template <typename T>
int32_t IndexByName(const std::vector<T>& items, const std::string& name) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].name == name) return int32_t(i);
    return -1;
}

}  // namespace

// Only the first message is kept, so callers may fail again while unwinding without hiding the
// deeper cause. The result is false in either case, which lets callers write "return Fail(...)".
// The parts of path_ are joined behind "$": a "bones" member that is text gives "$.bones: has the
// wrong type: a list expected".
bool Reader::Fail(const std::string& message) {
    if (error.empty()) {
        error = "$";
        for (const std::string& part : path_) error += part;
        error += ": " + message;
    }
    return false;
}

// Extends the path by the key just for this message, so that the error points at the member and
// not at the object holding it.
bool Reader::FailAt(const char* key, const std::string& message) {
    Scope at(*this, std::string(".") + key);
    return Fail(message);
}

// A null result has two meanings: the member is absent or JSON null, which is no error, or it has
// the wrong type, which has been recorded. Callers tell them apart with Failed().
json_object* Reader::Member(json_object* object, const char* key, json_type type) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !value) return nullptr;
    if (!json_object_is_type(value, type)) {
        // Indexed by json_type, so the order must follow that enum; its double and int kinds both
        // read as "a number".
        static const char* const kTypeNames[] = {"null", "a flag", "a number", "a number", "an object", "a list", "text"};
        const auto index = size_t(type);
        FailAt(key, std::string("has the wrong type: ") + (index < std::size(kTypeNames) ? kTypeNames[index] : "?") +
                        " expected");
        return nullptr;
    }
    return value;
}

// Checks presence without a type. JSON null counts as absent, the same rule the other member
// readers follow.
bool Reader::Has(json_object* object, const char* key) {
    json_object* value = nullptr;
    return json_object_object_get_ex(object, key, &value) && value;
}

// An absent member and a bad one both give the fallback, but a bad one also records an error. This
// lets callers read a run of fields and test Failed() once at the end.
float Reader::Number(json_object* object, const char* key, float fallback) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !value) return fallback;
    if (!IsNumber(value)) {
        FailAt(key, "is not a number");
        return fallback;
    }
    const double number = FloatValue(value);
    if (std::isnan(number)) {
        FailAt(key, "is out of range");
        return fallback;
    }
    return float(number);
}

// The result is cast to int32_t, so low and high must lie within that type's range. 2.0 is
// accepted as 2, while 2.5 is refused.
int32_t Reader::Integer(json_object* object, const char* key, int32_t fallback, int64_t low, int64_t high) {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(object, key, &value) || !value) return fallback;
    // A value that is not a number becomes NaN, which fails both comparisons, so the negated test
    // below catches wrong type and wrong range together.
    const double number = IsNumber(value) ? json_object_get_double(value) : NAN;
    if (!(number >= double(low) && number <= double(high)) || number != std::floor(number)) {
        FailAt(key, "is not a whole number from " + std::to_string(low) + " to " + std::to_string(high));
        return fallback;
    }
    return int32_t(number);
}

bool Reader::Flag(json_object* object, const char* key, bool fallback) {
    json_object* value = Member(object, key, json_type_boolean);
    return value ? json_object_get_boolean(value) != 0 : fallback;
}

// Takes the length from json-c instead of stopping at the first zero byte, so text holding an
// escaped zero character is copied whole.
std::string Reader::Text(json_object* object, const char* key, const std::string& fallback) {
    json_object* value = Member(object, key, json_type_string);
    return value ? std::string(json_object_get_string(value), size_t(json_object_get_string_len(value))) : fallback;
}

// Returns a plain integer that callers cast to their enum, so the fallback has to be a valid value
// of that enum.
int32_t Reader::Named(json_object* object, const char* key, const NamedValue* table, size_t count, int32_t fallback) {
    json_object* value = Member(object, key, json_type_string);
    if (!value) return fallback;
    const char* text = json_object_get_string(value);
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(table[i].name, text) == 0) return table[i].value;
    FailAt(key, std::string("unknown value \"") + text + "\"");
    return fallback;
}

Colour Reader::ReadColour(json_object* object, const char* key, const Colour& fallback, bool withAlpha) {
    json_object* value = Member(object, key, json_type_string);
    if (!value) return fallback;
    const char* text = json_object_get_string(value);
    const size_t digits = withAlpha ? 8 : 6;
    // The digits are checked up front because strtol would also take signs and leading spaces, and
    // would silently stop at other characters.
    if (std::strlen(text) != digits || std::strspn(text, "0123456789abcdefABCDEF") != digits) {
        FailAt(key, std::string("bad colour \"") + text + "\"");
        return fallback;
    }
    // Alpha starts at 1 and keeps that value when only six digits are read. With alpha, "ff8000ff"
    // becomes 1, 128/255 (about 0.502), 0 and 1.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < digits / 2; ++i) {
        const char pair[3] = {text[2 * i], text[2 * i + 1], 0};
        channels[i] = float(std::strtol(pair, nullptr, 16)) / 255.0f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

// Appends to out, so callers pass an empty vector. A missing list succeeds and leaves out as it
// was; a caller that needs values must check the size itself.
bool Reader::ReadNumbers(json_object* object, const char* key, std::vector<float>* out) {
    json_object* list = Member(object, key, json_type_array);
    if (!list) return !Failed();
    Scope at(*this, std::string(".") + key);
    const size_t count = json_object_array_length(list);
    out->reserve(count);
    for (size_t i = 0; i < count; ++i) {
        json_object* item = json_object_array_get_idx(list, i);
        const double number = IsNumber(item) ? FloatValue(item) : NAN;
        if (std::isnan(number)) {
            // The entry's path part is made only once a value has proved bad, so long lists of
            // good numbers don't pay for it.
            Scope entry(*this, i);
            return Fail(IsNumber(item) ? "is out of range" : "is not a number");
        }
        out->push_back(float(number));
    }
    return true;
}

// Returns the entry when it is an object; otherwise records an error at its position and returns
// null, so callers can simply return false.
json_object* Reader::ObjectAt(json_object* list, size_t i, const char* what) {
    json_object* item = json_object_array_get_idx(list, i);
    if (json_object_is_type(item, json_type_object)) return item;
    Scope at(*this, i);
    Fail(std::string(what) + " is not an object");
    return nullptr;
}

// Looks the name up in the index that ReadBones fills. The pointer goes into data.bones and holds
// only until that vector reallocates, which is why callers store the bone's index and not the
// pointer.
const BoneData* Reader::FindBone(const SkeletonData& data, const std::string& name) const {
    const auto found = bones_.find(name);
    return found == bones_.end() ? nullptr : &data.bones[size_t(found->second)];
}

// Works like FindBone on the slots read so far, which also makes it the duplicate test inside
// ReadSlots.
const SlotData* Reader::FindSlot(const SkeletonData& data, const std::string& name) const {
    const auto found = slots_.find(name);
    return found == slots_.end() ? nullptr : &data.slots[size_t(found->second)];
}

// Works in two passes: the first collects names and parent names, the second builds the bones. On
// success each bone's index equals its place in the list and its parent's index is smaller than
// its own.
bool Reader::ReadBones(json_object* root, SkeletonData& data) {
    json_object* list = Member(root, "bones", json_type_array);
    if (!list) return !Failed();
    Scope at(*this, ".bones");
    const size_t count = json_object_array_length(list);
    // Every bone's name first, to tell a parent listed later (or a loop of parents) from a missing one.
    std::map<std::string, size_t> index;
    // Parent names by list position, kept for the second pass and for following a chain of
    // parents; an empty name means no parent.
    std::vector<std::string> parents(count);
    for (size_t i = 0; i < count; ++i) {
        json_object* map = ObjectAt(list, i, "a bone");
        if (!map) return false;
        Scope entry(*this, i);
        const std::string name = Text(map, "name", "");
        if (name.empty()) return Failed() ? false : Fail("a bone has no name");
        // emplace leaves an existing entry alone and reports it in second, so this one call both
        // registers the name and detects a duplicate.
        if (!index.emplace(name, i).second) return FailAt("name", "another bone has the name \"" + name + "\"");
        parents[i] = Text(map, "parent", "");
        if (Failed()) return false;
    }
    data.bones.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // Needs no check here: the first pass has returned already if an entry was not an object.
        json_object* map = json_object_array_get_idx(list, i);
        Scope entry(*this, i);
        BoneData bone;
        bone.name = Text(map, "name", "");
        bone.index = int32_t(i);
        // Without a parent name, bone.parent keeps the value BoneData gives it.
        if (!parents[i].empty()) {
            const auto found = index.find(parents[i]);
            if (found == index.end()) return FailAt("parent", "parent bone not found: " + parents[i]);
            if (found->second >= i) {
                // Parents come first so that world transforms are computed in list order; a parent
                // chain that comes back to the bone can never be put in that order.
                size_t walk = found->second;
                // Follows the parents from bone i's parent upwards. If bone 0 names bone 1 as
                // parent and bone 1 names bone 0, the walk goes from 1 to 0, meets i, and is
                // reported as a cycle. The limit on steps ends a walk that gets caught in a loop
                // not containing bone i. A bone naming itself starts with walk equal to i, so the
                // loop does not run at all.
                for (size_t steps = 0; steps <= count && walk != i && !parents[walk].empty(); ++steps)
                    walk = index.count(parents[walk]) ? index[parents[walk]] : i + 1;
                return FailAt("parent", walk == i ? "the bone is its own ancestor (a cycle through " + parents[i] + ")"
                                                  : "parent bone " + parents[i] + " is listed after its child");
            }
            bone.parent = int32_t(found->second);
        }
        // Missing numbers take neutral values: 0 for length, position, rotation and shear, and 1
        // for scale.
        bone.length = Number(map, "length", 0);
        bone.x = Number(map, "x", 0);
        bone.y = Number(map, "y", 0);
        bone.rotation = Number(map, "rotation", 0);
        bone.scaleX = Number(map, "scaleX", 1);
        bone.scaleY = Number(map, "scaleY", 1);
        bone.shearX = Number(map, "shearX", 0);
        bone.shearY = Number(map, "shearY", 0);
        bone.transformMode = TransformMode(Named(map, "transform", kTransformModes, std::size(kTransformModes), 0));
        bone.skinRequired = Flag(map, "skin", false);
        if (Failed()) return false;
        // Must come before the push_back below, which moves the name out of bone.
        bones_.emplace(bone.name, bone.index);
        data.bones.push_back(std::move(bone));
    }
    return true;
}

// Needs ReadBones to have run, since every slot has to name a bone that exists. Slots keep their
// list order, and slot.index is the position in it.
bool Reader::ReadSlots(json_object* root, SkeletonData& data) {
    json_object* list = Member(root, "slots", json_type_array);
    if (!list) return !Failed();
    Scope at(*this, ".slots");
    const size_t count = json_object_array_length(list);
    data.slots.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        json_object* map = ObjectAt(list, i, "a slot");
        if (!map) return false;
        Scope entry(*this, i);
        SlotData slot;
        slot.name = Text(map, "name", "");
        slot.index = int32_t(i);
        if (slot.name.empty()) return Failed() ? false : Fail("a slot has no name");
        if (FindSlot(data, slot.name)) return FailAt("name", "another slot has the name \"" + slot.name + "\"");
        const std::string boneName = Text(map, "bone", "");
        // A missing "bone" gives an empty name, which finds nothing because ReadBones refuses
        // bones without a name. The bone is therefore mandatory.
        const BoneData* bone = FindBone(data, boneName);
        if (!bone) return Failed() ? false : FailAt("bone", "slot bone not found: " + boneName);
        slot.bone = bone->index;
        slot.colour = ReadColour(map, "color", slot.colour, true);
        // Presence is stored apart from the colour because any colour, black included, is a valid
        // dark colour. It is read as six digits, without alpha.
        slot.hasDarkColour = Has(map, "dark");
        slot.darkColour = ReadColour(map, "dark", slot.darkColour, false);
        slot.attachmentName = Text(map, "attachment", "");
        slot.blendMode = BlendMode(Named(map, "blend", kBlendModes, std::size(kBlendModes), 0));
        if (Failed()) return false;
        // Registered only after all fields have been read without error, and before the move below
        // empties slot.name.
        slots_.emplace(slot.name, slot.index);
        data.slots.push_back(std::move(slot));
    }
    return true;
}

// Reads what the three kinds of constraint share. On success the name is not empty and bones holds
// at least one valid index, none of them twice; the callers rely on this and check only their own
// extra rules.
bool Reader::ReadConstraintBase(json_object* map, const SkeletonData& data, ConstraintData* constraint) {
    constraint->name = Text(map, "name", "");
    if (constraint->name.empty()) return Failed() ? false : Fail("a constraint has no name");
    constraint->order = Integer(map, "order", 0, 0, std::numeric_limits<int32_t>::max());
    constraint->skinRequired = Flag(map, "skin", false);
    json_object* bones = Member(map, "bones", json_type_array);
    if (Failed()) return false;
    // An absent list and an empty one are refused alike. A list of the wrong type has already
    // returned above with its own message.
    if (!bones || json_object_array_length(bones) == 0) return FailAt("bones", "a constraint needs bones");
    Scope at(*this, ".bones");
    for (size_t i = 0, count = json_object_array_length(bones); i < count; ++i) {
        json_object* name = json_object_array_get_idx(bones, i);
        Scope entry(*this, i);
        if (!json_object_is_type(name, json_type_string)) return Fail("a bone name is not text");
        const BoneData* bone = FindBone(data, json_object_get_string(name));
        if (!bone) return Fail(std::string("constraint bone not found: ") + json_object_get_string(name));
        if (std::find(constraint->bones.begin(), constraint->bones.end(), bone->index) != constraint->bones.end())
            return Fail("the bone is listed twice");
        constraint->bones.push_back(bone->index);
    }
    return true;
}

// Reads IK, then transform, then path constraints, stopping at the first kind that fails.
// ReadSkinLists looks names up in all three lists, so this has to run before the skins.
bool Reader::ReadConstraints(json_object* root, SkeletonData& data) {
    // A bone target: found, and not one of the bones it moves.
    const auto boneTarget = [&](json_object* map, const ConstraintData& constraint, int32_t* target) {
        const std::string name = Text(map, "target", "");
        const BoneData* bone = FindBone(data, name);
        if (!bone) return Failed() ? false : FailAt("target", "target bone not found: " + name);
        if (std::find(constraint.bones.begin(), constraint.bones.end(), bone->index) != constraint.bones.end())
            return FailAt("target", "the target is one of the bones it moves");
        *target = bone->index;
        return true;
    };
    // Walks one list of constraints and calls readOne for each entry within that entry's path. An
    // absent list is fine.
    const auto each = [&](const char* key, const char* what, auto readOne) {
        json_object* list = Member(root, key, json_type_array);
        if (!list) return !Failed();
        Scope at(*this, std::string(".") + key);
        for (size_t i = 0, count = json_object_array_length(list); i < count; ++i) {
            json_object* map = ObjectAt(list, i, what);
            if (!map) return false;
            Scope entry(*this, i);
            // Testing Failed() here covers the field readers, which return a fallback on error, so
            // the callbacks need no check of their own. A constraint may have been added by then,
            // but the failure discards the whole skeleton.
            if (!readOne(map) || Failed()) return false;
        }
        return true;
    };
    const bool ik = each("ik", "an IK constraint", [&](json_object* map) {
        IkConstraintData constraint;
        if (!ReadConstraintBase(map, data, &constraint) || !boneTarget(map, constraint, &constraint.target))
            return false;
        // Names must be unique within one kind only: an IK and a transform constraint may share a
        // name.
        if (IndexByName(data.ikConstraints, constraint.name) >= 0) return FailAt("name", "the name is taken");
        // ReadConstraintBase has refused an empty list, so one or two bones remain. The next check
        // can then read both entries when the size is 2.
        if (constraint.bones.size() > 2) return FailAt("bones", "an IK constraint moves one or two bones");
        // Order counts: the parent comes first, then its direct child. A grandchild is refused
        // too.
        if (constraint.bones.size() == 2 && data.bones[size_t(constraint.bones[1])].parent != constraint.bones[0])
            return FailAt("bones", "the second bone is not a child of the first");
        constraint.mix = Number(map, "mix", 1);
        constraint.softness = Number(map, "softness", 0);
        constraint.bendPositive = Flag(map, "bendPositive", true);
        constraint.compress = Flag(map, "compress", false);
        constraint.stretch = Flag(map, "stretch", false);
        constraint.uniform = Flag(map, "uniform", false);
        data.ikConstraints.push_back(std::move(constraint));
        return true;
    });
    const bool transform = ik && each("transform", "a transform constraint", [&](json_object* map) {
        TransformConstraintData constraint;
        if (!ReadConstraintBase(map, data, &constraint) || !boneTarget(map, constraint, &constraint.target))
            return false;
        if (IndexByName(data.transformConstraints, constraint.name) >= 0) return FailAt("name", "the name is taken");
        constraint.offsetRotation = Number(map, "rotation", 0);
        constraint.offsetX = Number(map, "x", 0);
        constraint.offsetY = Number(map, "y", 0);
        // These are offsets, so scale defaults to 0 here, unlike a bone's own scale, which
        // defaults to 1.
        constraint.offsetScaleX = Number(map, "scaleX", 0);
        constraint.offsetScaleY = Number(map, "scaleY", 0);
        constraint.offsetShearY = Number(map, "shearY", 0);
        constraint.rotateMix = Number(map, "rotateMix", 1);
        constraint.translateMix = Number(map, "translateMix", 1);
        constraint.scaleMix = Number(map, "scaleMix", 1);
        constraint.shearMix = Number(map, "shearMix", 1);
        constraint.local = Flag(map, "local", false);
        constraint.relative = Flag(map, "relative", false);
        data.transformConstraints.push_back(std::move(constraint));
        return true;
    });
    return transform && each("path", "a path constraint", [&](json_object* map) {
        PathConstraintData constraint;
        if (!ReadConstraintBase(map, data, &constraint)) return false;
        if (IndexByName(data.pathConstraints, constraint.name) >= 0) return FailAt("name", "the name is taken");
        const std::string target = Text(map, "target", "");
        // A path constraint targets a slot, not a bone, so boneTarget and its test against the
        // moved bones don't apply.
        const SlotData* slot = FindSlot(data, target);
        if (!slot) return Failed() ? false : FailAt("target", "target slot not found: " + target);
        constraint.target = slot->index;
        constraint.positionMode =
            PositionMode(Named(map, "positionMode", kPositionModes, std::size(kPositionModes), 1));
        constraint.spacingMode = SpacingMode(Named(map, "spacingMode", kSpacingModes, std::size(kSpacingModes), 0));
        constraint.rotateMode = RotateMode(Named(map, "rotateMode", kRotateModes, std::size(kRotateModes), 0));
        constraint.offsetRotation = Number(map, "rotation", 0);
        constraint.position = Number(map, "position", 0);
        constraint.spacing = Number(map, "spacing", 0);
        constraint.rotateMix = Number(map, "rotateMix", 1);
        constraint.translateMix = Number(map, "translateMix", 1);
        data.pathConstraints.push_back(std::move(constraint));
        return true;
    });
}

// Vertices of a mesh, bounding box, clipping or path: `vertexCount` x, y pairs in the slot bone's
// space, or, when the list holds more, weighted runs (bone count, then bone index, x, y, weight
// for each bone) of which there must be exactly vertexCount.
bool Reader::ReadVertices(json_object* map, Attachment* attachment, size_t vertexCount, const SkeletonData& data) {
    // The values are read into a temporary list first because only their number tells which of the
    // two layouts they have.
    std::vector<float> values;
    if (!ReadNumbers(map, "vertices", &values)) return false;
    // Two floats per vertex whether weighted or not, since the length describes the resulting x, y
    // pairs and not the stored values.
    attachment->worldVerticesLength = int32_t(std::min<size_t>(vertexCount * 2, std::numeric_limits<int32_t>::max()));
    // The sizes can't be confused: 4 vertices take 8 plain values but at least 20 weighted ones.
    // With no vertices, only an empty list passes; other values fall through to the leftover check
    // at the end.
    if (values.size() == vertexCount * 2) {
        attachment->vertices = std::move(values);
        return true;
    }
    Scope at(*this, ".vertices");
    // A weighted vertex takes five values at least: fewer is a list that fits no reading.
    if (values.size() < vertexCount * 5)
        return Fail("holds " + std::to_string(values.size()) + " values, not the " + std::to_string(vertexCount * 2) +
                    " of " + std::to_string(vertexCount) + " vertices nor weighted runs for them");
    // Splits the runs into two lists. The values 2, 0, 10, 5, 0.5, 3, 4, 1, 0.5 describe one
    // vertex on bones 0 and 3: bones gets 2, 0, 3 and vertices gets 10, 5, 0.5, 4, 1, 0.5.
    size_t i = 0;
    for (size_t vertex = 0; vertex < vertexCount; ++vertex) {
        // The path shows the position in the flat list where this vertex starts, not the vertex's
        // number.
        Scope entry(*this, i);
        if (i >= values.size()) return Fail("the list ends before vertex " + std::to_string(vertex) + " of " +
                                            std::to_string(vertexCount));
        const float bones = values[i++];
        // Each bone takes four more values, so this last comparison is what keeps the reads of
        // values[i] to values[i + 3] below inside the list.
        if (!(bones >= 1) || bones != std::floor(bones) || double(bones) > double(data.bones.size()) ||
            double(bones) * 4 > double(values.size() - i))
            return Fail("a vertex's bone count is not a whole number of bones the list holds");
        attachment->bones.push_back(int32_t(bones));
        for (int32_t k = 0; k < int32_t(bones); ++k, i += 4) {
            const float bone = values[i];
            if (!(bone >= 0) || bone != std::floor(bone) || double(bone) >= double(data.bones.size()))
                return Fail("a weighted vertex names no bone");
            // The indices follow their count in the same list, so a consumer has to walk it run by
            // run; a vertex can't be reached directly by its number.
            attachment->bones.push_back(int32_t(bone));
            attachment->vertices.insert(attachment->vertices.end(), {values[i + 1], values[i + 2], values[i + 3]});
        }
    }
    // Values left over mean that vertexCount and the list disagree, so the list is refused instead
    // of being cut short.
    if (i != values.size()) return Fail("more vertex values than the attachment's vertices take");
    return true;
}

// Returns null on every failure, with the error recorded. Region and mesh return from their own
// branches; bounding box, clipping and path share the vertex reading below and then add their
// extras. Slots must be loaded for clipping ends, and bones for weighted vertices.
AttachmentRef Reader::ReadAttachment(json_object* map, Skin* skin, const std::string& name, const SkeletonData& data) {
    const auto type = AttachmentType(Named(map, "type", kAttachmentTypes, std::size(kAttachmentTypes), 0));
    // The path defaults to the attachment's name, so "path" is needed only when the atlas region
    // is called something else.
    const std::string path = Text(map, "path", name);
    if (Failed()) return nullptr;
    AttachmentRef attachment = loader_.CreateAttachment(skin, type, name, path);
    if (!attachment) {
        // The loader's message gets the attachment's JSON path in front of it through Fail.
        Fail(loader_.Error());
        return nullptr;
    }
    // The fallback is the colour the loader left in the attachment, so a missing "color" changes
    // nothing.
    attachment->colour = ReadColour(map, "color", attachment->colour, true);
    if (type == ATTACHMENT_REGION) {
        attachment->x = Number(map, "x", 0);
        attachment->y = Number(map, "y", 0);
        attachment->rotation = Number(map, "rotation", 0);
        attachment->scaleX = Number(map, "scaleX", 1);
        attachment->scaleY = Number(map, "scaleY", 1);
        attachment->width = Number(map, "width", 32);
        attachment->height = Number(map, "height", 32);
        // Called after the placement and size fields are set, so that it sees their final values.
        attachment->UpdateOffset();
        return Failed() ? nullptr : attachment;
    }
    if (type == ATTACHMENT_MESH) {
        // A mesh has one uv pair per vertex: the uvs tell how many vertices the list holds.
        if (!ReadNumbers(map, "uvs", &attachment->regionUVs)) return nullptr;
        if (attachment->regionUVs.size() % 2 != 0) {
            FailAt("uvs", "an odd number of uv values");
            return nullptr;
        }
        // 65536 vertices have 65535 as their highest index, the largest a uint16_t holds, so the
        // cast of triangle indices below can't wrap.
        if (attachment->regionUVs.size() / 2 > kLargestMeshVertices) {
            FailAt("uvs", "more than " + std::to_string(kLargestMeshVertices) + " vertices");
            return nullptr;
        }
        if (!ReadVertices(map, attachment.get(), attachment->regionUVs.size() / 2, data)) return nullptr;
        const size_t vertices = attachment->regionUVs.size() / 2;
        // Read as floats through the shared number reader. Floats represent whole numbers exactly
        // up to 2^24, so no index in the allowed range is altered.
        std::vector<float> triangles;
        if (!ReadNumbers(map, "triangles", &triangles)) return nullptr;
        if (triangles.size() % 3 != 0) {
            FailAt("triangles", "a partial triangle");
            return nullptr;
        }
        attachment->triangles.reserve(triangles.size());
        for (size_t i = 0; i < triangles.size(); ++i) {
            const float index = triangles[i];
            // Refuses negative, fractional and too large indices: with 4 vertices, 3 passes while
            // 4 and 1.5 fail.
            if (!(index >= 0) || index != std::floor(index) || double(index) >= double(vertices)) {
                Scope at(*this, ".triangles");
                Scope entry(*this, i);
                Fail("a triangle index outside the mesh's " + std::to_string(vertices) + " vertices");
                return nullptr;
            }
            attachment->triangles.push_back(uint16_t(index));
        }
        // The file counts hull vertices while hullLength counts floats, so a hull of 4 is stored
        // as 8.
        attachment->hullLength = Integer(map, "hull", 0, 0, int64_t(vertices)) * 2;
        // Runs once the region from the loader and regionUVs from the file are both in place.
        attachment->UpdateUVs();
        return Failed() ? nullptr : attachment;
    }
    // Without a count the list holds unweighted pairs.
    size_t vertexCount = 0;
    if (Has(map, "vertexCount")) {
        // A weighted list can't be recognised by its length, so it has to come with this count.
        vertexCount = size_t(Integer(map, "vertexCount", 0, 0, int64_t(kLargestMeshVertices)));
    } else {
        json_object* list = Member(map, "vertices", json_type_array);
        // Half the list's length makes ReadVertices take its plain branch. A missing list gives 0
        // vertices, which a bounding box or clipping accepts and a path refuses below.
        vertexCount = list ? json_object_array_length(list) / 2 : 0;
        if (list && json_object_array_length(list) % 2 != 0) {
            FailAt("vertices", "an odd number of vertex values");
            return nullptr;
        }
    }
    if (Failed() || !ReadVertices(map, attachment.get(), vertexCount, data)) return nullptr;
    if (type == ATTACHMENT_CLIPPING) {
        // Without an end name, endSlot keeps its initial value. A name that matches no slot is an
        // error.
        const std::string end = Text(map, "end", "");
        if (!end.empty()) {
            const SlotData* slot = FindSlot(data, end);
            if (!slot) {
                FailAt("end", "clipping end slot not found: " + end);
                return nullptr;
            }
            attachment->endSlot = slot->index;
        }
    }
    if (type == ATTACHMENT_PATH) {
        attachment->closed = Flag(map, "closed", false);
        attachment->constantSpeed = Flag(map, "constantSpeed", true);
        const size_t count = size_t(attachment->worldVerticesLength / 2);
        // Nine vertices are three points: two curves when open, three when closed. For an open
        // path of fewer than three vertices the unsigned subtraction wraps, but the next check
        // returns before curves is used.
        const size_t curves = attachment->closed ? count / 3 : count / 3 - 1;
        if (count % 3 != 0 || count < 6) {
            FailAt("vertexCount", "a path's vertices are in, point and out handles of two points or more");
            return nullptr;
        }
        if (!ReadNumbers(map, "lengths", &attachment->lengths)) return nullptr;
        // An open path may carry one length more than it has curves: with three points, 2 or 3
        // lengths pass. A closed one needs exactly 3. There is at least one curve by now, so a
        // missing "lengths" is refused too.
        if (attachment->lengths.size() < curves || attachment->lengths.size() > count / 3) {
            FailAt("lengths", "one length per curve (" + std::to_string(curves) + ")");
            return nullptr;
        }
    }
    return Failed() ? nullptr : attachment;
}

// The skin-required bones and constraints a skin turns on, by name.
bool Reader::ReadSkinLists(json_object* map, const SkeletonData& data, Skin* skin) {
    // Ties a JSON key to the skin's list that receives the indices and to the search that resolves
    // a name, so one loop serves all four kinds.
    struct List {
        const char* key;
        std::vector<int32_t>* into;
        // A plain function pointer is enough because the lambdas below capture nothing; the data
        // is passed in as an argument.
        int32_t (*find)(const SkeletonData&, const std::string&);
    };
    const List lists[] = {
        {"bones", &skin->bones, [](const SkeletonData& d, const std::string& n) { return IndexByName(d.bones, n); }},
        {"ik", &skin->ikConstraints,
         [](const SkeletonData& d, const std::string& n) { return IndexByName(d.ikConstraints, n); }},
        {"transform", &skin->transformConstraints,
         [](const SkeletonData& d, const std::string& n) { return IndexByName(d.transformConstraints, n); }},
        {"path", &skin->pathConstraints,
         [](const SkeletonData& d, const std::string& n) { return IndexByName(d.pathConstraints, n); }},
    };
    for (const List& list : lists) {
        json_object* names = Member(map, list.key, json_type_array);
        if (Failed()) return false;
        // An absent list turns nothing on and is no error; a list of the wrong type has returned
        // just above.
        if (!names) continue;
        Scope at(*this, std::string(".") + list.key);
        for (size_t i = 0, count = json_object_array_length(names); i < count; ++i) {
            json_object* name = json_object_array_get_idx(names, i);
            Scope entry(*this, i);
            if (!json_object_is_type(name, json_type_string)) return Fail("a name is not text");
            const int32_t index = list.find(data, json_object_get_string(name));
            if (index < 0) return Fail(std::string("not found: ") + json_object_get_string(name));
            list.into->push_back(index);
        }
    }
    return true;
}

// Needs bones, slots and constraints in data. Attachments are nested two objects deep: the slot's
// name, then the attachment's name, then its fields.
bool Reader::ReadSkins(json_object* root, SkeletonData& data) {
    json_object* list = Member(root, "skins", json_type_array);
    if (!list) return !Failed();
    Scope at(*this, ".skins");
    for (size_t i = 0, count = json_object_array_length(list); i < count; ++i) {
        json_object* map = ObjectAt(list, i, "a skin");
        if (!map) return false;
        Scope entry(*this, i);
        const std::string skinName = Text(map, "name", "");
        if (skinName.empty()) return Failed() ? false : Fail("a skin has no name");
        if (data.FindSkin(skinName)) return FailAt("name", "another skin has the name \"" + skinName + "\"");
        // The skin joins the list before it is filled, so the loader receives the skin's final
        // address. Each skin is a separate allocation, so skin and defaultSkin stay valid when the
        // vector grows.
        data.skins.push_back(std::make_unique<Skin>(skinName));
        Skin* skin = data.skins.back().get();
        if (skinName == "default") data.defaultSkin = skin;
        if (!ReadSkinLists(map, data, skin)) return false;
        json_object* slots = Member(map, "attachments", json_type_object);
        if (Failed()) return false;
        // A skin may consist of bones and constraints alone.
        if (!slots) continue;
        Scope attachmentsAt(*this, ".attachments");
        json_object_object_foreach(slots, slotName, attachments) {
            Scope slotAt(*this, std::string(".") + slotName);
            const SlotData* slot = FindSlot(data, slotName);
            if (!slot) return Fail(std::string("skin slot not found: ") + slotName);
            if (!json_object_is_type(attachments, json_type_object)) return Fail("the slot's attachments are not an object");
            json_object_object_foreach(attachments, attachmentName, attachmentMap) {
                Scope attachmentAt(*this, std::string(".") + attachmentName);
                if (!json_object_is_type(attachmentMap, json_type_object)) return Fail("an attachment is not an object");
                AttachmentRef attachment = ReadAttachment(attachmentMap, skin, attachmentName, data);
                // Usually ReadAttachment has already recorded the precise reason and this message
                // is ignored, since Fail keeps the first.
                if (!attachment) return Fail("the attachment could not be read");
                // Stored under the slot's index and the name used as JSON key, which is also the
                // name given to the attachment.
                skin->SetAttachment(slot->index, attachmentName, std::move(attachment));
            }
        }
    }
    return true;
}

// Events refer to no other section. Their names must be unique, and the three values are defaults
// of 0, 0 and empty text when absent.
bool Reader::ReadEvents(json_object* root, SkeletonData& data) {
    json_object* list = Member(root, "events", json_type_array);
    if (!list) return !Failed();
    Scope at(*this, ".events");
    for (size_t i = 0, count = json_object_array_length(list); i < count; ++i) {
        json_object* map = ObjectAt(list, i, "an event");
        if (!map) return false;
        Scope entry(*this, i);
        auto event = std::make_unique<EventData>();
        event->name = Text(map, "name", "");
        if (event->name.empty()) return Failed() ? false : Fail("an event has no name");
        if (data.FindEvent(event->name)) return FailAt("name", "another event has the name \"" + event->name + "\"");
        event->intValue = Integer(map, "int", 0, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        event->floatValue = Number(map, "float", 0);
        // Kept separately so that an event with empty text can be told from one with no text.
        event->hasString = Has(map, "string");
        event->stringValue = Text(map, "string", "");
        if (Failed()) return false;
        data.events.push_back(std::move(event));
    }
    return true;
}

// Runs the sections in the order of their dependencies. Each of them may be absent: an empty
// object reads as a skeleton with nothing in it.
bool Reader::Read(json_object* root, SkeletonData& data) {
    if (!json_object_is_type(root, json_type_object)) return Fail("the skeleton is not an object");
    if (!ReadBones(root, data) || !ReadSlots(root, data) || !ReadConstraints(root, data) || !ReadSkins(root, data) ||
        !ReadEvents(root, data))
        return false;
    json_object* animations = Member(root, "animations", json_type_array);
    if (Failed()) return false;
    Scope at(*this, ".animations");
    // Animations come last, so ReadAnimation gets data with all the other sections filled. A
    // missing list gives a count of 0.
    for (size_t i = 0, count = animations ? json_object_array_length(animations) : 0; i < count; ++i) {
        json_object* map = ObjectAt(animations, i, "an animation");
        if (!map) return false;
        Scope entry(*this, i);
        if (!ReadAnimation(map, data)) return false;
    }
    return true;
}

}  // namespace json_reader

// Only regions and meshes draw an image, so only they are looked up in the atlas; other types
// succeed even when there is none. Null is returned with error_ set if the region isn't found.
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
        // The attachment borrows the region it got from the atlas, so that region has to outlive
        // it.
        attachment->region = region;
        attachment->rendererObject = region->page->rendererObject;
    }
    return attachment;
}

// Returns the skeleton, or null with the reason in error_. The file name serves only as a prefix
// for messages and is not opened.
std::unique_ptr<SkeletonData> SkeletonJson::ReadSkeletonData(const char* text, size_t length, const std::string& file) {
    error_.clear();
    const std::string where = (file.empty() ? std::string("skeleton") : file) + ": ";
    // The upper limit also makes the cast of length to int below lossless, as 2^28 fits an int.
    if (!text || length > json_reader::kLargestText) {
        error_ = where + (text ? "the text is too long" : "no skeleton text");
        return nullptr;
    }
    json_tokener* tokener = json_tokener_new();
    if (!tokener) {
        error_ = "out of memory";
        return nullptr;
    }
    // The length is passed explicitly, so the text needs no terminating zero.
    json_object* root = json_tokener_parse_ex(tokener, text, int(length));
    // A text that stops short of a whole value, or goes on after it, is not a skeleton.
    const json_tokener_error parseError = json_tokener_get_error(tokener);
    // The tokener stops after the first whole value, so trailing whitespace is skipped by hand.
    // The test for zero is needed because strchr also matches its string's terminator. For "{} x"
    // end moves from 2 to 3, which is not the length 4, so the text is refused at byte 3.
    size_t end = json_tokener_get_parse_end(tokener);
    while (end < length && text[end] != 0 && std::strchr(" \t\r\n", text[end])) ++end;
    // The error and the end position were copied out above because they can't be asked for once
    // the tokener is freed.
    json_tokener_free(tokener);
    if (!root || parseError != json_tokener_success || end != length) {
        // A value may have been parsed even though the text after it is wrong, so the tree is
        // released here too; json-c accepts null in this call.
        json_object_put(root);
        error_ = where + "Invalid JSON at byte " + std::to_string(end) + ": " +
                 (parseError == json_tokener_success    ? "unexpected text after the skeleton"
                  : parseError == json_tokener_continue ? "the text ends before the skeleton does"
                                                        : json_tokener_error_desc(parseError));
        return nullptr;
    }
    auto data = std::make_unique<SkeletonData>();
    json_reader::Reader reader(loader_);
    const bool read = reader.Read(root, *data);
    // The tree is released before the result is tested, so neither way out leaks it.
    json_object_put(root);
    if (!read) {
        // The reader's message already starts with the JSON path; the file name goes in front of
        // it.
        error_ = where + (reader.error.empty() ? "the skeleton could not be read" : reader.error);
        return nullptr;
    }
    return data;
}

}  // namespace skeleton
