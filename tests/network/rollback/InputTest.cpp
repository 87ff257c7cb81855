/*
 * Covers the way from an input definition to packed input bytes and back to a struct of named
 * values. A test fills a struct with labels and codes, passes it to RollbackInput_Define and sizes
 * the buffers with RollbackInput_Resize. PlayFrame then samples the devices, copies the bytes in
 * as player 0's and distributes them, after which RollbackInput_GetInputStruct gives the values by
 * label. The definition and the device state are globals, so the fixture clears them before each
 * test.
 */
#include "network/rollback/RollbackInput.h"

#include "functions/BuiltinResults.h"
#include "input/InputState.h"
#include "runtime/ReportCapture.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each test starts with no definition, no players and no device held.
class RollbackInputs : public ::testing::Test {
protected:
    void SetUp() override {
        g_RollbackInput = RollbackInputState{};
        std::memset(&IO_State.keyboard.held, 0, sizeof IO_State.keyboard.held);
        std::memset(&IO_State.mouse, 0, sizeof IO_State.mouse);
        Struct_Create(definition.get());
    }
    void TearDown() override {
        g_RollbackInput = RollbackInputState{};
        std::memset(&IO_State.keyboard.held, 0, sizeof IO_State.keyboard.held);
    }

    void AddKey(const char* label, int32_t code) { definition->object->AddReal(label, code, 0); }
    void AddKeys(const char* label, const std::vector<int32_t>& codes) {
        ScopedValue array;
        // The array is created at its full length first; the loop then walks the returned pointer
        // over its elements.
        RValue* items = Result_NewArray(*array.get(), int32_t(codes.size()));
        for (int32_t code : codes) Value_SetReal(items++, code);
        definition->object->AddValue(label, array.get(), 0);
    }

    std::vector<std::string> Labels() const {
        std::vector<std::string> labels;
        for (const InputDefinitionEntry& entry : g_RollbackInput.definition) labels.push_back(entry.label);
        return labels;
    }

    // One frame of a game of the given players in which player 0 holds the keys.
    void PlayFrame(const std::vector<int32_t>& held) {
        // The list is the complete set of held keys: clearing first is what releases a key that
        // was down in the previous frame.
        std::memset(&IO_State.keyboard.held, 0, sizeof IO_State.keyboard.held);
        for (int32_t key : held) IO_State.keyboard.held[key] = 1;
        const ByteBuffer& local = RollbackInput_SampleLocal();
        ByteBuffer& synced = RollbackInput_SyncedInputs();
        // Player 0's inputs lie at the start of the synced buffer, so no offset is needed.
        // RollbackInput_Define and RollbackInput_Resize must have run before, as they settle how
        // many bytes there are.
        std::memcpy(synced.data(), local.data(), size_t(local.size()));
        RollbackInput_Distribute();
    }

    double Member(const ScopedValue& input, const char* name) {
        RValue* member = input->object->FindMemberByName(name);
        // The odd number marks a missing member, so that a lost label fails a comparison instead
        // of passing as 0.
        return member ? Value_ToReal(member) : -12345;
    }

    ReportCapture reports;
    ScopedValue definition;
};

TEST_F(RollbackInputs, TheDefaultDefinitionSortsByKeyCodeAndWSetsBitNine) {
    RollbackInput_DefaultDefinition();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"space", "left", "up", "right", "down", "a", "c", "d", "s", "w", "x",
                                                  "z"}));
    // Twelve labels of one bit each need 12 bits, which round up to 2 bytes.
    EXPECT_EQ(RollbackInput_InputSize(), 2);
    RollbackInput_Resize(1);
    IO_State.keyboard.held[87] = 1;
    const ByteBuffer& local = RollbackInput_SampleLocal();
    ASSERT_EQ(local.size(), 2);
    EXPECT_EQ(local.data()[0], 0x00);
    // Counted from 0, w is entry 9, so its bit is bit 9 - 8 = 1 of the second byte, which gives
    // 0x02.
    EXPECT_EQ(local.data()[1], 0x02);
}

TEST_F(RollbackInputs, ALabelOfTwoKeysIsSetByEitherAndPressedOnTheFrameItGoesDown) {
    AddKeys("jump", {32, 38});
    RollbackInput_Define(definition->object);
    // The one label becomes two entries, one for each key, and their two bits still fit in a
    // single byte.
    ASSERT_EQ(g_RollbackInput.definition.size(), 2u);
    EXPECT_EQ(RollbackInput_InputSize(), 1);
    RollbackInput_Resize(2);
    struct Frame {
        std::vector<int32_t> held;
        double jump, pressed, released;
    };
    // Each key keeps its own bit, so a second key going down or one of two going up shows too.
    const Frame frames[] = {
        {{}, 0, 0, 0}, {{38}, 1, 1, 0}, {{38}, 1, 0, 0}, {{38, 32}, 1, 1, 0}, {{32}, 1, 0, 1}, {{}, 0, 0, 1},
    };
    // The rows are one continuous sequence, since pressed and released compare a frame with the
    // one before. In row 3 key 32 joins key 38, so jump stays 1 and pressed is 1 again; in row 4
    // key 38 goes up, so released is 1 while key 32 keeps jump at 1.
    for (size_t i = 0; i < std::size(frames); ++i) {
        PlayFrame(frames[i].held);
        ScopedValue input;
        RollbackInput_GetInputStruct(input.get(), 0, false);
        EXPECT_EQ(Member(input, "jump"), frames[i].jump) << "frame " << i;
        EXPECT_EQ(Member(input, "jump_pressed"), frames[i].pressed) << "frame " << i;
        EXPECT_EQ(Member(input, "jump_released"), frames[i].released) << "frame " << i;
    }
    EXPECT_TRUE(reports.Lines().empty());
}

TEST_F(RollbackInputs, APadAxisWithoutAPadReadsMinusOneAndAKeyUnderTwoLabelsDrivesBoth) {
    AddKey("steer", 32785);
    AddKey("fire", 90);
    AddKey("shoot", 90);
    RollbackInput_Define(definition->object);
    // The repeated constant is reported, yet both labels stay in the definition and each takes its
    // own bit, as the size below shows.
    EXPECT_EQ(reports.Lines(),
              std::vector<std::string>{"ERROR!!! :: Input definition contains constant 90 twice which is not allowed.\n"});
    EXPECT_EQ(RollbackInput_InputSize(), 2);  // 9 + 1 + 1 bits
    RollbackInput_Resize(1);
    PlayFrame({90});
    ScopedValue input;
    RollbackInput_GetInputStruct(input.get(), 0, false);
    EXPECT_EQ(Member(input, "steer"), -1);
    EXPECT_EQ(Member(input, "fire"), 1);
    EXPECT_EQ(Member(input, "shoot"), 1);
}

TEST_F(RollbackInputs, ABadPlayerOrAnEmptyDefinitionIsReportedAndChangesNothing) {
    AddKey("jump", 32);
    RollbackInput_Define(definition->object);
    RollbackInput_Resize(2);
    {
        ScopedValue input;
        // After a resize to two players the valid ids are 0 and 1, so 2 is the first one out of
        // range.
        RollbackInput_GetInputStruct(input.get(), 2, false);
        ASSERT_EQ(Value_Kind(input.get()), VALUE_OBJECT);
        // The result is still a struct, only without members; its member table may be null, which
        // counts as 0 here.
        EXPECT_EQ(input->object->members ? input->object->members->count : 0, 0);
        RollbackInput_GetInputStruct(input.get(), -1, false);
    }
    {
        ScopedValue empty;
        Struct_Create(empty.get());
        RollbackInput_Define(empty->object);
    }
    // The refused empty definition leaves the earlier one in force.
    EXPECT_EQ(Labels(), std::vector<std::string>{"jump"});
    EXPECT_EQ(reports.Lines(), (std::vector<std::string>{"ERROR!!! :: Input player_id 2 is out of range.\n",
                                                         "ERROR!!! :: Input player_id -1 is out of range.\n",
                                                         "ERROR!!! :: Empty input definition.\n"}));
}

TEST_F(RollbackInputs, InputSizesFollowTheFieldWidths) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int32_t>> keys;
        int32_t size;
    };
    // Sizes are the summed bits rounded up to whole bytes: nine single bits take 2 bytes, and a
    // 14-bit window coordinate together with the trigger passes 16 bits and takes 3.
    const Case cases[] = {
        {"nine one-bit labels", {{"k1", 65}, {"k2", 66}, {"k3", 67}, {"k4", 68}, {"k5", 69}, {"k6", 70}, {"k7", 71},
                                 {"k8", 72}, {"k9", 73}}, 2},
        {"a room coordinate", {{"aim", 40960}}, 4},
        {"a window coordinate and a trigger", {{"wx", 40962}, {"fire", 32775}}, 3},
    };
    for (const Case& c : cases) {
        ScopedValue keys;
        Struct_Create(keys.get());
        for (const auto& [label, code] : c.keys) keys->object->AddReal(label.c_str(), code, 0);
        // Each definition replaces the last one; if they added up, the second case would come out
        // larger than 4.
        RollbackInput_Define(keys->object);
        EXPECT_EQ(RollbackInput_InputSize(), c.size) << c.name;
    }
}

TEST_F(RollbackInputs, WindowCoordinatesKeepTheirLowFourteenBits) {
    AddKey("wx", 40962);
    AddKey("wy", 40963);
    RollbackInput_Define(definition->object);
    RollbackInput_Resize(1);
    struct Case {
        int32_t x, y;
        double readX, readY;
    };
    // Masking with 0x3FFF keeps the value modulo 16384: 16389 becomes 5, -1 has all its bits set
    // and becomes 16383, -16384 becomes 0, and 40000 becomes 40000 - 2 * 16384 = 7232.
    const Case cases[] = {{100, 16383, 100, 16383}, {16384 + 5, -1, 5, 16383}, {-16384, 40000, 0, 40000 & 0x3FFF}};
    for (const Case& c : cases) {
        // The mouse has to be set before PlayFrame, which samples it and clears only the keys.
        IO_State.mouse.x[0] = c.x;
        IO_State.mouse.y[0] = c.y;
        PlayFrame({});
        ScopedValue input;
        RollbackInput_GetInputStruct(input.get(), 0, false);
        EXPECT_EQ(Member(input, "wx"), c.readX) << c.x;
        EXPECT_EQ(Member(input, "wy"), c.readY) << c.y;
    }
}

}  // namespace
