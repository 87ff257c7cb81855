#pragma once

// A suite of tests that share one booted game, standing in room `Room` at the start of each test.
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <initializer_list>

template <int Room>
class BootedSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game_ = new harness::GameHarness(harness::Options(GAME_DATA));
        ASSERT_TRUE(game_->boot());
    }
    static void TearDownTestSuite() {
        delete game_;
        game_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(game_, nullptr);
        Enter(Room);
    }

    static void Enter(int room) {
        game_->goto_room(room);
        game_->run(1);
        ASSERT_EQ(game_->room(), room);
    }
    static harness::Value Call(const char* name, std::initializer_list<harness::Value> args = {}) {
        return game_->call(name, args);
    }

    static inline harness::GameHarness* game_ = nullptr;
};
