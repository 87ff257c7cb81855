#include "core/startup/ProcessStart.h"
#include "data/files/SystemFolders.h"
#include "runtime/ReportCapture.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Starts children from a folder of its own, as the current folder, which is put back afterwards.
class ProcessStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = fs::current_path();
        folder_ = probe::MakeTestFolder("ProcessStart");
        fs::current_path(folder_);
    }
    void TearDown() override { fs::current_path(saved_); }

    fs::path saved_;
    std::string folder_;
};

TEST_F(ProcessStartTest, AnArgumentWithSpacesQuotesAndASemicolonStaysOneElement) {
    // touch makes one file per argument: a single file of exactly this name shows the argument
    // reached it whole, and that no shell read it.
    const std::string name = "say 'hi'; touch pwned";
    ReportCapture capture;
    ASSERT_TRUE(Platform_StartProcess("touch", ("\"" + name + "\" second").c_str(), folder_.c_str(), true));
    EXPECT_TRUE(fs::exists(folder_ + "/" + name)) << "created before the wait returned";
    EXPECT_TRUE(fs::exists(folder_ + "/second"));
    EXPECT_FALSE(fs::exists(folder_ + "/pwned"));
    EXPECT_FALSE(fs::exists(folder_ + "/say"));
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(ProcessStartTest, TheRunnerItselfStartsInTheCurrentFolderWithTheTextAppended) {
    fs::create_directory(folder_ + "sub");
    ReportCapture capture;
    // This test program as the child, asked only to list no tests.
    EXPECT_TRUE(Platform_StartProcess("", "--gtest_filter=None --gtest_list_tests", "sub", true));
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_EQ(capture.Lines().front(), "Setting workingdir to " + folder_ + "sub\n");

    // No such folder: the child cannot start there.
    EXPECT_FALSE(Platform_StartProcess("", "--gtest_filter=None --gtest_list_tests", "missing", true));
    EXPECT_EQ(capture.Lines().back(), "CreateProcess() failed with error code: 0x2\n");
}

TEST_F(ProcessStartTest, AMissingProgramIsReportedAsAFailure) {
    ReportCapture capture;
    EXPECT_FALSE(Platform_StartProcess("/nonexistent/program", "x", nullptr, false));
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"CreateProcess() failed with error code: 0x2\n"});
}

TEST(SystemFoldersTest, TheTemporaryFolderIsTmpdirOrTmpEndingWithASeparator) {
    const char* saved = std::getenv("TMPDIR");
    const std::string kept = saved ? saved : "";
    const struct {
        const char* value;  // null: unset
        const char* folder;
    } cases[] = {{nullptr, "/tmp/"}, {"/var/scratch", "/var/scratch/"}, {"/var/scratch/", "/var/scratch/"}, {"relative", "/tmp/"}};
    for (const auto& c : cases) {
        if (c.value)
            setenv("TMPDIR", c.value, 1);
        else
            unsetenv("TMPDIR");
        File_InitTempDirectory();
        EXPECT_EQ(File_GetTempDirectory(), c.folder) << (c.value ? c.value : "unset");
    }
    if (saved)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    File_InitTempDirectory();
}

}  // namespace
