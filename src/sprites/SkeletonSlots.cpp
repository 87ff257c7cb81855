/*
 * Reads and changes an instance's slots by name: colour, alpha and shown attachment. The colour
 * and alpha methods share a lookup that accepts a missing skeleton, so setters then do nothing and
 * getters return defaults. SetAttachment checks the instance first, then lets FindShowable choose
 * what the slot will point to.
 */
#include "sprites/SkeletonInstance.h"

#include "runtime/diagnostics/Console.h"
#include "sprites/SkeletonSprite.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN is tested first because its comparisons are all false, so clamp would hand it back
// unchanged.
float Unit(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

// The fraction is dropped, not rounded: 0.5 gives 127.5 and so 127. Limiting the value first keeps
// the conversion in range.
uint32_t ChannelByte(float value) { return uint32_t(Unit(value) * 255.0f); }

skeleton::Slot* FindSlot(skeleton::Skeleton* skeleton, const std::string& name) {
    return skeleton ? skeleton->FindSlot(name) : nullptr;
}

}  // namespace

// Red sits in the low byte: 0x804020 gives red 32/255, green 64/255 and blue 128/255. Higher bits
// are ignored and the slot's alpha is kept.
void CSkeletonInstance::SetSlotColour(const std::string& name, int32_t colour) {
    skeleton::Slot* slot = FindSlot(skeleton.get(), name);
    if (!slot) return;
    slot->colour.r = Unit(float(colour & 0xff) / 255.0f);
    slot->colour.g = Unit(float((colour >> 8) & 0xff) / 255.0f);
    slot->colour.b = Unit(float((colour >> 16) & 0xff) / 255.0f);
}

void CSkeletonInstance::SetSlotAlpha(const std::string& name, float alpha) {
    if (skeleton::Slot* slot = FindSlot(skeleton.get(), name)) slot->colour.a = Unit(alpha);
}

uint32_t CSkeletonInstance::GetSlotColour(const std::string& name) const {
    const skeleton::Slot* slot = FindSlot(skeleton.get(), name);
    if (!slot) return 0xffffffffu;
    // The top byte is fixed at 0xff, so the slot's real alpha must be read through GetSlotAlpha.
    return 0xff000000u | ChannelByte(slot->colour.b) << 16 | ChannelByte(slot->colour.g) << 8 |
           ChannelByte(slot->colour.r);
}

float CSkeletonInstance::GetSlotAlpha(const std::string& name) const {
    const skeleton::Slot* slot = FindSlot(skeleton.get(), name);
    return slot ? slot->colour.a : 1.0f;
}

std::string CSkeletonInstance::GetSlotAttachment(const std::string& name) const {
    const skeleton::Slot* slot = FindSlot(skeleton.get(), name);
    return slot && slot->attachment ? slot->attachment->name : std::string();
}

// The first match wins: the worn skin, then the data's other skins in order, then the custom
// attachments. The skeleton is used without a null test, so callers must check the instance first,
// as SetAttachment does.
skeleton::Attachment* CSkeletonInstance::FindShowable(int32_t slot, const std::string& name) const {
    if (skeleton->skin) {
        if (skeleton::Attachment* found = skeleton->skin->GetAttachment(slot, name)) return found;
    }
    for (const auto& skin : data->skins) {
        if (skin.get() == skeleton->skin) continue;
        if (skeleton::Attachment* found = skin->GetAttachment(slot, name)) return found;
    }
    const int32_t custom = FindCustom(name);
    return custom >= 0 ? customAttachments_[size_t(custom)].attachment.get() : nullptr;
}

void CSkeletonInstance::SetAttachment(const std::string& slotName, const char* name) {
    if (!Ready()) {
        g_DebugConsole->Output("Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n",
                               name ? name : "", slotName.c_str());
        return;
    }
    if (!skeleton->skin) {
        g_DebugConsole->Output("Skeleton instance has no skin set so cannot set attachment \"%s\" on slot \"%s\"\n",
                               name ? name : "", slotName.c_str());
        return;
    }
    skeleton::Slot* slot = skeleton->FindSlot(slotName);
    if (!slot) return;
    // A null name empties the slot, while an unknown name further down leaves the current
    // attachment showing.
    if (!name) {
        slot->attachment = nullptr;
        return;
    }
    if (skeleton::Attachment* found = FindShowable(slot->data->index, name)) slot->attachment = found;
}

void CSkeletonInstance::ListSlotState(CDS_List* list) const {
    if (!skeleton) return;
    for (const skeleton::Slot& slot : skeleton->slots) {
        // A missing bone or attachment becomes an empty string, so the slot still gets its entry.
        Skeleton_AddSlotMap(list, slot.data ? slot.data->name : std::string(), slot.bone ? slot.bone->data->name : std::string(),
                            slot.attachment ? slot.attachment->name : std::string());
    }
}
