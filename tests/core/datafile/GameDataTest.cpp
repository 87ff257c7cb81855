/*
 * Checks how the data file is read at its lowest level: the debug file's path, the general header
 * and the bounds of the raw views. The header test builds a file in memory, wraps it in a
 * GameDataView, lets NextChunk fill a GameDataChunk and hands that to the reader, whose results
 * land in global state. A view reports a bad read by returning zero or null and setting a failure
 * flag that can be asked for later. The last test covers how the scheduler period limits the sleep
 * margin.
 */
#include "core/datafile/GameData.h"
#include "core/startup/Runner.h"
#include "core/startup/RunnerSettings.h"
#include "core/rooms/RoomTable.h"
#include "datafile/GameChunks.h"

#include <gtest/gtest.h>

namespace {

TEST(GameDataTest, DebugSymbolPathReplacesOnlyTheFileNamesExtension) {
    EXPECT_EQ(DebugInfo_PathFor("/games/x.win"), "/games/x.tvdebug");
    // The only dot is in the folder name, so nothing is cut and the new extension is appended.
    EXPECT_EQ(DebugInfo_PathFor("/games.v2/data"), "/games.v2/data.tvdebug");
    EXPECT_EQ(DebugInfo_PathFor("/games/a.b.win"), "/games/a.b.tvdebug");
}

// The walk's header reader finds the room order where the format version puts it.
TEST(GameDataTest, RoomOrderFollowsTheFormatVersion) {
    for (const uint8_t version : {uint8_t(7), uint8_t(9), uint8_t(10), uint8_t(13), uint8_t(14), uint8_t(17)}) {
        datafile::DataFileWriter writer;
        datafile::GeneralHeader header;
        header.formatVersion = version;
        header.roomOrder = {3, 1, 2};
        datafile::WriteGeneralHeader(writer, header);
        std::vector<uint8_t> bytes = writer.Build();
        GameDataView view(bytes.data(), uint32_t(bytes.size()));
        // The walk starts at byte 8, where the first chunk of a built file begins.
        uint64_t at = 8;
        GameDataChunk chunk;
        ASSERT_TRUE(view.NextChunk(&at, &chunk));
        GameData_ReadGeneral(chunk);
        EXPECT_FALSE(view.Failed()) << int(version);
        EXPECT_EQ(Room_GetOrder(), std::vector<int32_t>({3, 1, 2})) << int(version);
        EXPECT_EQ(g_GameData.formatVersion, version);
    }
}

TEST(GameDataTest, ViewRefusesEveryReadOutsideTheFile) {
    uint8_t bytes[12] = {'a', 'b', 0, 0, 1, 0, 0, 0, 'x', 'y', 'z', 'w'};
    GameDataView view(bytes, sizeof bytes);
    EXPECT_STREQ(view.String(0x0), nullptr);
    EXPECT_FALSE(view.Failed()) << "the reference 0 means none";
    EXPECT_EQ(view.U32(4), 1u);
    // Four bytes from offset 9 would end at byte 12, one past the last index of 11.
    EXPECT_EQ(view.U32(9), 0u);
    EXPECT_TRUE(view.Failed());

    // The failure flag stays set on a view, so each case takes a fresh one; otherwise an earlier
    // failure would satisfy the later check.
    GameDataView unterminated(bytes, sizeof bytes);
    EXPECT_EQ(unterminated.String(8), nullptr) << "a text that runs to the end of the file";
    EXPECT_TRUE(unterminated.Failed());

    GameDataView chunkBound(bytes, sizeof bytes);
    GameDataChunk chunk{&chunkBound, 0, 4, 4};
    EXPECT_EQ(chunk.U32(0), 1u);
    // Offset 1 of the chunk covers file bytes 5 to 8. Byte 8 exists in the file but lies past the
    // chunk's four bytes, which are 4 to 7.
    EXPECT_EQ(chunk.U32(1), 0u) << "reads stay inside the chunk even when the file goes on";
    EXPECT_TRUE(chunkBound.Failed());
}

TEST(GameDataTest, SchedulerPeriodCapsTheSleepMargin) {
    g_RunnerSettings.sleepMargin = 10;
    Run_SetSchedulerResolution(1);
    // The margin of 10 is cut to the period of 1, and the old value is remembered for the release
    // below.
    EXPECT_EQ(Run_GetSchedulerPeriod(), 1);
    EXPECT_EQ(g_RunnerSettings.sleepMargin, 1);
    Run_SetSchedulerResolution(0);
    EXPECT_EQ(Run_GetSchedulerPeriod(), -1);
    EXPECT_EQ(g_RunnerSettings.sleepMargin, 10) << "releasing the period restores the margin";
}

}  // namespace
