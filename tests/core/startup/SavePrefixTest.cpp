/*
 * Checks how Run_GetSavePrefix picks the folder for saves from the info flags, the home and XDG
 * variables and the game name, and when it keeps the answer. The result depends on process-wide
 * state: the environment, g_GameData, StartupLog and the prefix held behind SavePaths. The fixture
 * therefore saves that state before a test and puts it back afterwards, with the prefix emptied at
 * both ends. The tests set their inputs, call the function and compare both the path and the
 * captured log text.
 */
#include "core/datafile/GameData.h"
#include "core/startup/SavePrefix.h"
#include "data/files/SavePaths.h"
#include "runtime/diagnostics/Console.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace {

struct CapturingConsole final : tagIConsole {
    std::string text;
    // Appends at most 4095 characters per call, since vsnprintf cuts the text to the buffer, yet
    // returns the length of the uncut text.
    int Output(const char* format, ...) override {
        char line[4096];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
        return n;
    }
};

// Keeps an environment variable and gives it back as it was.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name) {
        // The value is copied because a later setenv may invalidate the pointer from getenv. An
        // unset variable leaves value_ without a value, which differs from one set to an empty
        // string.
        if (const char* value = std::getenv(name)) value_ = value;
    }
    ~SavedVariable() {
        if (value_) setenv(name_, value_->c_str(), 1);
        else unsetenv(name_);
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive this object; the fixture passes literals.
    const char* name_;
    std::optional<std::string> value_;
};

void Set(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

class SavePrefixTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        savedLog_ = StartupLog;
        StartupLog = &log_;
        savedName_ = g_GameData.gameName;
        savedFlags_ = g_GameData.infoFlags;
        // A kept prefix would be returned without a new search, so one left by an earlier test
        // must go first.
        SavePaths_SetSavePrefix("");
    }
    // The environment is put back later, by the destructors of the SavedVariable members.
    // StartupLog has to leave log_ here, before the fixture and its console are destroyed.
    void TearDown() override {
        StartupLog = savedLog_;
        g_GameData.gameName = savedName_;
        g_GameData.infoFlags = savedFlags_;
        SavePaths_SetSavePrefix("");
        std::filesystem::remove_all(folder_);
    }

    std::string folder_;
    CapturingConsole log_;
    SavedVariable home_{"HOME"}, data_{"XDG_DATA_HOME"}, config_{"XDG_CONFIG_HOME"};

private:
    tagIConsole* savedLog_ = nullptr;
    std::string savedName_;
    uint32_t savedFlags_ = 0;
};

// The home folder of the user in the password database, as the runner falls back to it.
std::string PasswordHome() {
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

TEST_F(SavePrefixTest, InfoFlag0x2000PutsTheSaveAreaUnderTheConfigurationFolder) {
    const std::string home = folder_ + "/home";
    const std::string passwordHome = PasswordHome();
    const struct {
        const char* what;
        uint32_t flags;
        const char* home;
        const char* data;
        const char* config;
        std::string expected;
    } cases[] = {
        {"configuration folder", 0x2000, home.c_str(), "/data", "/config", "/config/My Game/"},
        {"configuration folder under home", 0x2000, home.c_str(), "/data", nullptr, home + "/.config/My Game/"},
        {"relative configuration folder ignored", 0x2000, home.c_str(), "/data", "cfg", home + "/.config/My Game/"},
        {"data folder without the flag", 0x1, home.c_str(), "/data", "/config", "/data/My Game/"},
        {"data folder under home", 0, home.c_str(), nullptr, "/config", home + "/.local/share/My Game/"},
        {"no home: password database", 0x2000, nullptr, "/data", nullptr,
         passwordHome.empty() ? "" : passwordHome + "/.config/My Game/"},
        {"relative home: password database", 0, "relative", nullptr, nullptr,
         passwordHome.empty() ? "" : passwordHome + "/.local/share/My Game/"},
    };
    g_GameData.gameName = "My Game";
    for (const auto& c : cases) {
        Set("HOME", c.home);
        Set("XDG_DATA_HOME", c.data);
        Set("XDG_CONFIG_HOME", c.config);
        g_GameData.infoFlags = c.flags;
        SavePaths_SetSavePrefix("");
        log_.text.clear();
        EXPECT_EQ(Run_GetSavePrefix(), c.expected) << c.what;
        EXPECT_EQ(SavePaths_GetSavePrefix(), c.expected) << c.what << ": the file sandbox keeps it";
        // A row without a prefix, possible when the password database gives no home, must log
        // nothing.
        EXPECT_EQ(log_.text, c.expected.empty() ? "" : "SavePrePend = " + c.expected + "\n") << c.what;
    }
}

TEST_F(SavePrefixTest, TheFirstPrefixIsKeptAndAnEmptyGameNameKeepsNone) {
    setenv("XDG_DATA_HOME", "/data", 1);
    g_GameData.infoFlags = 0;
    g_GameData.gameName = "";
    EXPECT_EQ(Run_GetSavePrefix(), "");
    g_GameData.gameName = "first";
    EXPECT_EQ(Run_GetSavePrefix(), "/data/first/") << "an empty name kept nothing: this call tries again";
    g_GameData.gameName = "second";
    EXPECT_EQ(Run_GetSavePrefix(), "/data/first/") << "once found, the prefix is kept";
    // Three calls give one line: the first finds no prefix to log, and the third returns the kept
    // one silently.
    EXPECT_EQ(log_.text, "SavePrePend = /data/first/\n");
}

}  // namespace
