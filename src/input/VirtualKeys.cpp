/*
 * Lets touches on screen rectangles act as keyboard keys or mouse buttons. Each poll turns the
 * frame's copied contacts into a mask of hit slots, compares it with the mask of the poll before
 * and writes the resulting states into IO_State, so the copy must be made and the live input read
 * first. Drawing and saving work on the same slot table, and a loaded table is read into separate
 * storage before it replaces this one.
 */
#include "input/VirtualKeys.h"

#include "data/buffers/SaveStream.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "graphics/drawing/DebugDraw.h"
#include "graphics/surfaces/GuiTransform.h"
#include "input/InputState.h"
#include "input/TouchContacts.h"
#include "input/ViewPorts.h"
#include "runtime/values/Double.h"

namespace {

// The slot number is stored as well, so an empty slot already knows its index.
VirtualKey FreeSlot(int32_t index) { return VirtualKey{0, int16_t(index), 0, 0, 0, 0, 0, 0, {0, 0}, 0, 0}; }

struct VirtualKeyTable {
    VirtualKeyTable() {
        for (int32_t i = 0; i < VIRTUAL_KEY_SLOTS; ++i) slots[i] = FreeSlot(i);
    }
    VirtualKey slots[VIRTUAL_KEY_SLOTS];
};
VirtualKeyTable s_table;
// The slots the contacts hit in the last poll, bit i for slot i.
uint32_t s_previousHits = 0;

constexpr int32_t kHitSlots = 32;

// Several contacts can hit one key and one contact can hit overlapping keys; the bits are simply
// joined.
uint32_t HitMask() {
    uint32_t hits = 0;
    for (const TouchContact& contact : g_TouchContacts.atFrameStart) {
        if (!TouchContact_IsActive(contact)) continue;
        float fx, fy;
        // Contacts are in window pixels and key rectangles in GUI coordinates, so the point is
        // converted before the test.
        Display_TransformPoint(float(contact.x), float(contact.y), &fx, &fy);
        const int32_t gx = Double_TruncToInt32(fx), gy = Double_TruncToInt32(fy);
        for (int32_t i = 0; i < kHitSlots; ++i) {
            const VirtualKey& key = s_table.slots[i];
            // Right and bottom edges are outside: x1 10 and x2 42 cover 10 to 41, and keys that
            // share an edge are not both hit there.
            if ((key.flags & VIRTUAL_KEY_IN_USE) && key.x1 <= gx && gx < key.x2 && key.y1 <= gy && gy < key.y2)
                hits |= 1u << i;
        }
    }
    return hits;
}

// Sets the flag of the key's state: pressed on the first frame of a touch, held after, released
// on the frame it ends.
void Apply(uint8_t* held, uint8_t* pressed, uint8_t* released, bool down, bool changed) {
    // Flags are only set here, so states already present from real input remain.
    if (down) (changed ? *pressed : *held) = 1;
    else if (changed) *released = 1;
}

}  // namespace

void VirtualKey_ClearAll() {
    for (VirtualKey& slot : s_table.slots) slot.flags = 0;
}

void VirtualKey_Poll() {
    // With 0011 before and 0110 now, the changes are 0101: slot 0 reads released, slot 1 held and
    // slot 2 pressed.
    const uint32_t hits = HitMask(), changes = hits ^ s_previousHits;
    // Stored once per poll; a second poll on the same contacts would find no changes and report
    // the new touches as held.
    s_previousHits = hits;
    KeyboardState& k = IO_State.keyboard;
    MouseDeviceState& m = IO_State.mouse;
    for (int32_t i = 0; i < kHitSlots; ++i) {
        const VirtualKey& key = s_table.slots[i];
        if (!(key.flags & VIRTUAL_KEY_IN_USE)) continue;
        const bool down = hits & (1u << i), changed = changes & (1u << i);
        // The code comes from slot data, which a save may have supplied, so it is bounded before
        // it indexes the arrays. The same holds for the button.
        if (key.key > 0 && key.key < IO_KEY_COUNT) {
            Apply(&k.held[key.key], &k.pressed[key.key], &k.released[key.key], down, changed);
        } else if (key.key == 0 && key.button >= 1 && key.button <= IO_BUTTON_COUNT) {
            // Buttons count from 1 and the arrays from 0.
            const int32_t b = key.button - 1;
            Apply(&m.held[0][b], &m.pressed[0][b], &m.released[0][b], down, changed);
        }
    }
}

void VirtualKey_Draw() {
    bool any = false;
    for (const VirtualKey& slot : s_table.slots) any = any || (slot.flags & VIRTUAL_KEY_SHOWN);
    if (!any) return;
    int32_t rx1, ry1, rx2, ry2;
    IO_GetAppSurfaceRect(&rx1, &ry1, &rx2, &ry2);
    const float drawWidth = float(GR_Window_Get_Width()), drawHeight = float(GR_Window_Get_Height());
    // A negative GUI size stands for none set, and the window's drawing size takes its place.
    const float guiWidth = g_GuiSettings.width >= 0 ? float(g_GuiSettings.width) : drawWidth;
    const float guiHeight = g_GuiSettings.height >= 0 ? float(g_GuiSettings.height) : drawHeight;
    // A GUI of no size has nothing to place the keys by.
    if (!(guiWidth > 0 && guiHeight > 0)) return;
    // Maps the GUI onto the area between the bars: x 160 of 320, in a window 1000 wide with a bar
    // of 100, lands at 0.5 * 800 + 100 = 500.
    const auto windowX = [&](int32_t x) { return float(x) / guiWidth * (drawWidth - 2.0f * float(rx1)) + float(rx1); };
    const auto windowY = [&](int32_t y) { return float(y) / guiHeight * (drawHeight - 2.0f * float(ry1)) + float(ry1); };
    constexpr uint32_t kWhite = 0xFFFFFFFF;
    constexpr float kDepth = 0.5f;
    DebugDraw_Begin();
    for (const VirtualKey& slot : s_table.slots) {
        if (!(slot.flags & VIRTUAL_KEY_SHOWN)) continue;
        const float x1 = windowX(slot.x1), y1 = windowY(slot.y1), x2 = windowX(slot.x2), y2 = windowY(slot.y2);
        auto* v = reinterpret_cast<VertexTextured*>(
            GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, GR_White_Texture(), VERTEX_FORMAT_TEXTURED, 6));
        // Two triangles that share the diagonal from the top left to the bottom right corner.
        const float corners[6][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x2, y2}, {x1, y2}, {x1, y1}};
        for (int32_t i = 0; i < 6; ++i) v[i] = VertexTextured{0, 0, kWhite, corners[i][0], corners[i][1], kDepth};
    }
    DebugDraw_End();
}

VirtualKey* VirtualKey_Get(int32_t index) {
    return index >= 0 && index < VIRTUAL_KEY_SLOTS ? &s_table.slots[index] : nullptr;
}

VirtualKey* VirtualKey_FindFree() {
    // The whole flags word is tested, so a slot that is shown but not in use still counts as
    // taken.
    for (VirtualKey& slot : s_table.slots)
        if (slot.flags == 0) return &slot;
    return nullptr;
}

void VirtualKey_Free(int32_t index) {
    // The rectangle and key values remain in the slot; cleared flags alone make it free.
    if (VirtualKey* slot = VirtualKey_Get(index)) slot->flags = 0;
}

namespace {
constexpr int32_t kSaveMarker = 852;
// Two 16-bit fields and ten 32-bit words: 2 * 2 + 10 * 4 = 44.
constexpr int64_t kSlotBytes = 44;
}  // namespace

void IO_SaveVirtualKeys(IBuffer* buffer) {
    SaveWrite::S32(buffer, kSaveMarker);
    SaveWrite::S32(buffer, VIRTUAL_KEY_SLOTS);
    for (const VirtualKey& slot : s_table.slots) {
        SaveWrite::S16(buffer, slot.flags);
        SaveWrite::S16(buffer, slot.slot);
        // IO_ReadVirtualKeys takes the words in this same order, so a change here must be made
        // there too.
        for (int32_t word : {slot.x1, slot.y1, slot.x2, slot.y2, slot.width, slot.height, slot.reserved[0],
                             slot.reserved[1], slot.key, slot.button}) {
            SaveWrite::S32(buffer, word);
        }
    }
}

bool IO_ReadVirtualKeys(SaveReader& in, SavedVirtualKeys* out) {
    if (in.S32() != kSaveMarker || in.Failed()) return false;
    const int32_t count = in.Count(kSlotBytes);
    if (in.Failed() || count > VIRTUAL_KEY_SLOTS) return false;
    for (int32_t i = 0; i < VIRTUAL_KEY_SLOTS; ++i) out->slots[i] = FreeSlot(i);
    for (int32_t i = 0; i < count; ++i) {
        VirtualKey& slot = out->slots[i];
        slot.flags = in.S16();
        in.S16();  // the slot's index: each slot keeps its own
        for (int32_t* word : {&slot.x1, &slot.y1, &slot.x2, &slot.y2, &slot.width, &slot.height, &slot.reserved[0],
                              &slot.reserved[1], &slot.key, &slot.button}) {
            *word = in.S32();
        }
    }
    // When this is false, out may already hold some of the slots and must not be installed.
    return !in.Failed();
}

// Replaces every slot, so keys present before the load do not survive it.
void IO_InstallVirtualKeys(const SavedVirtualKeys& saved) {
    for (int32_t i = 0; i < VIRTUAL_KEY_SLOTS; ++i) s_table.slots[i] = saved.slots[i];
}
