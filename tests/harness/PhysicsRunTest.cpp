#include "support/GameHarness.h"
#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/RunnerProcess.h"

#include "sprites/SpriteWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using datafile::GeneralHeader;
using datafile::ObjectDef;
using datafile::RoomDef;

enum : int32_t { kFloor, kBox, kBall };
constexpr int32_t kFloorTop = 400;
constexpr float kScale = 0.1f, kGravity = 10;

// A dropper of the 16-pixel sprite whose collision event with the floor is the probe's.
ObjectDef Dropper(const char* name, int32_t shape, std::vector<std::pair<float, float>> points) {
    ObjectDef dropper;
    dropper.name = name;
    dropper.sprite = 0;
    dropper.visible = false;
    dropper.usesPhysics = true;
    dropper.shape = shape;
    dropper.density = 0.5f;
    dropper.restitution = 0;
    dropper.linearDamping = dropper.angularDamping = 0;
    dropper.physicsPoints = std::move(points);
    dropper.events = {{4, kFloor, probe::PHYSICS_CONTACT}};
    return dropper;
}

// A room with a world of 0.1 metres per pixel, gravity (0, 10) and speed 60: a static floor whose
// top is at y = 400, two boxes and a ball whose bottoms are 100, 150 and 200 pixels above it, and
// an empty room to leave for.
std::string WritePhysicsGame() {
    probe::FixtureChanges changes;
    changes.extraChunks = [](datafile::DataFileWriter& writer) {
        datafile::WriteSprites(writer, {BoxSprite("spr_box", 16)});
    };
    changes.edit = [](GeneralHeader& header, std::vector<ObjectDef>& objects, std::vector<RoomDef>& rooms) {
        header.gameSpeed = 60;
        ObjectDef floor = Dropper("obj_floor", 1, {{0, 0}, {320, 0}, {320, 16}, {0, 16}});
        floor.density = 0;
        floor.events = {{4, kBox, probe::PHYSICS_CONTACT}, {4, kBall, probe::PHYSICS_CONTACT}};
        objects = {floor, Dropper("obj_box", 1, {{0, 0}, {16, 0}, {16, 16}, {0, 16}}),
                   Dropper("obj_ball", 0, {{8, 8}, {8, 0}})};
        RoomDef room;
        room.name = "rm_physics";
        room.speed = 60;
        room.physicsWorld = true;
        room.gravityY = kGravity;
        room.pixelsToMetres = kScale;
        room.instances = {{0, kFloorTop, kFloor, 100001}, {50, kFloorTop - 100 - 16, kBox, 100002},
                          {150, kFloorTop - 150 - 16, kBox, 100003}, {250, kFloorTop - 200 - 16, kBall, 100004}};
        RoomDef empty;
        empty.name = "rm_empty";
        rooms = {room, empty};
    };
    const std::string folder = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    const std::string game = folder + "/data.win";
    EXPECT_TRUE(probe::WriteBytes(game, probe::BuildProbeData(changes)));
    return game;
}

struct Contact {
    int frame, self, other;
};

struct Sample {
    int frame, id;
    double x, y, angle;
};
// Reviewed: free fall until each lands (frames 85, 104 and 120), then at rest on the floor's top
// (y + 16 = 400) less the engine's skins: 0.15 pixels for the boxes, whose shapes carry one as the
// floor's does, 0.05 for the ball, whose circle carries none.
const Sample kSamples[] = {
    {60, 100002, 50, 334.8333, 0},  {60, 100003, 150, 284.8333, 0},   {60, 100004, 250, 234.8333, 0},
    {120, 100002, 50, 383.8502, 0}, {120, 100003, 150, 383.8502, 0},  {120, 100004, 250, 383.9562, 0},
    {240, 100002, 50, 383.8502, 0}, {240, 100003, 150, 383.8502, 0},  {240, 100004, 250, 383.9501, 0},
};

TEST(PhysicsRunTest, BodiesFallCollideAndRestOnTheFloor) {
    harness::GameHarness game{harness::Options(WritePhysicsGame())};
    ASSERT_TRUE(game.boot());
    const std::vector<int> droppers = {100002, 100003, 100004};
    const double heights[] = {100, 150, 200};

    std::vector<Contact> contacts;
    size_t sample = 0;
    for (int frame = 1; frame <= 240; frame++) {
        const size_t seen = game.console().size();
        ASSERT_EQ(game.run(1), 1);
        for (size_t i = seen; i < game.console().size(); i++) {
            Contact contact{frame, 0, 0};
            if (std::sscanf(game.console()[i].c_str(), "probe: contact %d %d", &contact.self, &contact.other) == 2)
                contacts.push_back(contact);
        }
        for (const Sample& expected : kSamples) {
            if (expected.frame != frame) continue;
            EXPECT_NEAR(game.var(expected.id, "x").Number(), expected.x, 0.01) << frame << " " << expected.id;
            EXPECT_NEAR(game.var(expected.id, "y").Number(), expected.y, 0.01) << frame << " " << expected.id;
            EXPECT_NEAR(game.var(expected.id, "image_angle").Number(), expected.angle, 0.01)
                << frame << " " << expected.id;
            sample++;
        }
    }
    EXPECT_EQ(sample, std::size(kSamples));

    for (int i = 0; i < 3; i++) {
        const int id = droppers[size_t(i)];
        std::vector<int> frames;
        for (const Contact& contact : contacts)
            if (contact.self == id) frames.push_back(contact.frame);
        ASSERT_FALSE(frames.empty()) << id;
        const double fall = std::sqrt(2 * heights[i] * kScale / kGravity) * 60;
        EXPECT_NEAR(frames.front(), fall, 1) << id << " lands after a free fall";
        // Touching and awake from landing until the body sleeps: an event in every frame.
        EXPECT_EQ(frames.back() - frames.front() + 1, int(frames.size())) << id;
        EXPECT_NEAR(game.var(id, "y").Number(), kFloorTop - 16, 0.5) << id << " rests on the floor";
    }

    // Each frame with a touching pair raises the pair's two events, one after the other.
    std::map<int, std::vector<Contact>> byFrame;
    for (const Contact& contact : contacts) byFrame[contact.frame].push_back(contact);
    for (auto& [frame, list] : byFrame) {
        ASSERT_EQ(list.size() % 2, 0u) << frame;
        for (size_t i = 0; i < list.size(); i += 2) {
            EXPECT_EQ(list[i].self, list[i + 1].other) << frame;
            EXPECT_EQ(list[i].other, list[i + 1].self) << frame;
        }
    }

    game.goto_room(1);
    game.run(2);
    EXPECT_EQ(game.room(), 1);
    EXPECT_TRUE(game.instances("obj_box").empty());
}

}  // namespace
