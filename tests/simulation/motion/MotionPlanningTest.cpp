// Straight-line and potential-field motion toward a goal in a room of walls: single steps, the
// directions tried, and routes recorded into paths while the mover stays where it is.
#include "simulation/motion/MotionWorld.h"
#include "simulation/paths/Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(MotionPointDirection, DegreesCounterClockwiseWithYDownTheScreen) {
    const struct {
        double x2, y2, degrees;
    } cases[] = {
        {0, 10, 270}, {10, -10, 45}, {0, -10, 90}, {0, 0, 0}, {-10, 0, 180}, {10, 10, 315}, {10, 0, 0}, {-10, 10, 225},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Motion_PointDirection(0, 0, c.x2, c.y2), c.degrees) << c.x2 << ", " << c.y2;
}

TEST(MotionPotentialSettings, NumbersBelowOneBecomeOne) {
    Motion_PotentialSettings(0, 0, 0, false);
    MotionPotentialSettings stored = Motion_GetPotentialSettings();
    EXPECT_EQ(stored.maxRotation, 1);
    EXPECT_EQ(stored.rotationStep, 1);
    EXPECT_EQ(stored.lookAhead, 1);
    EXPECT_FALSE(stored.turnOnSpot);
    Motion_PotentialSettings(std::numeric_limits<double>::quiet_NaN(), 45, 2.5, true);
    stored = Motion_GetPotentialSettings();
    EXPECT_EQ(stored.maxRotation, 1) << "NaN counts as below one";
    EXPECT_EQ(stored.rotationStep, 45);
    EXPECT_EQ(stored.lookAhead, 2.5);
    EXPECT_TRUE(stored.turnOnSpot);
    Motion_PotentialSettings(30, 10, 3, true);
}

// A wall: where it stands and how many boxes wide and tall it is.
struct WallAt {
    float x, y, xScale = 1, yScale = 1;
};

// The mover (a 16 x 16 box) at (100, 100) facing 90 degrees, three solid walls and a ghost that
// is not solid, all parked far away until a case places them.
class MotionPlanningTest : public MotionWorld {
protected:
    void SetUp() override {
        MotionWorld::SetUp();
        const std::vector<CInstance*> instances =
            StartRoom({{kMover, 0, 0}, {kWall, 0, 0}, {kWall, 0, 0}, {kWall, 0, 0}, {kGhost, 0, 0}});
        mover_ = instances[0];
        walls_.assign(instances.begin() + 1, instances.begin() + 4);
        ghost_ = instances[4];
    }

    // Puts the mover back and the walls where the case wants them; the rest go far away.
    void Place(const std::vector<WallAt>& walls, std::optional<WallAt> ghost = std::nullopt) {
        mover_->SetPosition(100, 100);
        mover_->SetDirection(90);
        for (size_t i = 0; i < walls_.size(); ++i) {
            const WallAt at = i < walls.size() ? walls[i] : WallAt{-5000, -5000};
            walls_[i]->SetImageXScale(at.xScale);
            walls_[i]->SetImageYScale(at.yScale);
            walls_[i]->SetPosition(at.x, at.y);
        }
        const WallAt at = ghost.value_or(WallAt{-5000, -5000});
        ghost_->SetPosition(at.x, at.y);
    }

    void ExpectMoverAt(float x, float y, float direction, const std::string& what) {
        EXPECT_FLOAT_EQ(mover_->x, x) << what;
        EXPECT_FLOAT_EQ(mover_->y, y) << what;
        EXPECT_NEAR(mover_->GetDirection(), direction, 1e-3) << what;
    }

    CInstance* mover_ = nullptr;
    std::vector<CInstance*> walls_;
    CInstance* ghost_ = nullptr;
};

// Just right of the mover's place at (103, 100), and of its step to (105, 100).
const WallAt kBesideGoal{118, 100};
const WallAt kBesideStep{106, 100};

TEST_F(MotionPlanningTest, ALinearStepMovesWhenItsEndIsFreeAndArrivesWithinOneStep) {
    const struct {
        const char* what;
        std::vector<WallAt> walls;
        std::optional<WallAt> ghost;
        double x, y, step;
        int32_t target;
        bool checkAll;
        bool arrived;
        float endX, endY, direction;
    } cases[] = {
        {"a free goal within the step", {}, {}, 103, 100, 5, -3, false, true, 103, 100, 0},
        {"a blocked goal within the step", {kBesideGoal}, {}, 103, 100, 5, -3, false, true, 100, 100, 90},
        {"standing on the goal", {}, {}, 100, 100, 5, -3, false, true, 100, 100, 90},
        {"a far goal", {}, {}, 100, 200, 5, -3, false, false, 100, 105, 270},
        {"a far goal, the step blocked", {kBesideStep}, {}, 200, 100, 5, -3, false, false, 100, 100, 90},
        {"a ghost does not block solid-only steps", {}, kBesideGoal, 103, 100, 5, -3, false, true, 103, 100, 0},
        {"a ghost blocks when all are checked", {}, kBesideGoal, 103, 100, 5, -3, true, true, 100, 100, 90},
        {"the ghost's object as the target", {}, kBesideGoal, 103, 100, 5, kGhost, true, true, 100, 100, 90},
        {"another object as the target", {}, kBesideGoal, 103, 100, 5, kWall, true, true, 103, 100, 0},
    };
    for (const auto& c : cases) {
        Place(c.walls, c.ghost);
        EXPECT_EQ(Motion_LinearStep(mover_, c.x, c.y, c.step, c.target, c.checkAll), c.arrived) << c.what;
        ExpectMoverAt(c.endX, c.endY, c.direction, c.what);
    }
}

TEST_F(MotionPlanningTest, ALinearPathRecordsTheFreeStepsAndLeavesTheMoverInPlace) {
    const struct {
        const char* what;
        std::vector<WallAt> walls;
        double x, step;
        bool arrived;
        std::vector<float> xs;  // of the points, all at y 100
    } cases[] = {
        {"an open way", {}, 125, 10, true, {100, 110, 120, 125}},
        {"toward a wall", {{150, 100}}, 200, 10, false, {100, 110, 120, 130}},
        {"a blocked goal within the first step", {kBesideGoal}, 103, 5, true, {100, 103}},
    };
    for (const auto& c : cases) {
        Place(c.walls);
        CPath path;
        EXPECT_EQ(Motion_LinearPath(mover_, path, c.x, 100, c.step, -3, false), c.arrived) << c.what;
        ASSERT_EQ(path.GetPointCount(), int32_t(c.xs.size())) << c.what;
        for (int32_t i = 0; i < path.GetPointCount(); ++i) {
            EXPECT_EQ(path.GetPoint(i).x, c.xs[size_t(i)]) << c.what << " point " << i;
            EXPECT_EQ(path.GetPoint(i).y, 100) << c.what << " point " << i;
            EXPECT_EQ(path.GetPoint(i).speed, 100) << c.what;
        }
        EXPECT_FALSE(path.GetClosed()) << c.what;
        ExpectMoverAt(100, 100, 90, c.what);
    }

    Place({});
    CPath untouched;
    untouched.AddPoint(1, 2, 3);
    for (double step : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(Motion_LinearPath(mover_, untouched, 200, 100, step, -3, false)) << step;
    EXPECT_EQ(untouched.GetPointCount(), 1);
    EXPECT_TRUE(untouched.GetClosed());
}

// A wall of three boxes standing right of the mover, across its line toward a goal to the right.
const WallAt kEastWall{117, 84, 1, 3};

TEST_F(MotionPlanningTest, APotentialStepTriesDirectionsAroundTheGoalsClockwiseSideFirst) {
    const struct {
        const char* what;
        MotionPotentialSettings settings;
        std::vector<WallAt> walls;
        float endX, endY, direction;
    } cases[] = {
        // Every try up to 80 degrees off meets the wall; of the pair at 90, the clockwise one
        // (down the screen) comes first.
        {"the first free pair", {180, 10, 1, true}, {kEastWall}, 100, 110, 270},
        // Only 30 degrees of turn are allowed, and the wall is in every such way.
        {"all blocked: a turn on the spot", {30, 10, 3, true}, {kEastWall}, 100, 100, 30},
        {"all blocked, not turning", {30, 10, 3, false}, {kEastWall}, 100, 100, 0},
        // Straight back is free, but the tries stop at 170 degrees off, where the walls above and
        // below are met.
        {"straight back is never tried", {180, 10, 1, true}, {kEastWall, {60, 84, 5, 1}, {60, 116, 5, 1}}, 100, 100, 180},
    };
    for (const auto& c : cases) {
        Place(c.walls);
        mover_->SetDirection(0);
        Motion_PotentialSettings(c.settings.maxRotation, c.settings.rotationStep, c.settings.lookAhead,
                                 c.settings.turnOnSpot);
        EXPECT_FALSE(Motion_PotentialStep(mover_, 300, 100, 10, -3, false)) << c.what;
        ExpectMoverAt(c.endX, c.endY, c.direction, c.what);
    }
}

TEST_F(MotionPlanningTest, APotentialStepArrivesWithinOneStep) {
    const struct {
        const char* what;
        std::vector<WallAt> walls;
        float endX, direction;
    } cases[] = {
        {"a free goal", {}, 103, 0},
        {"a blocked goal", {kBesideGoal}, 100, 90},
    };
    for (const auto& c : cases) {
        Place(c.walls);
        EXPECT_TRUE(Motion_PotentialStep(mover_, 103, 100, 5, -3, false)) << c.what;
        ExpectMoverAt(c.endX, 100, c.direction, c.what);
    }
}

TEST_F(MotionPlanningTest, APotentialPathEndsAtTheGoalOrGivesUp) {
    // Inside a wall every step is blocked: the mover turns on the spot, adding its place each time.
    const WallAt kAround{92, 92, 2, 2};
    const struct {
        const char* what;
        std::vector<WallAt> walls;
        double x, factor;
        bool arrived;
        int32_t points;  // -1: any
    } cases[] = {
        {"an open way", {}, 150, 1, true, 6},
        {"stalled for 101 moves", {kAround}, 300, 10, false, 1 + 101},
        {"a detour longer than the distance", {kEastWall}, 300, 1, false, -1},
    };
    for (const auto& c : cases) {
        Place(c.walls);
        // Facing the goal: turning toward it takes no detour.
        mover_->SetDirection(0);
        CPath path;
        EXPECT_EQ(Motion_PotentialPath(mover_, path, c.x, 100, 10, c.factor, -3, false), c.arrived) << c.what;
        if (c.points >= 0) {
            EXPECT_EQ(path.GetPointCount(), c.points) << c.what;
        }
        EXPECT_EQ(path.GetPoint(0).x, 100) << c.what << ": from the mover's place";
        EXPECT_FALSE(path.GetClosed()) << c.what;
        if (c.arrived) {
            EXPECT_EQ(path.GetPoint(path.GetPointCount() - 1).x, c.x) << c.what;
        }
        ExpectMoverAt(100, 100, 0, c.what);
    }

    // The detour ends with the move that takes it past 200 pixels.
    Place({kEastWall});
    CPath path;
    ASSERT_FALSE(Motion_PotentialPath(mover_, path, 300, 100, 10, 1, -3, false));
    EXPECT_GT(path.GetLength(), 200);
    path.DeletePoint(path.GetPointCount() - 1);
    EXPECT_LE(path.GetLength(), 200);

    CPath untouched;
    untouched.AddPoint(1, 2, 3);
    EXPECT_FALSE(Motion_PotentialPath(mover_, untouched, 300, 100, 10, 0.5, -3, false)) << "a factor below 1";
    EXPECT_FALSE(Motion_PotentialPath(mover_, untouched, 300, 100, 0, 2, -3, false)) << "no step";
    EXPECT_EQ(untouched.GetPointCount(), 1);
}

}  // namespace
