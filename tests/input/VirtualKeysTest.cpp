/*
 * Checks the on-screen keys that turn touches into key and button states, along with their
 * drawing, their place in a game save and their removal at room end. Tests put keys in the slot
 * table and contacts in g_TouchContacts.live, then run frames: TouchContacts_BeginFrame copies the
 * contacts, and IO_Update matches the copy against the keys. The save tests send the table through
 * a buffer, where reading and installing are separate steps. Keys and contacts are global, so the
 * fixture clears both around each test.
 */
#include "core/GameWorld.h"
#include "core/rooms/RoomTransitions.h"
#include "data/buffers/BufferDataType.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/buffers/SaveStream.h"
#include "graphics/device/Display.h"
#include "graphics/surfaces/GuiTransform.h"
#include "input/InputState.h"
#include "input/InputUpdate.h"
#include "input/TouchContacts.h"
#include "input/VirtualKeys.h"
#include "support/BatchCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr int32_t kA = 'A', kB = 'B';

// Keys are placed in GUI units, which the default transform makes window pixels; contacts are set
// in the table the frame loop copies, and each frame is the copy and the input update.
class VirtualKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedGui_ = g_GuiSettings;
        // Default settings make one GUI unit one window pixel, which the hit positions below rely
        // on. TearDown restores the saved settings.
        g_GuiSettings = GuiSettings();
        std::memset(&g_TouchContacts, 0, sizeof g_TouchContacts);
        std::memset(IO_State.pending.contact, 0, sizeof IO_State.pending.contact);
        std::memset(IO_State.pending.contactAtPoll, 0, sizeof IO_State.pending.contactAtPoll);
        VirtualKey_ClearAll();
        IO_Init();
        IO_Update();
    }
    void TearDown() override {
        VirtualKey_ClearAll();
        // Keys and contacts both have to be gone before the update below, or it would find a hit
        // again.
        std::memset(&g_TouchContacts, 0, sizeof g_TouchContacts);
        IO_Update();  // the keys let go, so the next test starts without a held hit
        IO_Shutdown();
        g_GuiSettings = savedGui_;
    }

    GuiSettings savedGui_;

    // Fills a slot as in use but not shown. The right and bottom edges are stored beside the size:
    // x = 10 with width 20 gives a right edge of 30. A key code of 0 makes the slot press its
    // button instead.
    static void Add(int32_t slot, int32_t x, int32_t y, int32_t width, int32_t height, int32_t key, int32_t button = 0) {
        *VirtualKey_Get(slot) = VirtualKey{VIRTUAL_KEY_IN_USE, int16_t(slot), x, y, x + width, y + height,
                                           width, height, {0, 0}, key, button};
    }
    // Writes straight into the live table, without SDL or a window. The contact counts from the
    // next TouchContacts_BeginFrame on.
    static void Touch(int32_t slot, int32_t x, int32_t y) {
        g_TouchContacts.live[slot] = TouchContact{int32_t(TOUCH_CONTACT_DOWN), x, y, 0, slot};
    }
    // Clears the state alone; the position stays in the slot.
    static void Lift(int32_t slot) { g_TouchContacts.live[slot].state = 0; }
    // The copy has to come first, because the update reads the contacts from it. In the other
    // order a new touch would count one frame later.
    static void Frame() {
        TouchContacts_BeginFrame();
        IO_Update();
    }
    // "pressed held released" of a key, as three digits.
    static std::string KeyState(int32_t key) {
        // The three digits exclude each other for a virtual key: its first frame reads "100", not
        // "110".
        return std::to_string(IO_KeyPressed(key)) + std::to_string(IO_KeyDown(key)) + std::to_string(IO_KeyReleased(key));
    }
};

TEST_F(VirtualKeysTest, ATouchHeldThreeFramesIsPressedHeldHeldThenReleased) {
    Add(0, 10, 10, 20, 20, kA);
    // The key covers 10 up to but not including 30, so y = 29 is the last row inside it. Contact
    // slot 3 shows that a finger other than the first can press a key.
    Touch(3, 15, 29);
    const char* expected[] = {"100", "010", "010"};
    for (const char* state : expected) {
        Frame();
        EXPECT_EQ(KeyState(kA), state);
    }
    Lift(3);
    Frame();
    EXPECT_EQ(KeyState(kA), "001");
    Frame();
    EXPECT_EQ(KeyState(kA), "000") << "a virtual key's effect lasts one frame";
}

TEST_F(VirtualKeysTest, WhichKeysATouchHits) {
    struct Case {
        const char* name;
        std::function<void()> place;
        int32_t touchX, touchY;
        std::string a, b;  // the state of keys A and B in the touch's first frame
    };
    // For the edge case the touch is at (10, 10). Key A ends at 10 and misses it, while key B ends
    // at 11 and is hit.
    const Case cases[] = {
        {"two overlapping keys are both pressed", [] { Add(0, 0, 0, 50, 50, kA); Add(1, 25, 25, 50, 50, kB); },
         30, 30, "100", "100"},
        {"slots past 31 never react", [] { Add(32, 0, 0, 50, 50, kA); Add(127, 0, 0, 50, 50, kB); },
         10, 10, "000", "000"},
        {"the right and bottom edges lie outside", [] { Add(0, 0, 0, 10, 10, kA); Add(1, 0, 0, 11, 11, kB); },
         10, 10, "000", "100"},
        {"a free slot does not react", [] { Add(0, 0, 0, 50, 50, kA); VirtualKey_Free(0); }, 10, 10, "000", "000"},
    };
    for (const Case& c : cases) {
        // Each layout starts from an empty table, so keys of the case before cannot react.
        VirtualKey_ClearAll();
        c.place();
        Touch(0, c.touchX, c.touchY);
        Frame();
        EXPECT_EQ(KeyState(kA), c.a) << c.name;
        EXPECT_EQ(KeyState(kB), c.b) << c.name;
        Lift(0);
        // Lets the keys go. Without this frame the next touch could count as still held, and the
        // expected "100" would not appear.
        Frame();
    }
}

TEST_F(VirtualKeysTest, AKeyWithoutKeyCodePressesItsButtonOfDeviceZero) {
    Add(0, 0, 0, 40, 40, 0, 2);
    Touch(5, 20, 20);
    Frame();
    // The button belongs to device 0 although the finger sits in contact slot 5; the slot of the
    // contact does not choose the device.
    EXPECT_EQ(IO_ButtonPressed(2, 0), 1);
    EXPECT_EQ(IO_ButtonDown(2, 0), 0) << "the first frame reads pressed, not held";
    Frame();
    EXPECT_EQ(IO_ButtonDown(2, 0), 1);
    Lift(5);
    Frame();
    EXPECT_EQ(IO_ButtonReleased(2, 0), 1);
    EXPECT_EQ(IO_ButtonDown(1, 0) + IO_ButtonDown(2, 1), 0);
}

TEST_F(VirtualKeysTest, AContactArrivingDuringAFrameCountsFromTheNextOne) {
    Add(0, 0, 0, 40, 40, kA);
    // The copy is made before the touch arrives, so this update still sees an empty table. The
    // full frame further down picks the touch up.
    TouchContacts_BeginFrame();
    Touch(1, 5, 5);  // slot 0 would follow the mouse at the poll
    IO_Update();
    EXPECT_EQ(KeyState(kA), "000");
    Frame();
    EXPECT_EQ(KeyState(kA), "100");
}

TEST_F(VirtualKeysTest, AShownKeyAddsSixWhiteVerticesOverTheFrame) {
    // The display size is global and not covered by the fixture, so the test puts it back at its
    // end.
    const int32_t savedWidth = g_Display.clientWidth, savedHeight = g_Display.clientHeight;
    g_Display.clientWidth = 320;
    g_Display.clientHeight = 240;
    Add(0, 10, 20, 30, 40, kA);
    Add(1, 50, 50, 10, 10, kB);
    // Key 1 is in use but not shown, so it must add no vertices: the six expected belong to key 0.
    VirtualKey_Get(0)->flags |= VIRTUAL_KEY_SHOWN;
    {
        BatchCapture capture;
        VirtualKey_Draw();
        const std::vector<CapturedBatch>& batches = capture.Take();
        ASSERT_EQ(batches.size(), 1u);
        const CapturedBatch& batch = batches[0];
        EXPECT_EQ(batch.kind, PRIMITIVE_TRIANGLE_LIST);
        EXPECT_EQ(batch.format, VERTEX_FORMAT_TEXTURED);
        ASSERT_EQ(batch.count, 6);
        // Key 0 spans x 10 to 10 + 30 = 40 and y 20 to 20 + 40 = 60. Its two triangles share the
        // diagonal from (10, 20) to (40, 60), so those two corners appear twice.
        const float corners[6][2] = {{10, 20}, {40, 20}, {40, 60}, {40, 60}, {10, 60}, {10, 20}};
        for (int32_t i = 0; i < 6; ++i) {
            const VertexTextured v = batch.At<VertexTextured>(i);
            EXPECT_EQ(v.x, corners[i][0]) << i;
            EXPECT_EQ(v.y, corners[i][1]) << i;
            EXPECT_EQ(v.colour, 0xFFFFFFFFu) << i;
            EXPECT_EQ(v.z, 0.5f) << i;
        }
    }
    {
        // Both keys are still in use here; being in use alone does not get a key drawn.
        VirtualKey_Get(0)->flags &= ~VIRTUAL_KEY_SHOWN;
        BatchCapture capture;
        VirtualKey_Draw();
        EXPECT_TRUE(capture.Take().empty()) << "nothing is drawn while no key is shown";
    }
    g_Display.clientWidth = savedWidth;
    g_Display.clientHeight = savedHeight;
}

// The saved table behind its marker, as a game save holds it.
class VirtualKeySaveTest : public VirtualKeysTest {
protected:
    void SetUp() override {
        VirtualKeysTest::SetUp();
        // The table needs far more than 64 bytes, so saving it depends on the buffer growing.
        buffer_ = Buffer_Create(64, buffer_grow, 1);
    }
    void TearDown() override {
        Buffer_Free(buffer_);
        VirtualKeysTest::TearDown();
    }
    IBuffer* Buffer() const { return Buffer_Get(buffer_); }
    // Rewinds first, because writing leaves the position behind the data. The result goes to out
    // alone; the live table changes when IO_InstallVirtualKeys is called.
    bool Read(SavedVirtualKeys* out) {
        Buffer()->Seek(buffer_seek_start, 0);
        SaveReader reader(Buffer());
        return IO_ReadVirtualKeys(reader, out);
    }

private:
    int32_t buffer_ = -1;
};

TEST_F(VirtualKeySaveTest, TheTableRoundTripsBehindItsMarker) {
    Add(0, 1, 2, 3, 4, kA);
    Add(127, 5, 6, 7, 8, 0, 3);
    VirtualKey_Get(127)->flags |= VIRTUAL_KEY_SHOWN;
    IO_SaveVirtualKeys(Buffer());
    // Copied by value before VirtualKey_ClearAll wipes the slots that they are compared with
    // later.
    const VirtualKey first = *VirtualKey_Get(0), last = *VirtualKey_Get(127);
    VirtualKey_ClearAll();
    auto* saved = new SavedVirtualKeys;
    ASSERT_TRUE(Read(saved));
    IO_InstallVirtualKeys(*saved);
    delete saved;
    EXPECT_EQ(std::memcmp(VirtualKey_Get(0), &first, sizeof first), 0);
    EXPECT_EQ(std::memcmp(VirtualKey_Get(127), &last, sizeof last), 0);
    EXPECT_EQ(VirtualKey_Get(5)->flags, 0);
    // An empty slot still carries its own index after the install.
    EXPECT_EQ(VirtualKey_Get(5)->slot, 5);
}

TEST_F(VirtualKeySaveTest, ABadMarkerOrCountIsRefusedAndTheTableStays) {
    struct Case {
        const char* name;
        int32_t marker, count;
    };
    // The first two cases carry the accepted marker and fail by their count; the third has a full
    // count and fails by its marker.
    const Case cases[] = {
        {"a count past the table", 852, VIRTUAL_KEY_SLOTS + 1},
        {"a negative count", 852, -1},
        {"another marker", 853, VIRTUAL_KEY_SLOTS},
    };
    for (const Case& c : cases) {
        // Puts a known key in the live table, so that the checks below can tell whether the
        // refused read disturbed it.
        Add(3, 1, 1, 9, 9, kA);
        // Goes back to the start, so each case overwrites the bytes of the one before.
        Buffer()->Seek(buffer_seek_start, 0);
        SaveWrite::S32(Buffer(), c.marker);
        SaveWrite::S32(Buffer(), c.count);
        // Slots' worth of bytes, so that only the count itself can refuse the section.
        for (int32_t i = 0; i < (VIRTUAL_KEY_SLOTS + 1) * 11; ++i) SaveWrite::S32(Buffer(), 0x01010101);
        auto* saved = new SavedVirtualKeys;
        EXPECT_FALSE(Read(saved)) << c.name;
        delete saved;
        EXPECT_EQ(VirtualKey_Get(3)->flags, VIRTUAL_KEY_IN_USE) << c.name;
        EXPECT_EQ(VirtualKey_Get(3)->key, kA) << c.name;
    }
}

using world::ObjectOf;
using world::RoomOf;

class VirtualKeyRoomTest : public world::GameWorld {};

TEST_F(VirtualKeyRoomTest, RoomEndFreesEverySlot) {
    ASSERT_TRUE(Load({ObjectOf("o")}, {RoomOf({0})}));
    Start();
    // Takes the first slot, the last one that reacts to touches and the last of the table, so room
    // end has to clear beyond the reacting slots.
    for (int32_t slot : {0, 31, 127}) VirtualKey_Get(slot)->flags = VIRTUAL_KEY_IN_USE | VIRTUAL_KEY_SHOWN;
    Run_SwitchRoom(0);
    for (int32_t slot = 0; slot < VIRTUAL_KEY_SLOTS; ++slot) EXPECT_EQ(VirtualKey_Get(slot)->flags, 0) << slot;
    EXPECT_NE(VirtualKey_FindFree(), nullptr);
}

}  // namespace
