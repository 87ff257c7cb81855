#pragma once

#include "support/GameHarness.h"
#include "support/ProbeFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

// A test of the probe game booted in-process on the X display that xvfb-run gives.
class XvfbGameTest : public ::testing::Test {
protected:
    // Writes the probe game, with the changes, into a folder of the test's own and boots it on the
    // X display. Without a display the test is skipped; game_ stays null unless the game booted, so
    // a SetUp that goes on returns when it is null.
    void BootOnX11(const probe::FixtureChanges& changes = {}) {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no X display; run through xvfb-run";
        folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_TRUE(probe::WriteBytes(folder_ + "/data.win", probe::BuildProbeData(changes)));
        harness::Options options(folder_ + "/data.win");
        options.videoDriver = "x11";
        auto game = std::make_unique<harness::GameHarness>(options);
        ASSERT_TRUE(game->boot());
        game_ = std::move(game);
    }

    std::string folder_;
    std::unique_ptr<harness::GameHarness> game_;
};
