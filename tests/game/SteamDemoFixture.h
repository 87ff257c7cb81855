#pragma once

// What the tests of the online-service demo share: a game booted with a window at the drawing size,
// scripted input and the stand-in's switches, a scripted dialog service, the call log, and what a
// Draw event hands to the vertex batch.
#include "core/services/Dialogs.h"
#include "support/BatchCapture.h"
#include "support/GameHarness.h"
#include "support/ImageCompare.h"
#include "SteamCallLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace steamdemo {

using harness::Value;

inline constexpr int kLeaderboardController = 209;
inline constexpr int kEntryRoom = 192, kMainRoom = 140;
inline constexpr int kOpeningWipe = 261;
inline constexpr const char* kController = "Obj_Steam";
// A window at the drawing size: window pixels are room pixels.
inline constexpr const char* kSettings = "[video]\r\ndisplay_mode=\"1\"\r\nscale=\"1\"\r\n";

// The top of each line of text in what was drawn: the tops of its triangles, a line starting
// wherever they jump by more than 10 pixels (the lines stand 25 or 30 apart; within a line the
// glyphs' tops differ by less).
inline std::vector<float> LineTops(const std::vector<CapturedBatch>& batches) {
    std::set<float> ys;
    for (const CapturedBatch& batch : batches) {
        EXPECT_EQ(batch.count % 3, 0) << "triangle lists";
        for (int32_t v = 0; v + 2 < batch.count; v += 3) {
            ys.insert(std::min({batch.At<VertexTextured>(v).y, batch.At<VertexTextured>(v + 1).y,
                                batch.At<VertexTextured>(v + 2).y}));
        }
    }
    std::vector<float> tops;
    float last = -1e9f;
    for (const float y : ys) {
        if (y - last > 10) tops.push_back(y);
        last = y;
    }
    return tops;
}

// The messages shown while a test runs, in order.
inline std::vector<std::string> s_messages;
// The answers the text dialogs give, in order; none: cancelled.
inline std::deque<std::optional<std::string>> s_typed;

class Fixture : public ::testing::Test {
protected:
    // Boots with the scripted input and the stand-in's switches (environment variable to value).
    // The leaderboard controller also pumps the service and shuts it down at every game end; it is
    // taken away so that the call log holds the demo's calls alone.
    // More files may be placed in the save area first, by name.
    void Boot(const std::string& input = {}, std::vector<std::pair<const char*, const char*>> switches = {},
              std::map<std::string, std::string> files = {}) {
        for (const auto& [variable, value] : switches) {
            setenv(variable, value, 1);
            set_.push_back(variable);
        }
        files["settings.ini"] = kSettings;
        game_ = std::make_unique<harness::GameHarness>(harness::Options(GAME_DATA, input, std::move(files)));
        ASSERT_TRUE(game_->boot());
        for (const int id : game_->instances(kLeaderboardController)) game_->call_as(id, "instance_destroy");
        Dialog_Service.message = [](const char* text) { s_messages.push_back(text); };
        // Each asynchronous dialog is answered as soon as it opens: a message with OK, a text dialog
        // with OK and the text typed, else Cancel.
        Dialog_Service.openModeless = [](const platform::DialogContent& content, const platform::DialogProcedure& procedure) {
            int32_t endValue = 0;
            if (content.templateId == platform::DialogTemplateId::MessageAsync) {
                s_messages.push_back(platform::DialogTexts_Get(content.texts, 1084));
                procedure.command(1, {}, &endValue);
                return;
            }
            const std::optional<std::string> answer = s_typed.empty() ? std::nullopt : s_typed.front();
            if (!s_typed.empty()) s_typed.pop_front();
            procedure.command(answer ? 1 : 2, {{1061, answer.value_or("")}}, &endValue);
        };
        s_messages.clear();
        s_typed.clear();
    }
    void TearDown() override {
        game_.reset();
        Dialog_Service = Dialog_DefaultService;
        for (const char* variable : set_) unsetenv(variable);
        unsetenv("STEAMWORKS_POST_ANSWER");
    }

    // The console lines that start so.
    std::vector<std::string> Lines(const std::string& start) const {
        std::vector<std::string> lines;
        for (const std::string& line : game_->console()) {
            if (line.starts_with(start)) lines.push_back(line);
        }
        return lines;
    }
    // Runs an object's mouse event as a click on it would.
    void Perform(int instance, int mouseEvent) {
        game_->call_as(instance, "event_perform", {Value::Of(6), Value::Of(mouseEvent)});
    }

    // Runs the frames; the input script counts frames from 1 after boot. A game that ends before
    // they have all run (a termination signal closes the window, and the test program goes on) is
    // reported here, not as the missing work of the frames that never ran.
    void Run(int frames) {
        const int ran = game_->run(frames);
        frame_ += ran;
        if (ran < frames) ADD_FAILURE() << "the game ended after " << ran << " of " << frames << " frames";
    }
    void RunTo(int frame) { Run(frame - frame_); }
    // The demo's rooms open with the game rooms' circle wipe, which is taken away at once so that
    // the screens are seen whole.
    void Goto(int room) {
        game_->goto_room(room);
        Run(1);
        ASSERT_EQ(game_->room(), room);
        LiftOpeningWipe();
    }
    // Enters the demo through its room; the main screen follows at the next room change.
    void EnterDemo() {
        Goto(kEntryRoom);
        Run(1);
        ASSERT_EQ(game_->room(), kMainRoom);
        LiftOpeningWipe();
    }
    void LiftOpeningWipe() { game_->call("instance_destroy", {Value::Of(kOpeningWipe)}); }

    std::vector<LoggedCall> Calls(const std::string& function = {}) {
        std::vector<LoggedCall> calls = ReadCallLog(game_->steamCallLog());
        std::erase_if(calls, [&](const LoggedCall& call) { return !function.empty() && call.function != function; });
        return calls;
    }
    int Only(const std::string& object) {
        const std::vector<int> ids = game_->instances(object);
        EXPECT_EQ(ids.size(), 1u) << object;
        return ids.empty() ? -1 : ids[0];
    }
    double Frame(int instance) { return game_->var(instance, "image_index").Number(); }
    void SetVar(int instance, const char* name, const Value& value) {
        game_->call("variable_instance_set", {Value::Of(instance), Value::Of(name), value});
    }
    // What the instance's Draw event hands to the vertex batch.
    std::vector<CapturedBatch> Drawn(int instance) {
        BatchCapture capture;
        game_->call_as(instance, "event_perform", {Value::Of(8), Value::Of(0)});
        return capture.Take();
    }
    bool MatchesScreen(const std::string& golden) {
        const std::string name = golden + ".png";
        game_->call("screen_save", {Value::Of(name)});
        testimage::Image image;
        if (!testimage::ReadPng(game_->saveArea() + name, &image)) return false;
        return testimage::MatchesGolden(image, golden);
    }

    std::unique_ptr<harness::GameHarness> game_;
    std::vector<const char*> set_;
    int frame_ = 0;
};

}  // namespace steamdemo
