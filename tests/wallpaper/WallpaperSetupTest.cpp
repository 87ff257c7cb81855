#include "wallpaper/WallpaperFixture.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/values/ScopedValue.h"
#include "wallpaper/NetworkManager.h"

#include <string>

namespace wallpaper {
namespace {

constexpr int64_t kInterval = NetworkManager::kPingInterval;

class WallpaperOffTest : public WallpaperTest {
protected:
    WallpaperOffTest() : WallpaperTest(false) {}
};

TEST_F(WallpaperOffTest, OutsideWallpaperModeSettingsWorkAndNothingConnects) {
    Boot();
    EXPECT_EQ(NetworkManager_Get(), nullptr);
    SetConfig(R"([{"type": "slider", "name": "volume", "value": 0.5}])");
    EXPECT_DOUBLE_EQ(Setting("volume").Number(), 0.5);
    EXPECT_EQ(SettingsEvents(), 2);
    FrameAt(kInterval);
    EXPECT_FALSE(companion_.ConnectionWaiting());
    EXPECT_EQ(ConsoleSinceMark().find("Connecting to"), std::string::npos);
}

TEST_F(WallpaperOffTest, TheBuiltinAndTheVariableAreRegisteredLast) {
    Boot();
    int32_t id = -1;
    ASSERT_TRUE(Code_Function_IndexOf("wallpaper_set_config", &id));
    const char* name = nullptr;
    BuiltinFunction function = nullptr;
    int32_t argumentCount = 0;
    ASSERT_TRUE(Code_Function_Get(id, &name, &function, &argumentCount));
    EXPECT_EQ(argumentCount, 1);
    // The "Multiplayer" slot is the last of the modules: the next record, if any, is the table's
    // first again (the header registers them once more when the game data loads).
    const char* next = nullptr;
    const char* first = nullptr;
    if (Code_Function_Get(id + 1, &next, &function, &argumentCount)) {
        ASSERT_TRUE(Code_Function_Get(0, &first, &function, &argumentCount));
        EXPECT_STREQ(next, first);
    }

    const int32_t row = Variable_BuiltIn_Find("wallpaper_config");
    ASSERT_GE(row, 0);
    EXPECT_EQ(row, Variable_BuiltIn_Count() - 1);
    const BuiltinVariableRecord& record = Variable_BuiltIns.rows[row];
    EXPECT_EQ(record.setter, nullptr);
    // No value before the first declaration, the struct after it.
    ScopedValue value;
    EXPECT_FALSE(record.getter(nullptr, -1, value.get()));
    SetConfig(R"([{"type": "slider", "name": "volume", "value": 0.5}])");
    ASSERT_TRUE(record.getter(nullptr, -1, value.get()));
    EXPECT_EQ(Value_Kind(value.get()), VALUE_OBJECT);
}

class NoCompanionTest : public WallpaperTest {
protected:
    NoCompanionTest() : WallpaperTest(true, false) {}
};

TEST_F(NoCompanionTest, TheRunnerSaysSoRunsOnAndConnectsOnceOneListens) {
    ASSERT_TRUE(game_->boot());
    const std::string where = "127.0.0.1:" + std::to_string(companion_.port());
    const auto logged = [&](const std::string& line) {
        for (const std::string& logged : game_->console())
            if (logged == line) return true;
        return false;
    };
    EXPECT_TRUE(logged("Connecting to " + where + "..."));
    // A refusal on this machine is seen within the connect; should it come later, the first ping
    // finds it. Each interval tries again.
    const std::string refusal = "Error connecting socket to " + where + ". Error code: -1, errno: 111!";
    const bool refused = logged(refusal);
    Mark();
    FrameAt(kInterval);
    const int failedPings = Count("Error sending packet. Error code: -111!") + Count("Error sending packet. Error code: -32!");
    EXPECT_EQ(refused ? Count(refusal) : failedPings, 1) << ConsoleSinceMark();
    ASSERT_TRUE(game_->running());

    companion_.Listen(companion_.port());
    FrameAt(2 * kInterval);
    ASSERT_TRUE(companion_.Accept());
    EXPECT_EQ(companion_.ReadPacket(), std::optional<std::string>("{\"type\": \"ping\"}"));
}

}  // namespace
}  // namespace wallpaper
