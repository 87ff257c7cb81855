/*
 * Sets the working directory from the path of a game file, then checks the folder kept from it and
 * the lines written to the startup log.
 */
#include "runtime/code/WorkingDirectory.h"

#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WorkingDirectory, FolderOfTheGameFileWithItsSeparator) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/games/potion/data.win", "/games/potion/"},
        {"relative/dir\\data.win", "relative/"},  // '/' wins over a later '\'
        {"C:\\games\\data.win", "C:\\games\\"},
        {"data.win", ""},
        {"/", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each call replaces the previous folder, so a path without a separator gives an empty one
        // even after a row that had a folder.
        Runner_SetWorkingDirectory(c.path);
        EXPECT_STREQ(Runner_GetWorkingDirectory(), c.folder);
    }
}

TEST(WorkingDirectory, LoggedBetweenRulesOnTheStartupLog) {
    ReportCapture capture;
    Console_SetStartupLogEnabled(true);
    Runner_SetWorkingDirectory("/games/data.win");
    // Switched off again before the checks, so that later tests log nothing here.
    Console_SetStartupLogEnabled(false);
    const std::string rule = std::string(73, '#') + "\n";
    const std::vector<std::string> expected = {rule, "####!!!!$$$$$$ pwd - /games/\n", rule};
    EXPECT_EQ(capture.Lines(), expected);
}

}  // namespace
