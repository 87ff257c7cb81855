// The builtins that describe a sprite to scripts: its record as a struct, a frame's texture
// coordinates and a frame's texture handle.
#include "sprites/SpriteInfoBuiltins.h"

#include "graphics/textures/TextureBuiltins.h"
#include "graphics/textures/TexturePages.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Array.h"
#include "runtime/values/Value.h"
#include "sprites/SkeletonSprite.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteDraw.h"
#include "sprites/SpriteTable.h"


namespace {

constexpr const char* kMissingSprite = "Trying to get texture from non-existing sprite.";

// Adds the member with the value undefined instead of leaving it out, so a script can read the
// name without first testing that it exists.
void AddUndefined(TVObjectBase* owner, const char* name) {
    RValue undefined;
    Value_InitReal(&undefined, 0);
    Value_SetUndefined(&undefined);
    owner->AddValue(name, &undefined, 0);
}

// A new plain struct in value, answered for filling.
TVObjectBase* NewStruct(RValue* value) {
    Struct_Create(value);
    return value->object;
}

// An array member built from the last element down, so that a list without elements leaves the
// member the number 0. fill(i, element) makes element i.
template <typename Fill>
void AddArray(TVObjectBase* owner, const char* name, int32_t count, Fill fill) {
    RValue cell;
    Value_InitReal(&cell, 0);
    // With count 3 the indices run 2, 1, 0, so the first store already reaches the final length.
    // With count 0 the loop never runs and the cell is still the number 0 when it is added.
    for (int32_t i = count - 1; i >= 0; --i) {
        RValue element;
        Value_InitReal(&element, 0);
        fill(i, &element);
        Array_SetValue(&cell, &element, owner, i);
        // The element is a local value made anew in each round, so it is freed in each round,
        // after it has been stored.
        Value_Free(&element);
    }
    owner->AddValue(name, &cell, 0);
    Value_Free(&cell);
}

// A frame's page entry; a frame without one is all zeros with texture -1.
void FillFrame(const CSprite& sprite, int32_t frame, RValue* element) {
    TVObjectBase* info = NewStruct(element);
    // Null when the frame has no entry. Otherwise the record is a raw byte block and goes through
    // TexturePageEntry_Read before its fields are used.
    const uint8_t* record = sprite.FrameEntry(frame);
    TexturePageEntry entry{};
    if (record) {
        entry = TexturePageEntry_Read(record);
    } else {
        entry.texturePage = -1;
    }
    // x, y, w and h locate the frame's pixels on its texture page; the offsets place them inside
    // the original_width by original_height frame. An 8 by 8 area cut at 3, 5 from a 16 by 16
    // frame gives w and h 8, offsets 3 and 5, and original size 16.
    info->AddInt("x", entry.x, 0);
    info->AddInt("y", entry.y, 0);
    info->AddInt("w", entry.width, 0);
    info->AddInt("h", entry.height, 0);
    info->AddInt("x_offset", entry.xOffset, 0);
    info->AddInt("y_offset", entry.yOffset, 0);
    info->AddInt("crop_width", entry.cropWidth, 0);
    info->AddInt("crop_height", entry.cropHeight, 0);
    info->AddInt("original_width", entry.originalWidth, 0);
    info->AddInt("original_height", entry.originalHeight, 0);
    info->AddInt("texture", entry.texturePage, 0);
}

template <typename Items, typename NameOf>
void AddNames(TVObjectBase* owner, const char* member, const Items& items, NameOf nameOf) {
    // nameOf may return a temporary string. Its characters live until the end of the full
    // expression, which includes the Value_SetString call.
    AddArray(owner, member, int32_t(items.size()),
             [&](int32_t i, RValue* element) { Value_SetString(element, nameOf(items[size_t(i)]).c_str()); });
}

// Turns one bone into a struct with its parent given by name. The parent index is checked against
// the bone list: with three bones, parent 0 gives the first bone's name, while -1 or 3 gives
// undefined.
void FillBone(const skeleton::SkeletonData& data, const skeleton::BoneData& bone, RValue* element) {
    TVObjectBase* info = NewStruct(element);
    if (bone.parent >= 0 && size_t(bone.parent) < data.bones.size()) {
        info->AddString("parent", data.bones[size_t(bone.parent)].name.c_str(), 0);
    } else {
        AddUndefined(info, "parent");
    }
    info->AddString("name", bone.name.c_str(), 0);
    info->AddInt("index", bone.index, 0);
    const std::pair<const char*, float> setup[] = {
        {"length", bone.length}, {"x", bone.x},           {"y", bone.y},
        {"rotation", bone.rotation}, {"scale_x", bone.scaleX}, {"scale_y", bone.scaleY},
        {"shear_x", bone.shearX}, {"shear_y", bone.shearY},
    };
    for (const auto& [key, value] : setup) info->AddReal(key, value, 0);
    info->AddInt("transform_mode", int32_t(bone.transformMode), 0);
}

// The keys must come in the order red, green, blue, alpha to match the channels array; both key
// tables in FillSlot follow it.
void AddColour(TVObjectBase* info, const char* const keys[4], const skeleton::Colour& colour) {
    const float channels[4] = {colour.r, colour.g, colour.b, colour.a};
    for (int i = 0; i < 4; ++i) info->AddReal(keys[i], channels[i], 0);
}

// The names any skin holds for the slot, in ascending order, as an array even when empty.
void AddAttachmentNames(TVObjectBase* info, const std::vector<std::string>& names) {
    RValue cell;
    // Created as an array before the loop, unlike in AddArray, so a slot without attachments gives
    // an empty array and not the number 0. The loop can therefore run upwards.
    Value_InitArray(&cell, Array_Create());
    for (size_t i = 0; i < names.size(); ++i) {
        RValue element;
        Value_InitReal(&element, 0);
        Value_SetString(&element, names[i].c_str());
        Array_SetValue(&cell, &element, info, int32_t(i));
        Value_Free(&element);
    }
    info->AddValue("attachments", &cell, 0);
    Value_Free(&cell);
}

// Needs skeleton.data to be set, since it is dereferenced without a test; AddSkeletonMembers
// returns before reaching here when there is none.
void FillSlot(const CSkeletonSprite& skeleton, const skeleton::SlotData& slot, RValue* element) {
    static const char* const kColour[4] = {"red", "green", "blue", "alpha"};
    static const char* const kDark[4] = {"dark_red", "dark_green", "dark_blue", "dark_alpha"};
    const skeleton::SkeletonData& data = *skeleton.data;
    TVObjectBase* info = NewStruct(element);
    info->AddString("name", slot.name.c_str(), 0);
    info->AddInt("index", slot.index, 0);
    const bool hasBone = slot.bone >= 0 && size_t(slot.bone) < data.bones.size();
    // A slot whose bone index is out of range gets the text "(none)", whereas a bone without a
    // parent gets undefined.
    info->AddString("bone", hasBone ? data.bones[size_t(slot.bone)].name.c_str() : "(none)", 0);
    info->AddString("attachment", slot.attachmentName.c_str(), 0);
    AddColour(info, kColour, slot.colour);
    info->AddInt("blend_mode", int32_t(slot.blendMode), 0);
    // The dark_ members are left out entirely when the slot has no dark colour, so a script has to
    // test for them before reading them.
    if (slot.hasDarkColour) AddColour(info, kDark, slot.darkColour);
    AddAttachmentNames(info, skeleton.GetSlotAttachmentNames(slot.name));
}

// The atlas pages, then, with loaded data, its animations, skins, bones and slots.
void AddSkeletonMembers(TVObjectBase* info, const CSkeletonSprite& skeleton) {
    const int32_t pages = skeleton.GetAtlasPageCount();
    info->AddInt("num_atlas", pages, 0);
    AddArray(info, "atlas_textures", pages,
             [&](int32_t i, RValue* element) { Value_SetReal(element, skeleton.GetAtlasPageTexture(i)); });
    info->AddBool("premultiplied", skeleton.IsPremultiplied(), 0);
    // The atlas members above do not need the data, so a skeleton without it still reports its
    // pages but has no names, bones or slots.
    if (!skeleton.data) return;
    const skeleton::SkeletonData& data = *skeleton.data;
    AddNames(info, "animation_names", data.animations, [](const auto& animation) { return animation->name; });
    AddNames(info, "skin_names", data.skins, [](const auto& skin) { return skin->Name(); });
    AddArray(info, "bones", int32_t(data.bones.size()),
             [&](int32_t i, RValue* element) { FillBone(data, data.bones[size_t(i)], element); });
    AddArray(info, "slots", int32_t(data.slots.size()),
             [&](int32_t i, RValue* element) { FillSlot(skeleton, data.slots[size_t(i)], element); });
}

// Fills the facts for a sprite's sequence. It is null until SpriteInfo_SetSequenceReader is
// called, and sprite_get_info then treats each sprite as having no sequence.
SpriteSequenceReader s_sequenceReader = nullptr;

// The messages, numbered across keyframes, then the frames; each undefined when the sequence has no
// store or track for it.
void AddSequenceMembers(TVObjectBase* info, const SpriteSequenceFacts& facts) {
    // Scripts can meet three results here: undefined without a store, the number 0 for a store
    // without messages (see AddArray), and otherwise an array of structs. frame_info follows the
    // same pattern with the track.
    if (!facts.hasMessageStore) {
        AddUndefined(info, "messages");
    } else {
        AddArray(info, "messages", int32_t(facts.messages.size()), [&facts](int32_t i, RValue* element) {
            TVObjectBase* message = NewStruct(element);
            message->AddReal("frame", facts.messages[size_t(i)].frame, 0);
            message->AddString("message", facts.messages[size_t(i)].text, 0);
        });
    }
    if (!facts.hasTrack) {
        AddUndefined(info, "frame_info");
        return;
    }
    // The lambda holds facts by reference, which is enough because AddArray calls it before
    // returning and does not keep it.
    AddArray(info, "frame_info", int32_t(facts.frames.size()), [&facts](int32_t i, RValue* element) {
        TVObjectBase* frame = NewStruct(element);
        frame->AddReal("frame", facts.frames[size_t(i)].frame, 0);
        frame->AddReal("duration", facts.frames[size_t(i)].duration, 0);
        frame->AddInt("image_index", facts.frames[size_t(i)].imageIndex, 0);
    });
}

// A missing sprite leaves the result undefined.
void sprite_get_info(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const CSprite* sprite = Sprite_Get(Value_GetArgInt32(args, 0));
    if (!sprite) return;
    // Whatever the result held is released before NewStruct writes a new struct over it.
    Value_Free(&result);
    TVObjectBase* info = NewStruct(&result);
    // Both the sequence and a reader are needed. Without either, facts keeps its initial values,
    // and frame_speed and frame_type below report those.
    const bool sequenced = sprite->sequence && s_sequenceReader;
    SpriteSequenceFacts facts;
    if (sequenced) s_sequenceReader(sprite->sequence, &facts);
    info->AddInt("width", sprite->width, 0);
    info->AddInt("height", sprite->height, 0);
    info->AddInt("xoffset", sprite->originX, 0);
    info->AddInt("yoffset", sprite->originY, 0);
    info->AddBool("transparent", sprite->transparent, 0);
    info->AddBool("smooth", sprite->smooth, 0);
    info->AddBool("preload", sprite->preload, 0);
    info->AddInt("type", sprite->type, 0);
    info->AddReal("bbox_left", sprite->bboxLeft, 0);
    info->AddReal("bbox_top", sprite->bboxTop, 0);
    info->AddReal("bbox_right", sprite->bboxRight, 0);
    info->AddReal("bbox_bottom", sprite->bboxBottom, 0);
    info->AddString("name", sprite->name ? sprite->name : "", 0);
    info->AddInt("num_subimages", sprite->frameCount, 0);
    info->AddReal("frame_speed", facts.speed, 0);
    info->AddInt("frame_type", facts.speedType, 0);
    // Both flags come from the one collisionKind, so at most one is true. A box sprite, such as
    // LoadFromImageRequest builds, has both false.
    info->AddBool("use_mask", sprite->collisionKind == SPRITE_COLLISION_PRECISE, 0);
    info->AddBool("rotated_bounds", sprite->collisionKind == SPRITE_COLLISION_ROTATED, 0);
    // The mask list is counted only when the sprite owns its masks; otherwise the count kept in
    // fileMaskCount is used.
    info->AddInt("num_masks", sprite->masksOwned ? int32_t(sprite->masks.size()) : sprite->fileMaskCount, 0);
    // Only bitmap sprites get frames, and only skeleton sprites with a loaded skeleton get the
    // skeleton members; other sprites have neither, so a script should look at type first. A
    // bitmap sprite without frames gives the number 0 for frames.
    if (sprite->type == SPRITE_TYPE_BITMAP) {
        AddArray(info, "frames", sprite->frameCount,
                 [sprite](int32_t i, RValue* element) { FillFrame(*sprite, i, element); });
    } else if (sprite->type == SPRITE_TYPE_SKELETON && sprite->skeleton) {
        AddSkeletonMembers(info, *sprite->skeleton);
    }
    if (sprite->nineSlice) {
        info->AddObject("nineslice", sprite->nineSlice, 0);
    } else {
        AddUndefined(info, "nineslice");
    }
    // Both branches add messages and frame_info, so the two members are there whether or not the
    // sprite has a sequence.
    if (sequenced) {
        AddSequenceMembers(info, facts);
    } else {
        AddUndefined(info, "frame_info");
        AddUndefined(info, "messages");
    }
}

// The frame a negative number stands for: the calling instance's.
int32_t FrameArgument(TVObjectBase* self, const RValue* args) {
    const int32_t frame = Value_GetArgInt32(args, 1);
    if (frame >= 0) return frame;
    const CInstance* instance = self && TVObjectBase::IsInstance(self) ? static_cast<CInstance*>(self) : nullptr;
    return Sprite_ResolveFrame(-1, instance);
}

// Reports a missing sprite or one that is not a bitmap and returns without writing the result.
void sprite_get_uvs(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    const CSprite* sprite = Sprite_Get(Value_GetArgInt32(args, 0));
    if (!sprite) {
        Error_Report("%s", kMissingSprite);
        return;
    }
    if (sprite->type != SPRITE_TYPE_BITMAP) {
        Error_Report("sprite_get_uvs: not supported for vector sprites");
        return;
    }
    // The frame count is tested first so that Sprite_WrapFrame is never given a count of 0; a
    // sprite without frames passes a null entry instead.
    Texture_EntryUVs(result, sprite->frameCount > 0
                                 ? sprite->FrameEntry(Sprite_WrapFrame(FrameArgument(self, args), sprite->frameCount))
                                 : nullptr);
}

// Unlike sprite_get_uvs, a sprite of the wrong kind gives -1 as well as a report. A missing sprite
// is only reported, and the result stays as it came in.
void sprite_get_texture(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue* args) {
    const CSprite* sprite = Sprite_Get(Value_GetArgInt32(args, 0));
    if (!sprite) {
        Error_Report("%s", kMissingSprite);
        return;
    }
    if (sprite->type != SPRITE_TYPE_BITMAP) {
        Value_SetReal(&result, -1);
        Error_ReportText(sprite->type == SPRITE_TYPE_VECTOR
                             ? "sprite_get_texture: not supported for vector sprites"
                             : "sprite_get_texture: not supported for skeleton based sprites");
        return;
    }
    // The frame goes to GetFrameTexture without being wrapped here, unlike in sprite_get_uvs;
    // negative numbers have already been replaced by the instance's frame.
    Texture_SetHandle(result, sprite->GetFrameTexture(FrameArgument(self, args)));
}

// Script name, handler and argument count. The handlers index args without checking how many were
// passed, so a count must cover the highest index read: FrameArgument reads argument 1, hence 2
// for the frame builtins.
constexpr BuiltinFunctionRecord kSpriteInfoBuiltins[] = {
    {"sprite_get_info", sprite_get_info, 1},
    {"sprite_get_uvs", sprite_get_uvs, 2},
    {"sprite_get_texture", sprite_get_texture, 2},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> SpriteInfo_Builtins{kSpriteInfoBuiltins};

// Replaces the reader for all later sprite_get_info calls. Passing null makes sprites report as if
// they had no sequence.
void SpriteInfo_SetSequenceReader(SpriteSequenceReader reader) { s_sequenceReader = reader; }
