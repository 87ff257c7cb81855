/*
 * Lets an instance show attachments that its skeleton data does not contain, such as a frame of an
 * ordinary sprite. A sprite frame is turned into texture coordinates and a placement, from which a
 * small atlas and a region attachment are built and kept in customAttachments_. Slots refer to
 * these attachments by raw pointer, so replacing or destroying one first redirects the slots that
 * show it. Lookups go by name.
 */
#include "sprites/SkeletonInstance.h"

#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "sprites/Sprite.h"

#include <algorithm>
#include <cmath>

namespace {

// std::clamp hands a NaN back unchanged, so it is turned into 0 beforehand.
float Unit(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

// A one-page, one-region atlas over the borrowed texture and the region attachment cut from it.
SkeletonCustomAttachment MakeCustom(const SkeletonCustomRegion& region, const SkeletonPlacement& placement) {
    SkeletonCustomAttachment custom;
    // The record lives on the heap because the atlas page and the attachment keep its raw address,
    // which must stay the same when the custom attachment is moved into the list.
    custom.page = std::make_unique<SkeletonPageTexture>(SkeletonPageTexture{nullptr, region.texture, true});
    // No texture hooks: the page's record is the custom attachment's, and the texture is borrowed.
    custom.atlas = std::make_unique<skeleton::Atlas>(nullptr, nullptr);
    skeleton::AtlasPage* page = custom.atlas->AddPage(region.page);
    page->rendererObject = custom.page.get();
    // Without a texture the page keeps the size that AddPage gave it.
    if (const Texture* texture = GR_Texture_Get(region.texture, true, false, false, false)) {
        page->width = texture->width;
        page->height = texture->height;
    }
    skeleton::AtlasRegion* atlasRegion = custom.atlas->AddRegion(page, region.name);
    // Original and packed size are set equal, so the region counts as having no trimmed margin.
    atlasRegion->width = atlasRegion->originalWidth = region.width;
    atlasRegion->height = atlasRegion->originalHeight = region.height;
    atlasRegion->u = region.u;
    atlasRegion->v = region.v;
    atlasRegion->u2 = region.u2;
    atlasRegion->v2 = region.v2;

    auto attachment = std::make_shared<skeleton::Attachment>();
    attachment->type = skeleton::ATTACHMENT_REGION;
    attachment->name = region.name;
    attachment->path = region.name;
    // This pointer leads into custom.atlas, so the atlas has to live as long as the attachment is
    // in use.
    attachment->region = atlasRegion;
    attachment->rendererObject = page->rendererObject;
    attachment->width = float(region.width);
    attachment->height = float(region.height);
    attachment->x = placement.x;
    attachment->y = placement.y;
    attachment->scaleX = placement.scaleX;
    attachment->scaleY = placement.scaleY;
    attachment->rotation = placement.rotation;
    attachment->colour = placement.colour;
    // Has to follow the size, placement and region above, because the corner offsets are worked
    // out from them.
    attachment->UpdateOffset();
    custom.attachment = std::move(attachment);
    return custom;
}

}  // namespace

// Gives the index of the first match, so the oldest wins among equal names, or -1 when there is
// none. An index is good only until the list changes.
int32_t CSkeletonInstance::FindCustom(const std::string& name) const {
    for (size_t i = 0; i < customAttachments_.size(); ++i)
        if (customAttachments_[i].attachment->name == name) return int32_t(i);
    return -1;
}

// Has to run while old is still alive, before its owner lets it go. A null replacement leaves the
// slots empty.
void CSkeletonInstance::ReplaceAttachmentInSlots(const skeleton::Attachment* old, skeleton::Attachment* replacement) {
    if (!skeleton) return;
    for (skeleton::Slot& slot : skeleton->slots)
        if (slot.attachment == old) slot.attachment = replacement;
}

bool CSkeletonInstance::AddCustomAttachment(const SkeletonCustomRegion& region, const SkeletonPlacement& placement,
                                            bool replace) {
    if (!Ready()) return false;
    if (data->skins.empty()) {
        g_DebugConsole->Output("Skeleton has no skin to hold custom attachment \"%s\"\n", region.name.c_str());
        return false;
    }
    int32_t replaced = -1;
    // With replace the search ends at the first match. Without it a clash is reported and replaced
    // stays -1, so once Error_Report returns the new attachment goes to the end of the list,
    // behind the one FindCustom finds.
    for (size_t i = 0; i < customAttachments_.size() && replaced < 0; ++i) {
        if (customAttachments_[i].attachment->name != region.name) continue;
        if (replace)
            replaced = int32_t(i);
        else
            Error_Report("Custom attachment with name '%s' already exists", region.name.c_str());
    }
    SkeletonCustomAttachment custom = MakeCustom(region, placement);
    if (replaced < 0) {
        customAttachments_.push_back(std::move(custom));
        return true;
    }
    SkeletonCustomAttachment& old = customAttachments_[size_t(replaced)];
    // Slots are switched before the assignment below releases the old attachment. The new address
    // stays good because moving the owner does not move the attachment itself.
    ReplaceAttachmentInSlots(old.attachment.get(), custom.attachment.get());
    old = std::move(custom);
    return true;
}

bool CSkeletonInstance::AddAttachmentFromSprite(const char* name, const CSprite& sprite, int32_t frame,
                                                const SkeletonPlacement& placement, bool replace) {
    const char* spriteName = sprite.name ? sprite.name : "";
    if (sprite.pageEntries.empty() || sprite.frameCount <= 0) {
        g_ReleaseConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return false;
    }
    // The frame wraps at the smaller of the two counts: with frameCount 4 and 3 page entries,
    // frame 5 reads entry 5 % 3 = 2.
    const uint8_t* record = sprite.pageEntries[size_t(frame % std::min<int32_t>(sprite.frameCount, int32_t(sprite.pageEntries.size())))];
    if (!record) return false;
    const TexturePageEntry entry = TexturePageEntry_Read(record);
    const Texture* texture = GR_Texture_Get(entry.texturePage, true, false, false, false);
    // Without a texture the texel sizes are 0, so all four texture coordinates below become 0.
    const float texelWidth = texture ? texture->texelWidth : 0, texelHeight = texture ? texture->texelHeight : 0;
    // Cropping only brings a warning; the attachment is still made, from the cropped area.
    if (entry.width != entry.originalWidth || entry.height != entry.originalHeight)
        g_DebugConsole->Output("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n", spriteName);
    // Page pixels become texture coordinates: x 64 and width 32 on a page with texelWidth 1/256
    // give u = 0.25 and u2 = 0.375.
    SkeletonCustomRegion region{name ? name : "",
                                spriteName,
                                entry.texturePage,
                                entry.width,
                                entry.height,
                                float(entry.x) * texelWidth,
                                float(entry.y) * texelHeight,
                                float(entry.x + entry.width) * texelWidth,
                                float(entry.y + entry.height) * texelHeight};
    SkeletonPlacement placed = placement;
    // The entry's offset is taken off the placement, so x 10 with an xOffset of 3 ends up at 7.
    placed.x -= float(entry.xOffset);
    placed.y -= float(entry.yOffset);
    placed.colour = {Unit(placement.colour.r), Unit(placement.colour.g), Unit(placement.colour.b), Unit(placement.colour.a)};
    return AddCustomAttachment(region, placed, replace);
}

bool CSkeletonInstance::DestroyCustomAttachment(const std::string& name) {
    const int32_t index = FindCustom(name);
    if (index < 0) return false;
    // Slots are emptied before the erase, which would otherwise leave them pointing at a released
    // attachment.
    ReplaceAttachmentInSlots(customAttachments_[size_t(index)].attachment.get(), nullptr);
    customAttachments_.erase(customAttachments_.begin() + index);
    return true;
}

bool CSkeletonInstance::FindAttachment(const std::string& slotName, const std::string& name, bool customOnly) const {
    if (!Ready()) return false;
    if (!customOnly) {
        const skeleton::SlotData* slot = data->FindSlot(slotName);
        // An unknown slot gives index -1 and the search goes on. Every skin of the data is asked,
        // not just the one being worn, and custom attachments are matched by name whatever the
        // slot.
        const int32_t index = slot ? slot->index : -1;
        for (const auto& skin : data->skins)
            if (skin->GetAttachment(index, name)) return true;
    }
    return FindCustom(name) >= 0;
}

// Mirrors the source's slots as far as custom attachments go. An empty source slot empties the one
// here, and a name that is not among this instance's custom attachments leaves the slot as it is.
void CSkeletonInstance::ShowCustomAttachmentsOf(const CSkeletonInstance& source) {
    if (!source.skeleton) return;
    for (const skeleton::Slot& from : source.skeleton->slots) {
        const std::string slotName = from.data ? from.data->name : std::string();
        const char* shownName = from.attachment ? from.attachment->name.c_str() : "";
        if (!Ready()) {
            g_DebugConsole->Output("Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n",
                                   shownName, slotName.c_str());
            continue;
        }
        if (!skeleton->skin) {
            g_DebugConsole->Output(
                "Skeleton instance has no skin set so cannot set attachment \"%s\" on slot \"%s\"\n", shownName,
                slotName.c_str());
            continue;
        }
        skeleton::Slot* slot = skeleton->FindSlot(slotName);
        if (!slot) continue;
        if (!from.attachment) {
            slot->attachment = nullptr;
            continue;
        }
        const int32_t custom = FindCustom(from.attachment->name);
        // The pointer comes from this instance's own list, since the source's attachment lives
        // only as long as the source keeps it.
        if (custom >= 0) slot->attachment = customAttachments_[size_t(custom)].attachment.get();
    }
}
