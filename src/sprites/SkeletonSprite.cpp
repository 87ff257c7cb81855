/*
 * Builds a skeleton sprite's atlas, JSON reader and skeleton data, either from scrambled texts in
 * the data file or from an .atlas and .json pair, and then answers queries about names, slots and
 * page textures. The atlas gets each page's texture through Skeleton_PageTextureHooks. The create
 * hook takes no arguments beyond the page, so the loaders talk to it through the shared
 * Skeleton_PageTable: it must be filled, or its count set to 0, before the atlas is created. The
 * texts are parsed after that, the atlas always ahead of the JSON, whose reader is made with it.
 */
#include "sprites/SkeletonSprite.h"

#include "data/files/LoadSave.h"
#include "data/structures/CDSList.h"
#include "data/structures/DSMapServices.h"
#include "graphics/images/ImageDecodeJobs.h"
#include "graphics/images/ImageLimits.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"
#include "sprites/SkeletonLoadAsync.h"
#include "sprites/SkeletonScramble.h"
#include "sprites/Sprite.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>

SkeletonPageTable Skeleton_PageTable;

namespace {

// Set while a skeleton sprite disposes its atlas: only then do pages free their textures, so that
// the one-page atlases of custom attachments leave their borrowed textures alone.
bool s_freePageTextures = false;

constexpr int32_t kTextureFormatRGBA = 0;

// A file read whole: from the save area when it is there, else from the game folder; null with
// neither.
char* ReadGameFile(const std::string& name, int* size) {
    if (LoadSave_SaveFileExists(name.c_str())) return LoadSave_ReadSaveFile(name.c_str(), size);
    if (LoadSave_BundleFileExists(name.c_str())) return LoadSave_ReadBundleFile(name.c_str(), size);
    return nullptr;
}

// "RAW ", a width and a height word, then the pixels; null when the words do not fit the bytes.
uint8_t* DecodeRaw(const uint8_t* bytes, int32_t size, int32_t* width, int32_t* height) {
    // The two size words end at byte 12, so a shorter file cannot be asked for its size.
    if (size < 12) return nullptr;
    int32_t w, h;
    std::memcpy(&w, bytes + 4, 4);
    std::memcpy(&h, bytes + 8, 4);
    // Both products are taken in 64 bits, since 65536 by 65536 would wrap to 0 in 32 bits and
    // pass. A 2 by 3 image needs 24 bytes of pixels, so its file must have at least 36.
    if (w <= 0 || h <= 0 || uint64_t(w) * uint64_t(h) > IMAGE_MAX_PIXELS ||
        uint64_t(w) * uint64_t(h) * 4 > uint64_t(size - 12))
        return nullptr;
    // The pixels pass to the caller, which releases them with MemoryManager_Free.
    uint8_t* pixels = Image_AllocPixels(w, h);
    std::memcpy(pixels, bytes + 12, size_t(w) * size_t(h) * 4);
    *width = w;
    *height = h;
    return pixels;
}

// A page image read from its file and decoded, as a texture of the decoded size.
void CreateTextureFromFile(skeleton::AtlasPage* page) {
    int size = 0;
    char* file = ReadGameFile(page->imagePath, &size);
    if (!file) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file);
    int32_t width = 0, height = 0;
    // The size is tested before the tag so that a file under four bytes is not read past its end;
    // whatever lacks the tag goes to the general image decoder.
    uint8_t* pixels = size >= 4 && std::memcmp(bytes, "RAW ", 4) == 0 ? DecodeRaw(bytes, size, &width, &height)
                                                                       : Image_DecodeNow(bytes, size, &width, &height, false);
    if (pixels) {
        const int32_t texture = GR_Texture_Create_From_Pixels(width, height, pixels, width * height * 4, kTextureFormatRGBA);
        page->width = width;
        page->height = height;
        // With no page entry, Texture() answers with this texture, and borrowed being false lets
        // the dispose hook free it.
        page->rendererObject = new SkeletonPageTexture{nullptr, texture, false};
    }
    MemoryManager_Free(pixels);
    MemoryManager_Free(file);
}

// Chooses where the page's texture comes from, in this order: an atlas with a rendererObject has
// its page recorded for a later request, a filled page table supplies an entry of the data file,
// and otherwise the image file is read at once.
void CreatePageTexture(skeleton::AtlasPage* page) {
    if (page->atlas->rendererObject) {
        Skeleton_RecordRequestPage(page);
        return;
    }
    SkeletonPageTable& table = Skeleton_PageTable;
    if (table.count > 0) {
        // Pages beyond the table's take its last page.
        const auto i = size_t(table.next);
        // The -1 says that the record has no texture of its own, so disposal deletes the record
        // and leaves the texture page alone.
        page->rendererObject = new SkeletonPageTexture{table.entry[i], -1, false};
        page->width = table.width[i];
        page->height = table.height[i];
        // The index stops at the last entry: with a count of 2, three atlas pages take entries 0,
        // 1 and 1.
        if (table.next < table.count - 1) ++table.next;
        return;
    }
    CreateTextureFromFile(page);
}

void DisposePageTexture(skeleton::AtlasPage* page) {
    if (!s_freePageTextures || !page->rendererObject) return;
    auto* record = static_cast<SkeletonPageTexture*>(page->rendererObject);
    // Records made from a page entry carry -1 and borrowed textures belong to another holder, so
    // in both cases only the record goes.
    if (record->texture != -1 && !record->borrowed) GR_Texture_Free(record->texture);
    delete record;
    // Cleared so that disposing the same page again stops at the first test instead of deleting
    // the record twice.
    page->rendererObject = nullptr;
}

void AddString(CDS_List* list, const std::string& text) {
    RValue value;
    Value_InitString(&value, text.c_str());
    list->Add(&value);
    Value_Free(&value);
}

// The callback fetches the name because animations and skins are held through pointers while bones
// and slots are held as values; one loop then serves all four.
template <typename Items, typename NameOf>
void ListNames(CDS_List* list, const Items& items, NameOf nameOf) {
    for (const auto& item : items) AddString(list, nameOf(item));
}

}  // namespace

const skeleton::AtlasTextureHooks Skeleton_PageTextureHooks = {CreatePageTexture, DisposePageTexture};

// The counter is atomic, so sprites made on different threads still get different numbers. The
// first is 1, and 0 is not handed out.
uint64_t CSkeletonSprite::NextSerial() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

// The entry is read anew at each call, so a page number changed in it later is picked up.
int32_t SkeletonPageTexture::Texture() const {
    return pageEntry ? TexturePageEntry_Read(pageEntry).texturePage : texture;
}

// The order is set by hand. Left to themselves, members are destroyed in reverse order of
// declaration, which would take the atlas away before the data and the reader made with it.
CSkeletonSprite::~CSkeletonSprite() {
    data.reset();
    json.reset();
    clipper.reset();
    // Without the flag the dispose hook returns at once, and this atlas's textures and page
    // records would stay behind.
    s_freePageTextures = true;
    atlas.reset();
    s_freePageTextures = false;
}

// A refused atlas ends the build with atlas null, and refused JSON leaves data null. Callers learn
// of either through IsLoaded, which wants all three objects.
void CSkeletonSprite::BuildFromTexts(const char* atlasText, size_t atlasLength, const char* jsonText,
                                     size_t jsonLength, const std::string& folder, void* rendererObject) {
    atlas = skeleton::Atlas::Create(atlasText, atlasLength, folder, rendererObject, &Skeleton_PageTextureHooks);
    if (!atlas) return;
    json = std::make_unique<skeleton::SkeletonJson>(atlas.get());
    data = json->ReadSkeletonData(jsonText, jsonLength);
}

void CSkeletonSprite::LoadScrambled(const uint8_t* texts, int32_t jsonLength, int32_t atlasLength) {
    // The data file stays as it was: the texts are unscrambled in a copy.
    std::vector<uint8_t> copy(texts, texts + size_t(jsonLength) + size_t(atlasLength));
    // Each text is unscrambled separately from its own first byte. With 100 bytes of JSON and 40
    // of atlas, the second call starts at byte 100 and covers 40. The file holds the JSON first,
    // whereas BuildFromTexts takes the atlas first.
    Skeleton_Unscramble(copy.data(), size_t(jsonLength));
    Skeleton_Unscramble(copy.data() + jsonLength, size_t(atlasLength));
    const auto* text = reinterpret_cast<const char*>(copy.data());
    BuildFromTexts(text + jsonLength, size_t(atlasLength), text, size_t(jsonLength), "", nullptr);
}

void CSkeletonSprite::LoadFromData(const uint8_t* texts, int32_t jsonLength, int32_t atlasLength, int32_t,
                                   int32_t pageWidth, int32_t pageHeight) {
    SkeletonPageTable& table = Skeleton_PageTable;
    table.count = 1;
    table.next = 0;
    // Grown to one element if empty and otherwise left as long as it is; the other two arrays
    // follow its size, so that one index is valid in all three.
    table.width.resize(std::max<size_t>(table.width.size(), 1));
    table.height.resize(table.width.size());
    table.entry.resize(table.width.size());
    table.width[0] = pageWidth;
    table.height[0] = pageHeight;
    // These versions name no page entry: their pages have no texture to draw from.
    table.entry[0] = nullptr;
    g_ReleaseConsole->Output("Skeleton data of an old version: its atlas pages have no texture\n");
    LoadScrambled(texts, jsonLength, atlasLength);
}

void CSkeletonSprite::LoadFromDataPages(const uint8_t* texts, int32_t jsonLength, int32_t atlasLength, int32_t pages,
                                        const CSprite* sprite) {
    SkeletonPageTable& table = Skeleton_PageTable;
    table.count = pages;
    table.next = 0;
    // A negative count is treated as no records. The create hook tests for a count above 0, so
    // with none it turns to image files.
    const auto count = size_t(std::max(pages, 0));
    if (table.width.size() < count) {
        table.width.resize(count);
        table.height.resize(count);
        table.entry.resize(count);
    }
    // The page records follow both texts, 12 bytes each: record 2 starts at byte 24, with its
    // width there and its height at 28. The third word is not used. They are copied out with
    // memcpy because text lengths can put them at any alignment.
    const uint8_t* records = texts + size_t(jsonLength) + size_t(atlasLength);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(&table.width[i], records + i * 12, 4);
        std::memcpy(&table.height[i], records + i * 12 + 4, 4);
        // A page for which the sprite has no entry gets null, and its Texture() then gives -1.
        table.entry[i] = i < sprite->pageEntries.size() ? sprite->pageEntries[i] : nullptr;
    }
    LoadScrambled(texts, jsonLength, atlasLength);
}

void Skeleton_SplitPath(const char* path, std::string* folder, std::string* base) {
    const std::string text = path ? path : "";
    const size_t separator = text.find_last_of("/\\");
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    *folder = text.substr(0, nameStart);
    const size_t dot = text.rfind('.');
    // A dot counts as the start of an extension only within the file name. In "a/b.c/hero" the
    // last dot is at 3 and the name starts at 6, so the base is "hero" and the folder "a/b.c/".
    const size_t nameEnd = dot != std::string::npos && dot >= nameStart ? dot : text.size();
    *base = text.substr(nameStart, nameEnd - nameStart);
}

bool CSkeletonSprite::LoadFromFiles(const char* path, int32_t request) {
    data.reset();
    json.reset();
    atlas.reset();
    // A count left over from a data-file load would make the create hook hand out that skeleton's
    // entries instead of reading image files.
    Skeleton_PageTable.count = 0;
    std::string folder, base;
    Skeleton_SplitPath(path, &folder, &base);
    // For an immediate load the result is true whatever became of the files; whether a skeleton
    // was built is told by IsLoaded.
    if (request == -1) {
        LoadFilesNow(folder, base);
        return true;
    }
    return LoadFilesAsync(folder, base, request);
}

void CSkeletonSprite::LoadFilesNow(const std::string& folder, const std::string& base) {
    int atlasSize = 0, jsonSize = 0;
    char* atlasText = ReadGameFile(folder + base + ".atlas", &atlasSize);
    char* jsonText = ReadGameFile(folder + base + ".json", &jsonSize);
    // Nothing is built unless both files were read, so a missing one leaves the sprite without
    // atlas and data.
    if (atlasText && jsonText) {
        atlas = skeleton::Atlas::Create(atlasText, size_t(atlasSize), folder, nullptr, &Skeleton_PageTextureHooks);
        if (atlas) {
            if (!atlas->Regions().empty()) {
                const skeleton::AtlasRegion& region = *atlas->Regions().front();
                g_DebugConsole->Output("First region name: %s, x: %d, y: %d\n", region.name.c_str(), region.x, region.y);
            }
            if (!atlas->Pages().empty()) {
                const skeleton::AtlasPage& page = *atlas->Pages().front();
                g_DebugConsole->Output("First page name: %s, size: %d, %d\n", page.name.c_str(), page.width, page.height);
            }
            json = std::make_unique<skeleton::SkeletonJson>(atlas.get());
            data = json->ReadSkeletonData(jsonText, size_t(jsonSize), folder + base + ".json");
            if (!data)
                g_DebugConsole->Output("Error: %s\n", json->Error().c_str());
            else if (data->defaultSkin)
                g_DebugConsole->Output("Default skin name: %s\n", data->defaultSkin->Name().c_str());
        }
    }
    MemoryManager_Free(atlasText);
    MemoryManager_Free(jsonText);
}

int32_t CSkeletonSprite::GetAtlasPageCount() const { return atlas ? int32_t(atlas->Pages().size()) : 0; }

// A page number out of range falls back to the first page: with two pages, -1, 2 and 7 all give
// the texture of page 0. The result is -1 without an atlas, without pages, or when the page has no
// record yet.
int32_t CSkeletonSprite::GetAtlasPageTexture(int32_t page) const {
    if (!atlas || atlas->Pages().empty()) return -1;
    const auto& pages = atlas->Pages();
    const size_t i = page <= 0 || size_t(page) >= pages.size() ? 0 : size_t(page);
    const auto* record = static_cast<const SkeletonPageTexture*>(pages[i]->rendererObject);
    return record ? record->Texture() : -1;
}

// Like the three lists after it, this appends to what the list already holds, and adds nothing
// while no data is loaded.
void CSkeletonSprite::ListAnimations(CDS_List* list) const {
    if (data) ListNames(list, data->animations, [](const auto& a) { return a->name; });
}

void CSkeletonSprite::ListSkins(CDS_List* list) const {
    if (data) ListNames(list, data->skins, [](const auto& s) { return s->Name(); });
}

void CSkeletonSprite::ListBones(CDS_List* list) const {
    if (data) ListNames(list, data->bones, [](const auto& b) { return b.name; });
}

void CSkeletonSprite::ListSlots(CDS_List* list) const {
    if (data) ListNames(list, data->slots, [](const auto& s) { return s.name; });
}

void Skeleton_AddSlotMap(CDS_List* list, const std::string& slot, const std::string& bone,
                         const std::string& attachment) {
    const std::string shown = attachment.empty() ? "(none)" : attachment;
    const int32_t map = DS_CreateMapFromPairs(3, "name", 0.0, slot.c_str(), "bone", 0.0, bone.c_str(), "attachment",
                                              0.0, shown.c_str());
    // The list receives the new map's id as a real number.
    RValue value;
    Value_InitReal(&value, map);
    list->Add(&value);
}

// The attachment shown is the one named in the shared slot data, not what an instance currently
// displays. Each slot's bone must be a valid index into the bones.
void CSkeletonSprite::ListSlotData(CDS_List* list) const {
    if (!data) return;
    for (const skeleton::SlotData& slot : data->slots)
        Skeleton_AddSlotMap(list, slot.name, data->bones[size_t(slot.bone)].name, slot.attachmentName);
}

std::vector<std::string> CSkeletonSprite::GetSlotAttachmentNames(const std::string& slotName) const {
    const skeleton::SlotData* slot = data ? data->FindSlot(slotName) : nullptr;
    if (!slot) return {};
    // The set both drops repeats and sorts: skins holding "sword", "axe" and again "axe" for the
    // slot give "axe", "sword".
    std::set<std::string> names;
    for (const auto& skin : data->skins) {
        for (const skeleton::Skin::Entry& entry : skin->Entries())
            if (entry.slot == slot->index) names.insert(entry.name);
    }
    return {names.begin(), names.end()};
}
