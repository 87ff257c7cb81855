/*
 * Checks how a kernel release string becomes a version number, how locale variables become
 * language and region codes, and how the machine id is picked from a list of files. Each locale
 * case sets all three variables through a scoped guard, so the host's own settings neither affect
 * the result nor get lost.
 */
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's scope and puts back what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied at once, because the setenv below may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the guard; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SystemInfoTest, VersionNumbersAreMajorTimes65536PlusMinor) {
    struct Case {
        const char* release;
        double expected;
    };
    // 6.1 gives 6 * 65536 + 1 = 393217, whatever follows the minor number. Text that does not
    // start with two numbers joined by a dot gives -1.
    const Case cases[] = {
        {"10.0", 655360}, {"6.1.0-18-amd64", 6 * 65536 + 1}, {"5.15", 5 * 65536 + 15},
        {"", -1},         {"6", -1},                          {"v6.1", -1},
        {"6.x", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::SystemInfo_VersionNumber(c.release), c.expected) << c.release;
    EXPECT_GT(platform::SystemInfo_Version(), 0) << "the running kernel";
}

TEST(SystemInfoTest, LanguageAndRegionComeFromTheFirstLocaleVariableSet) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* language;
        const char* region;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG. An empty value counts as unset, and a
    // null removes the variable.
    const Case cases[] = {
        {"de_AT.UTF-8", "fr_FR.UTF-8", "en_GB.UTF-8", "de", "AT"},
        {"", "fr_CA.UTF-8@euro", "en_GB.UTF-8", "fr", "CA"},
        {nullptr, nullptr, "pt_BR", "pt", "BR"},
        {nullptr, nullptr, "ja.UTF-8", "ja", ""},
        {nullptr, nullptr, nullptr, "", ""},
    };
    for (const Case& c : cases) {
        ScopedEnv all("LC_ALL", c.all), messages("LC_MESSAGES", c.messages), lang("LANG", c.lang);
        const platform::LocaleCodes codes = platform::SystemInfo_LocaleCodes();
        EXPECT_EQ(codes.language, c.language) << (c.lang ? c.lang : "none");
        EXPECT_EQ(codes.region, c.region) << (c.lang ? c.lang : "none");
    }
}

TEST(SystemInfoTest, TheMachineIdIsTheFirstFileThatHoldsOneElseNotSupported) {
    const fs::path folder = fs::path(::testing::TempDir()) / ("machine-id-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string empty = (folder / "empty").string(), id = (folder / "id").string();
    std::ofstream(empty) << "";
    std::ofstream(id) << "0123456789abcdef\nsecond line\n";
    const char* missing[] = {"/nonexistent/machine-id"};
    EXPECT_EQ(platform::SystemInfo_MachineId(missing), "NOT SUPPORTED");
    // The absent and the empty file are passed over, and just the first line of the third is
    // taken.
    const char* found[] = {"/nonexistent/machine-id", empty.c_str(), id.c_str()};
    EXPECT_EQ(platform::SystemInfo_MachineId(found), "0123456789abcdef");
    fs::remove_all(folder);
}

}  // namespace
