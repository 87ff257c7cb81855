#pragma once

#include "graphics/DisplayFixture.h"

// The offscreen display of the graphics tests, opened for one layer test.
struct OpenDisplay : DisplayTest {
    OpenDisplay() { SetUp(); }
    ~OpenDisplay() override { TearDown(); }
    void TestBody() override {}
    using DisplayTest::Draws;
    using DisplayTest::Frame;
    using DisplayTest::BackBuffer;
};
