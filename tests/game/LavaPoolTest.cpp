// Lava pools as the level meets them: the spring chains along their edges, what disturbs them, the
// bubbles that rise inside, the picture drawn from all of it, and the volcano level whose pool a
// falling player splashes.
#include "core/variables/RunnerGlobals.h"
#include "game/PlayerRoom.h"
#include "simulation/particles/ParticleSystem.h"
#include "support/BatchCapture.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using harness::Value;

constexpr int kLava = 100, kBubble = 68, kLavaBall = 134, kLavaTurret = 442;
constexpr int kBubbleSprite = 731;
// GameMaker's noone, the instance handle that stands for no instance.
constexpr int kNoone = -4;
constexpr int kDrawEvent = 8;
constexpr int kVolcano = 63;

Value Num(double number) { return PlayerRoom::Num(number); }
Value Text(const std::string& text) { return PlayerRoom::Text(text); }

// Particles of the four systems 0 to 3 together. The room is shared, so tests compare the total
// before and after a step and never expect an absolute number.
int TotalParticles() {
    int total = 0;
    for (int system = 0; system < 4; ++system) total += ParticleSystem_CountParticles(system);
    return total;
}

// The room outlives each test, so a test may leave no pool, bubble or ball behind. The helpers
// drive single instances by hand, which keeps the rest of the room from moving between two checks.
class LavaPoolTest : public SharedPlayerRoomTest {
protected:
    static PlayerRoom& Room() { return *room_; }
    void TearDown() override {
        // Given an object instead of an instance, instance_destroy removes every instance of it,
        // however many a test made and even if an assertion ended it early.
        for (int object : {kLava, kBubble, kLavaBall}) Room().Call("instance_destroy", {Num(object)});
    }

    // A pool stretched to the size given before its Create runs, made as a room's code makes
    // instances; on a layer when one is named.
    static int Pool(double width, double height, double x = 200, double y = 100, const char* layer = nullptr) {
        // The size reaches the new instance as a scale of 16-pixel units: a width of 30 becomes
        // image_xscale 1.875. It is handed over with the creation call because Create already
        // sizes the chains from it; setting the scale afterwards would come too late.
        const Value scale = Room().Call(
            "json_parse",
            {Text("{\"image_xscale\": " + std::to_string(width / 16) + ", \"image_yscale\": " + std::to_string(height / 16) + "}")});
        // Without a layer the pool is made at depth 0. The layer matters to some tests, since it
        // decides which particle system a pool uses and whether it heeds lava balls.
        const Value made = layer ? Room().Call("instance_create_layer", {Num(x), Num(y), Text(layer), Num(kLava), scale})
                                 : Room().Call("instance_create_depth", {Num(x), Num(y), Num(0), Num(kLava), scale});
        return int(made.Number());
    }
    // Returns a snapshot of the array. It does not follow later updates, so a test has to call
    // this again after each Update it wants to look at.
    static std::vector<double> Array(int instance, const char* name) {
        const Value array = Room().game.var(instance, name);
        std::vector<double> values;
        const int length = int(Room().Call("array_length", {array}).Number());
        for (int i = 0; i < length; ++i) values.push_back(Room().Call("array_get", {array, Num(i)}).Number());
        return values;
    }
    static void SetElement(int instance, const char* name, int index, double value) {
        Room().Call("array_set", {Room().game.var(instance, name), Num(index), Num(value)});
    }
    // Runs user event 2 of this one instance, the tick step of pools and bubbles alike. Nothing
    // else in the room advances, unlike with game.run, which plays whole ticks and draws as well.
    static void Update(int instance, int ticks = 1) {
        for (int i = 0; i < ticks; ++i) Room().CallAs(instance, "event_user", {Num(2)});
    }
    // The pool's bubbles, with the number of ticks each has risen since it was made.
    static std::vector<double> BubbleAges(int pool) {
        // A bubble starts 4 pixels above the pool's lower edge and rises at a constant vsp, which
        // is negative. Its age is therefore the distance risen divided by the speed: 3 pixels at a
        // vsp of -0.2 make 15 ticks. Bubbles that belong to another pool are skipped.
        std::vector<double> ages;
        const double start = Room().Get(pool, "bbox_bottom") - 4;
        for (const int bubble : Room().game.instances(kBubble)) {
            if (Room().Get(bubble, "lavablock") != pool) continue;
            ages.push_back((start - Room().Get(bubble, "y")) / -Room().Get(bubble, "vsp"));
        }
        return ages;
    }
    // A lava ball with a box 6 pixels across around its origin, moving as given.
    static int Body(double x, double y, double hsp = 0, double vsp = 0) {
        // The bubble sprite serves only as the collision mask. The position passed in is the
        // ball's origin, and the tests work out the expected spring from it.
        const int body = Room().Create(x, y, kLavaBall, "Main");
        Room().Set(body, "mask_index", kBubbleSprite);
        Room().Set(body, "hsp", hsp);
        Room().Set(body, "vsp", vsp);
        return body;
    }
};

TEST_F(LavaPoolTest, ThePoolsSizeSetsItsChainsAndBubbles) {
    // Springs stand 4 pixels apart, so 64 x 32 gives 16 and 8, and a width of 30, which is 7.5
    // spacings, gives 8. The chance grows with the width at 0.005 per 16 pixels: 64 gives 0.02,
    // while 2000 would give 0.625 and is capped at 0.5.
    const struct {
        double width, height;
        double springs, springsV, chance;
    } kSizes[] = {
        {64, 32, 16, 8, 0.02},
        {30, 16, 8, 4, 0.009375},
        {2000, 32, 500, 8, 0.5},
        {12, 48, 3, 12, 0.00375},
    };
    for (const auto& s : kSizes) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        const int pool = Pool(s.width, s.height);
        EXPECT_EQ(Room().Get(pool, "springCount"), s.springs);
        EXPECT_EQ(Room().Get(pool, "springCount_v"), s.springsV);
        for (const char* name : {"springs", "springsVelocity", "springDeltaL", "springDeltaR", "springs2", "spring2DeltaR"}) {
            // Each array has one element more than the count, because a chain has a spring at both
            // ends: 16 spacings need elements 0 to 16. All are zero, so the warm-up leaves the
            // surface flat.
            EXPECT_EQ(Array(pool, name), std::vector<double>(size_t(s.springs) + 1, 0.0)) << name;
        }
        for (const char* name : {"springsL", "springsRVelocity", "springLDeltaR", "springRDeltaL"}) {
            EXPECT_EQ(Array(pool, name), std::vector<double>(size_t(s.springsV) + 1, 0.0)) << name;
        }
        // The pool stores only the chance per 16 pixels. The scaling by width and the cap are
        // worked out here.
        EXPECT_NEAR(Room().Call("clamp", {Num(Room().Get(pool, "bubble_spawn_chance") * s.width / 16), Num(0), Num(0.5)}).Number(),
                    s.chance, 1e-9);
        // The warm-up (positions are kept in single precision): every bubble left has risen a whole
        // number of steps, none more than five per pixel of height, and none is to pop unseen.
        for (const double age : BubbleAges(pool)) {
            EXPECT_NEAR(age, std::round(age), 0.01);
            EXPECT_GE(std::round(age), 1);
            // The warm-up's length depends on the height alone: a pool 32 high is run for 160
            // steps, so no bubble can be older than that.
            EXPECT_LE(std::round(age), s.height * 5);
        }
        for (const int bubble : Room().game.instances(kBubble)) EXPECT_EQ(Room().Get(bubble, "burst"), 1);
        EXPECT_NEAR(Room().Get(pool, "light_x_scale"), s.width / 160, 1e-6);
        // Both objects have to go before the next size, because the burst check above looks at
        // every bubble in the room and not just at those of the current pool.
        Room().Call("instance_destroy", {Num(kLava)});
        Room().Call("instance_destroy", {Num(kBubble)});
    }
}

TEST_F(LavaPoolTest, AWidePoolFillsWithBubblesOfEveryAgeOfItsWarmUp) {
    // At the cap of one bubble in two ticks, a tall pool keeps bubbles from its first steps; those
    // that reach the surface meanwhile pop without particles.
    const int before = TotalParticles();
    const int pool = Pool(2000, 100);
    EXPECT_EQ(TotalParticles(), before);
    const std::vector<double> ages = BubbleAges(pool);
    // An empty list has to end the test here, since max_element would return the end iterator and
    // the next lines would dereference it.
    ASSERT_FALSE(ages.empty());
    // Five steps per pixel of the height of 100 make 500 warm-up steps.
    EXPECT_LE(*std::max_element(ages.begin(), ages.end()), 500 + 1e-6);
    EXPECT_GT(*std::max_element(ages.begin(), ages.end()), 200);
    // At one bubble in two steps about 250 are made in 500 steps. The bound of 100 leaves room for
    // chance and for those that have already popped.
    EXPECT_GT(ages.size(), 100u);
}

TEST_F(LavaPoolTest, ANarrowPoolStillSpawnsBubbles) {
    const int pool = Pool(12, 48);
    // For a width of 12 this makes 0.75 a tick before the cap and 0.5 after it, so 200 ticks
    // without a single bubble are practically impossible.
    Room().Set(pool, "bubble_spawn_chance", 1);
    // The chance scales with the pool's width, so a tick may spawn nothing: tick until one does.
    const auto count = [&] {
        int n = 0;
        for (const int bubble : Room().game.instances(kBubble)) n += Room().Get(bubble, "lavablock") == pool;
        return n;
    };
    for (int tick = 0; tick < 200 && count() == 0; ++tick) Update(pool);
    const double left = Room().Get(pool, "bbox_left"), right = Room().Get(pool, "bbox_right");
    int bubbles = 0;
    for (const int bubble : Room().game.instances(kBubble)) {
        if (Room().Get(bubble, "lavablock") != pool) continue;
        ++bubbles;
        // Bubbles normally keep 8 pixels from both sides, but in a pool narrower than 16 the two
        // limits change places: with sides at 200 and 212 they are 208 and 204. Taking the smaller
        // and the larger keeps the range valid.
        EXPECT_GE(Room().Get(bubble, "x"), std::min(left + 8, right - 8));
        EXPECT_LE(Room().Get(bubble, "x"), std::max(left + 8, right - 8));
    }
    EXPECT_GE(bubbles, 1);
}

TEST_F(LavaPoolTest, ADisturbedSpringSpreadsToItsNeighbours) {
    const int pool = Pool(30, 16);
    ASSERT_EQ(Room().Get(pool, "springCount"), 8);
    // Element 4 is the middle of the nine, so the wave reaches neither end within two ticks and
    // has to stay symmetric.
    SetElement(pool, "springsVelocity", 4, -4);
    Update(pool);
    // Damping takes 5 percent of the velocity, -4 to -3.8, and the spring moves by that much. Then
    // 15 percent of the difference to each neighbour, 0.57, passes over, which leaves -3.8 + 2 *
    // 0.57 = -2.66. The spread changes velocity and displacement alike, so after one tick from
    // rest both arrays are equal.
    const std::vector<double> one = {0, 0, 0, -0.57, -2.66, -0.57, 0, 0, 0};
    // Now a pull back of 0.03 of the displacement joins in. The middle velocity becomes -2.66 *
    // 0.95 + 0.0798 = -2.4472 and the displacement -5.1072; the neighbours come to -1.0944.
    // Spreading 15 percent of the differences gives -3.90336 in the middle, -1.53216 beside it and
    // -0.16416 one further out.
    const std::vector<double> two = {0, 0, -0.16416, -1.53216, -3.90336, -1.53216, -0.16416, 0, 0};
    const std::vector<double> h1 = Array(pool, "springs"), v1 = Array(pool, "springsVelocity");
    ASSERT_EQ(h1.size(), one.size());
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_NEAR(h1[i], one[i], 1e-9) << i;
        EXPECT_NEAR(v1[i], one[i], 1e-9) << i;
    }
    Update(pool);
    const std::vector<double> h2 = Array(pool, "springs");
    for (size_t i = 0; i < two.size(); ++i) EXPECT_NEAR(h2[i], two[i], 1e-9) << i;
}

TEST_F(LavaPoolTest, AWaveCalmsDown) {
    const int pool = Pool(160, 48);
    SetElement(pool, "springsVelocity", 2, -8);
    // The largest displacement of any spring in any tick, so the limit at the end scales with the
    // wave that really ran and needs no fixed number.
    double peak = 0;
    for (int tick = 0; tick < 200; ++tick) {
        Update(pool);
        for (const double h : Array(pool, "springs")) peak = std::max(peak, std::fabs(h));
    }
    ASSERT_GT(peak, 1);
    for (const double h : Array(pool, "springs")) EXPECT_LT(std::fabs(h), peak / 100);
}

TEST_F(LavaPoolTest, OnlyTheTopOfATopOnlyPoolMoves) {
    const int pool = Pool(64, 64);
    Room().Set(pool, "only_top", 1);
    // Types 0 to 3 name the four edges. The body moves along both axes, so each edge finds a
    // motion to react to.
    for (int type = 0; type < 4; ++type) {
        const int body = Body(200 + 20, 100 + 20, 3, 3);
        Room().CallAs(pool, "scr_handle_lava_collision_type", {Num(body), Num(type)});
    }
    Update(pool, 5);
    for (const char* name : {"springs2", "springsL", "springsR"}) {
        SCOPED_TRACE(name);
        for (const double h : Array(pool, name)) EXPECT_EQ(h, 0);
    }
    // The ball is 20 pixels below the top, which is element 5 at 4 pixels a spring, and its hsp of
    // 3 gives -8. The side's displacements stay zero all the same, since only the top chain is
    // stepped.
    EXPECT_EQ(Array(pool, "springsLVelocity")[5], -8) << "the contact set the velocity all the same";
    EXPECT_NE(Array(pool, "springs")[5], 0);
}

TEST_F(LavaPoolTest, ALavaBallInTheTopBandSetsTheSpringAgainstItsMotion) {
    // Only the direction of the motion counts: a ball going down sets -8, one going up 8, and one
    // at rest 0.
    const struct {
        double vsp, velocity;
    } kBalls[] = {{3, -8}, {-3, 8}, {0, 0}};
    for (const auto& b : kBalls) {
        SCOPED_TRACE(b.vsp);
        const int pool = Pool(64, 32);
        // A value no contact produces. It shows that the velocity is overwritten, not added to,
        // and that even a resting ball writes its 0.
        SetElement(pool, "springsVelocity", 2, 99);
        // 9 pixels from the left edge is 2.25 springs, so element 2 is the one hit.
        Body(200 + 9, 100 + 8, 0, b.vsp);
        Room().CallAs(pool, "scr_handle_lava_collision_all", {Num(kLavaBall)});
        EXPECT_EQ(Array(pool, "springsVelocity")[2], b.velocity);
        Room().Call("instance_destroy", {Num(kLava)});
        // The collision call takes the object and so covers every ball in the room; one left from
        // the previous round would write to the same spring.
        Room().Call("instance_destroy", {Num(kLavaBall)});
    }
}

TEST_F(LavaPoolTest, TheEndSpringsTakeHalfTheStrength) {
    const int pool = Pool(64, 32);
    // The origin lies left of the pool; the box reaches into the top band.
    Body(200 - 2, 100 + 4, 0, 2);
    Room().CallAs(pool, "scr_handle_lava_collision", {Num(kLavaBall)});
    const std::vector<double> top = Array(pool, "springsVelocity");
    // The position left of the pool is limited to element 0, and an end spring takes 4 instead of
    // 8.
    EXPECT_EQ(top[0], -4);
    // All other elements are still zero, so a contact writes to a single spring and the spreading
    // is left to the update.
    EXPECT_EQ(std::count(top.begin(), top.end(), 0.0), long(top.size()) - 1);
    Room().Call("instance_destroy", {Num(kLavaBall)});

    Body(200 + 64, 100 + 4, 0, 2);
    Room().CallAs(pool, "scr_handle_lava_collision", {Num(kLavaBall)});
    // 64 pixels in is element 16, the last of the 17, and it takes half the strength just as the
    // first does.
    EXPECT_EQ(Array(pool, "springsVelocity")[16], -4);
    Room().Call("instance_destroy", {Num(kLavaBall)});

    Body(200 + 33, 100 + 4, 0, 2);
    Room().CallAs(pool, "scr_handle_lava_collision", {Num(kLavaBall)});
    EXPECT_EQ(Array(pool, "springsVelocity")[8], -8) << "a spring between two neighbours";
}

TEST_F(LavaPoolTest, OneBodyOverACornerDisturbsBothEdges) {
    const int pool = Pool(64, 32);
    // 6 pixels from both edges is 1.5 springs, which rounds to element 2 on the top and on the
    // left. Each edge answers to its own axis: vsp 1 sets -8 on the top, hsp -2 sets 8 on the
    // left.
    Body(200 + 6, 100 + 6, -2, 1);
    Room().CallAs(pool, "scr_handle_lava_collision", {Num(kLavaBall)});
    EXPECT_EQ(Array(pool, "springsVelocity")[2], -8);
    EXPECT_EQ(Array(pool, "springsLVelocity")[2], 8);
    for (const char* name : {"springs2Velocity", "springsRVelocity"}) {
        for (const double v : Array(pool, name)) EXPECT_EQ(v, 0) << name;
    }
}

TEST_F(LavaPoolTest, NoContactForABadTypeOrNoInstance) {
    const int pool = Pool(64, 32);
    const int body = Body(200 + 20, 100 + 4, 2, 2);
    const struct {
        // Types 4 and -1 lie just outside the valid 0 to 3; the other two calls pass a valid type
        // but no instance.
        double instance, type;
    } kCalls[] = {{double(body), 4}, {double(body), -1}, {kNoone, 0}, {kNoone, 2}};
    for (const auto& c : kCalls) Room().CallAs(pool, "scr_handle_lava_collision_type", {Num(c.instance), Num(c.type)});
    // The pool ends at x 264, so at 500 the ball no longer touches it. The velocities are checked
    // once after all five calls, since any contact would have left a trace.
    Room().Set(body, "x", 500);
    Room().CallAs(pool, "scr_handle_lava_collision", {Num(body)});
    for (const char* name : {"springsVelocity", "springs2Velocity", "springsLVelocity", "springsRVelocity"}) {
        for (const double v : Array(pool, name)) EXPECT_EQ(v, 0) << name;
    }
}

TEST_F(LavaPoolTest, APoolInFrontIgnoresLavaBalls) {
    // Both pools cover the same place and meet the same ball, so the layer is the only difference
    // between them.
    const int front = Pool(64, 32, 200, 100, "Objects_Front");
    const int back = Pool(64, 32, 200, 100, "Main");
    EXPECT_EQ(Room().Get(front, "particle_sys"), 0);
    EXPECT_EQ(Room().Get(back, "particle_sys"), 2);
    Body(200 + 20, 100 + 4, 0, 3);
    Update(front);
    Update(back);
    for (const double v : Array(front, "springsVelocity")) EXPECT_EQ(v, 0);
    // Only inequality is checked, because the update also steps the chain and the contact's plain
    // 8 need not survive it.
    EXPECT_NE(Array(back, "springsVelocity")[5], 0);
}

TEST_F(LavaPoolTest, ABubbleFadesInAndRises) {
    const int pool = Pool(64, 64);
    // Clears the bubbles of the warm-up, so that the one made by hand, with a known speed and
    // pool, is the only one.
    Room().Call("instance_destroy", {Num(kBubble)});
    const int bubble = Room().Create(220, 150, kBubble, "Main");
    EXPECT_EQ(Room().Get(bubble, "image_alpha"), 0);
    Room().Set(bubble, "lavablock", pool);
    Room().Set(bubble, "vsp", -0.3);
    Update(bubble);
    EXPECT_NEAR(Room().Get(bubble, "image_alpha"), 0.05, 1e-9);
    Update(bubble, 9);
    // Ten ticks at 0.3 pixels take it from 150 to 147. The tolerance is wide because positions are
    // kept in single precision.
    EXPECT_NEAR(Room().Get(bubble, "y"), 147, 1e-4);
    Update(bubble, 10);
    // Twenty ticks of 0.05 each make it fully opaque.
    EXPECT_NEAR(Room().Get(bubble, "image_alpha"), 1, 1e-6);

    // A rising pool carries its bubbles along.
    Room().Set(pool, "moving", 1);
    Room().Set(pool, "spd", 1);
    for (const double rise : {-0.2, -0.4}) {
        Room().Set(bubble, "vsp", rise);
        const double before = Room().Get(bubble, "y");
        Update(bubble);
        // rise is negative, so 1 - rise adds the pool's one pixel to the bubble's own: 1.2 for
        // -0.2 and 1.4 for -0.4. The pool itself is not updated here; the bubble takes moving and
        // spd from it.
        EXPECT_NEAR(before - Room().Get(bubble, "y"), 1 - rise, 1e-4);
    }
}

TEST_F(LavaPoolTest, ABubbleThatLeavesPopsWithABurstUnlessTheWarmUpMadeIt) {
    for (const bool burst : {true, false}) {
        SCOPED_TRACE(burst);
        const int pool = Pool(64, 32);
        Room().Call("instance_destroy", {Num(kBubble)});
        // Ten pixels above the surface, so the very first update finds the bubble outside its
        // pool.
        const int bubble = Room().Create(220, 100 - 10, kBubble, "Main");
        Room().Set(bubble, "lavablock", pool);
        Room().Set(bubble, "particle_sys", 2);
        Room().Set(bubble, "burst", burst);
        const int before = TotalParticles();
        Update(bubble);
        EXPECT_TRUE(Room().game.instances(kBubble).empty());
        // The bubble goes in both cases; the flag decides only whether its four particles appear.
        EXPECT_EQ(TotalParticles() - before, burst ? 4 : 0);
        Room().Call("instance_destroy", {Num(kLava)});
    }
}

TEST_F(LavaPoolTest, TheSpringTextureHoldsEachDisplacementAsAPixel) {
    const int pool = Pool(64, 32);
    // Springs without pull, damping or spread keep the displacements they are given.
    for (const char* name : {"k", "d", "spread"}) Room().Set(pool, name, 0);
    const double kDisplacements[] = {-3.25, 0, 1.5};
    // Red holds the whole part rounded down plus 128, green the fraction in 256ths. -3.25 is -4 +
    // 0.75, which gives red 124 and green 192; 1.5 gives 129 and 128; 0 gives 128 and 0. Red is
    // the lowest byte of a colour, hence green times 256.
    const double kTexels[] = {124 + 192 * 256, 128, 129 + 128 * 256};
    for (int i = 0; i < 3; ++i) SetElement(pool, "springs", i, kDisplacements[i]);
    // The surfaces are filled while drawing, so a whole tick of the game is needed, not just the
    // pool's update.
    Room().game.run(1);
    const Value springs = Room().game.var(pool, "srf_spring");
    ASSERT_EQ(Room().Call("surface_exists", {springs}).Number(), 1);
    EXPECT_EQ(Room().Call("surface_get_width", {springs}).Number(), 1000);
    EXPECT_EQ(Room().Call("surface_get_height", {springs}).Number(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Room().Call("surface_getpixel", {springs, Num(i), Num(0)}).Number(), kTexels[i]) << i;
        // The extended call adds alpha as the top byte, here fully opaque. The shift is unsigned
        // because 255 in that byte does not fit a signed 32-bit integer.
        EXPECT_EQ(Room().Call("surface_getpixel_ext", {springs, Num(i), Num(0)}).Number(), kTexels[i] + 255.0 * (1u << 24));
    }
    for (const char* name : {"waterSurface", "resizeSurface"}) {
        const Value surface = Room().game.var(pool, name);
        EXPECT_EQ(Room().Call("surface_get_width", {surface}).Number(), 128) << name;
        EXPECT_EQ(Room().Call("surface_get_height", {surface}).Number(), 96) << name;
    }
    EXPECT_NEAR(Room().Get(pool, "pW"), 1.0 / 128, 1e-9);
    EXPECT_NEAR(Room().Get(pool, "pH"), 1.0 / 96, 1e-9);
}

TEST_F(LavaPoolTest, OnlyThePlayfieldViewDrawsThePoolAndTheLightViewItsGlow) {
    const int pool = Pool(64, 32);
    // The current view is global state of the runner, so it has to be put back before the shared
    // room is used again.
    const int32_t saved = g_GameState.viewCurrent;
    for (const int view : {0, 1, 2, 4}) {
        SCOPED_TRACE(view);
        g_GameState.viewCurrent = view;
        BatchCapture capture;
        Room().CallAs(pool, "event_perform", {Num(kDrawEvent), Num(0)});
        int vertices = 0;
        for (const CapturedBatch& batch : capture.Take()) vertices += batch.count;
        // One sprite is two triangles, which makes six vertices.
        EXPECT_EQ(vertices, view == 1 ? 6 : 0) << "one sprite, the glow, in the light view";
    }
    g_GameState.viewCurrent = saved;
    // Still -1 after the loop: drawing in the views 0, 1, 2 and 4 does not even create the pool's
    // surface.
    EXPECT_EQ(Room().Get(pool, "waterSurface"), -1);
    EXPECT_EQ(Room().Get(pool, "light_sprite"), 410);
}

// The window-sized surfaces follow a change of scale, so that they keep covering the window.
TEST_F(LavaPoolTest, TheWindowSizedSurfacesFollowTheScale) {
    const int pool = Pool(64, 32);
    // Scale 1 comes last, so the shared room is left at it for the tests that follow.
    for (const double scale : {2.0, 1.0}) {
        SCOPED_TRACE(scale);
        Room().Call("scr_change_setting_scale", {Num(scale)});
        // The surfaces take their new size only when the pool is next drawn: 1280 x 720 at scale
        // 2, then 640 x 360 again.
        Room().game.run(1);
        for (const char* name : {"srf_mask", "srf_bubbles", "srf_final"}) {
            const Value surface = Room().game.var(pool, name);
            EXPECT_EQ(Room().Call("surface_get_width", {surface}).Number(), 640 * scale) << name;
            EXPECT_EQ(Room().Call("surface_get_height", {surface}).Number(), 360 * scale) << name;
        }
    }
}

}  // namespace

namespace {

// The frame just presented, through the runner's own screen capture, against the golden.
void ExpectGolden(Level& level, const std::string& golden) {
    // The capture goes through the game's save area and is read back from there. A failed
    // assertion leaves only this helper; the calling test goes on.
    const std::string name = golden + ".png";
    level.game.call("screen_save", {Text(name)});
    testimage::Image image;
    ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + name, &image));
    EXPECT_TRUE(testimage::MatchesGolden(image, golden));
}

TEST(LavaLevelTest, AtRestBubblesBulgeFromTheSurface) {
    Level level({}, kVolcano);
    ASSERT_TRUE(level.entered);
    const std::vector<int> pools = level.game.instances(kLava);
    ASSERT_EQ(pools.size(), 1u);
    // Level has a Get of its own that reads the player and hides the inherited one, so reading
    // another instance needs the base class named.
    const double top = level.PlayerRoom::Get(pools[0], "y");
    // A bubble about to pop sticks out of the surface by half its size.
    ASSERT_TRUE(level.game.run_until(
        [&] {
            for (const int bubble : level.game.instances(kBubble)) {
                if (level.PlayerRoom::Get(bubble, "y") < top + 1) return true;
            }
            return false;
        },
        300));
    ExpectGolden(level, "game_lava_pool_rest");
}

TEST(LavaLevelTest, APlayerWhoWalksOffTheLedgeDiesInThePoolAndSplashesIt) {
    Level level("frame 4 hold D 600\n", kVolcano);
    ASSERT_TRUE(level.entered);
    ASSERT_NE(level.id, 0);
    const std::vector<int> pools = level.game.instances(kLava);
    ASSERT_EQ(pools.size(), 1u);
    const int pool = pools[0];
    EXPECT_EQ(level.PlayerRoom::Get(pool, "sprite_width"), 160);
    EXPECT_EQ(level.PlayerRoom::Get(pool, "sprite_height"), 48);
    EXPECT_EQ(level.PlayerRoom::Get(pool, "only_top"), 0);
    const std::vector<int> turrets = level.game.instances(kLavaTurret);
    EXPECT_EQ(turrets.size(), 6u);
    for (const int turret : turrets) {
        EXPECT_EQ(level.PlayerRoom::Get(turret, "shoot_interval"), 75);
        const double dx = level.PlayerRoom::Get(turret, "x") - level.PlayerRoom::Get(pool, "x");
        const double dy = level.PlayerRoom::Get(turret, "y") - level.PlayerRoom::Get(pool, "y");
        EXPECT_TRUE(dx >= 0 && dx < 160 && dy >= 0 && dy < 48) << "a turret in the pool";
    }
    EXPECT_FALSE(level.game.instances(kBubble).empty()) << "bubbles from the first frame";
    // The limit of 400 ticks lies well within the 600 frames the key is held, so the player is
    // still walking whenever this ends.
    ASSERT_TRUE(level.game.run_until([&] { return level.game.global("death").Number() != 0; }, 400));
    const double x = level.Get("x"), left = level.PlayerRoom::Get(pool, "x");
    // The same mapping as in the pool, one spring every 4 pixels, with the player's x limited to
    // the pool's width of 160: 50 pixels in is 12.5, which rounds to element 13, and anything left
    // of the pool gives 0.
    const int nearest = int(std::lround(std::clamp(x - left, 0.0, 160.0) / 4));
    const Value velocities = level.game.var(pool, "springsVelocity");
    EXPECT_NE(level.Call("array_get", {velocities, Num(nearest)}).Number(), 0) << "spring " << nearest;
    // Right after the contact only the springs near the player have moved; ten more ticks let the
    // splash grow and spread before the picture is taken.
    level.game.run(10);
    ExpectGolden(level, "game_lava_pool_splash");
}

}  // namespace
