/*
 * Checks how error reports and debug prints reach the release console: formatting, suppression and
 * the length cut, each read back from the lines a ReportCapture collected.
 */
#include "runtime/diagnostics/DebugPrintf.h"
#include "runtime/diagnostics/ErrorReport.h"

#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ErrorReports : public ::testing::Test {
protected:
    void TearDown() override {
        // These are process-wide globals, so a value left set would carry over into the next test.
        Error_Suppress = false;
        Error_Happened = false;
    }
    ReportCapture capture;
};

TEST_F(ErrorReports, ReportIsFormattedAndShownOnTheReleaseConsole) {
    Error_Report("Unable to find instance for id %d", 100007);
    Error_ReportText("100% literal %s");
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0], "ERROR!!! :: Unable to find instance for id 100007\n");
    EXPECT_EQ(capture.Lines()[1], "ERROR!!! :: 100% literal %s\n");
    EXPECT_FALSE(Error_Happened);
}

TEST_F(ErrorReports, SuppressedReportOnlySetsTheFlag) {
    Error_Suppress = true;
    Error_Report("invalid with reference");
    EXPECT_TRUE(Error_Happened);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(ErrorReports, LongTextsAreCutToTheBuffer) {
    const std::string longText(3000, 'x');
    Error_Report("%s", longText.c_str());
    Console_DebugPrintf("%s", longText.c_str());
    ASSERT_EQ(capture.Lines().size(), 2u);
    // Of the 3000 characters 1023 remain. The prefix and newline are added outside that limit, so
    // the cut leaves both whole.
    EXPECT_EQ(capture.Lines()[0], "ERROR!!! :: " + std::string(1023, 'x') + "\n");
    EXPECT_EQ(capture.Lines()[1], std::string(1023, 'x'));
}

}  // namespace
