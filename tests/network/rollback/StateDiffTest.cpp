/*
 * Compares two saved states of one room through RollbackStateDiff and checks the exact lines it
 * prints. State() turns the room as it stands into bytes, so a test takes one state, changes the
 * live instances, takes a second and passes both to Diff(), which returns the captured report.
 * Body() checks and strips the fixed frame around the findings, so the tests list only the
 * differences. A change counts only if it is made between the two State() calls.
 */
#include "network/rollback/RollbackStateDiff.h"
#include "runtime/code/VariableNames.h"

#include "network/rollback/StateTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using rollback_test::StateWorld;

// Whole saved states of the room: frame, room index, then the instance section.
class StateDiff : public StateWorld {
protected:
    std::vector<uint8_t> State(uint64_t frame = 7) {
        Save();
        // The head takes 12 bytes: the 8-byte frame at offset 0 and the 4-byte room index at
        // offset 8. The instance section is appended behind it.
        std::vector<uint8_t> bytes(12);
        const int32_t room = 0;
        std::memcpy(bytes.data(), &frame, 8);
        std::memcpy(bytes.data() + 8, &room, 4);
        const std::vector<uint8_t> section = Bytes();
        bytes.insert(bytes.end(), section.begin(), section.end());
        return bytes;
    }
    static std::vector<std::string> Diff(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
        // Has to exist before Compare() runs, as it gathers the lines printed during its lifetime.
        ReportCapture capture;
        RollbackStateDiff().Compare(first.data(), int32_t(first.size()), second.data(), int32_t(second.size()));
        return capture.Lines();
    }
    // The lines between the header, the byte position and the end line.
    static std::vector<std::string> Body(std::vector<std::string> lines) {
        EXPECT_GE(lines.size(), 3u);
        // EXPECT_GE records a failure but does not leave the function. Without this return, an
        // empty report would make front() invalid and a short one would make the range below run
        // backwards.
        if (lines.size() < 3) return lines;
        EXPECT_EQ(lines.front(), "============= Diff =============\n");
        EXPECT_EQ(lines.back(), "=========== End Diff ===========\n");
        // With exactly three lines both ends of the range meet and the body is empty, which is the
        // case of identical states.
        return std::vector<std::string>(lines.begin() + 2, lines.end() - 1);
    }
};

TEST_F(StateDiff, IdenticalStatesPrintOnlyTheFrameOfTheDiff) {
    const std::vector<uint8_t> state = State();
    const std::vector<std::string> lines = Diff(state, state);
    ASSERT_EQ(lines.size(), 3u);
    // The position equals the full length, meaning that no byte differed up to the end.
    EXPECT_EQ(lines[1], "Diff at byte position " + std::to_string(state.size()) + "\n");
    EXPECT_TRUE(Body(lines).empty());
}

TEST_F(StateDiff, OneDifferingFieldPrintsOneLineWithBothValues) {
    const std::vector<uint8_t> orig = State();
    Instances()[1]->x += 5;
    const std::vector<uint8_t> rollback = State();
    EXPECT_EQ(Body(Diff(orig, rollback)),
              std::vector<std::string>{"Instance 1 (obj_crate) diff in i_x: 30.000000 35.000000\n"});
}

TEST_F(StateDiff, ADifferentInstanceCountComparesNoFields) {
    const std::vector<uint8_t> orig = State(7);
    // A field that really differs: its absence from the output shows that fields are not compared
    // once the counts disagree.
    Instances()[0]->x += 1;
    CInstance* extra = Run_Room->AddInstance(1, 1, 1);
    // Only managed instances are saved, so the new one needs the flag to raise the count from 3 to
    // 4.
    extra->instanceFlags |= INSTANCE_FLAG_MANAGED;
    const std::vector<uint8_t> rollback = State(8);
    EXPECT_EQ(Body(Diff(orig, rollback)),
              (std::vector<std::string>{"Diff in current frame: base: 7 rollback: 8\n",
                                        "Diff in state len: base: " + std::to_string(orig.size()) +
                                            " rollback: " + std::to_string(rollback.size()) + "\n",
                                        "Diff in number of instances: 3 != 4\n"}));
}

TEST_F(StateDiff, MembersAreFollowedIntoStructsAndNotANumberAlwaysDiffers) {
    CInstance* player = Instances()[0];
    // A NaN is unequal even to itself, so level is reported although nothing changes it between
    // the two states.
    SetReal(player, "level", NAN);
    TVObjectBase* inner = NewStruct();
    SetReal(inner, "hp", 3);
    player->AddObject("stats", inner, 0);
    const std::vector<uint8_t> orig = State();
    // The first state is already a run of bytes and keeps hp at 3, so changing the same struct is
    // enough to make the second differ.
    SetReal(inner, "hp", 4);
    const std::vector<uint8_t> rollback = State();
    std::vector<std::string> body = Body(Diff(orig, rollback));
    // Sorted on both sides because the order in which members are visited is not part of what is
    // checked.
    std::sort(body.begin(), body.end());
    EXPECT_EQ(body, (std::vector<std::string>{"Instance 0 (obj_player) diff in varMap.level: nan nan\n",
                                              "Instance 0 (obj_player) diff in varMap.stats.varMap.hp: 3.000000 "
                                              "4.000000\n"}));
}

TEST_F(StateDiff, MembersPairedByPositionCanDifferInTheirVariables) {
    CInstance* player = Instances()[0];
    SetReal(player, "alpha", 1);
    const std::vector<uint8_t> orig = State();
    // Removing one member and adding another keeps the number of members equal, so alpha and gamma
    // meet at the same position. The path in the line names the first state's variable, followed
    // by both ids.
    player->RemoveMember(Variable_Find("alpha"));
    SetReal(player, "gamma", 1);
    const std::vector<uint8_t> rollback = State();
    EXPECT_EQ(Body(Diff(orig, rollback)),
              std::vector<std::string>{"Instance 0 (obj_player) diff in variable ids varMap.alpha: " +
                                       std::to_string(Variable_Find("alpha")) + " " +
                                       std::to_string(Variable_Find("gamma")) + "\n"});
}

TEST_F(StateDiff, AStateThatDoesNotDecodeIsSaidSo) {
    const std::vector<uint8_t> orig = State();
    // Keeps the 12-byte head and 8 bytes of the section, so the instance count is there but the
    // first record breaks off after four bytes.
    std::vector<uint8_t> broken(orig.begin(), orig.begin() + 20);
    // Searches the whole body, since other findings, such as the differing lengths, may be printed
    // as well.
    const auto says = [](const std::vector<std::string>& body, const std::string& line) {
        return std::find(body.begin(), body.end(), line) != body.end();
    };
    const std::vector<std::string> body = Body(Diff(orig, broken));
    EXPECT_TRUE(says(body, "Couldn't deserialize rollback instances\n")) << ::testing::PrintToString(body);
    EXPECT_FALSE(says(body, "Couldn't deserialize orig instances\n"));
    EXPECT_TRUE(says(Body(Diff(std::vector<uint8_t>(3, 0), orig)), "Couldn't deserialize orig instances\n"))
        << "a state shorter than its head";
}

}  // namespace
