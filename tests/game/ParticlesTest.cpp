// The particles of play: the controller's four systems and their renderers, the emitter scripts
// that every object streams and bursts through, the launched player's trail, lava motes, rain and
// the inner-particle records.
#include "core/variables/RunnerGlobals.h"
#include "game/PlayerRoom.h"
#include "graphics/batch/VertexBatch.h"
#include "simulation/particles/ParticleSystem.h"
#include "simulation/particles/ParticleSystemRecord.h"
#include "simulation/particles/ParticleType.h"
#include "support/BatchCapture.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using harness::Value;

// The renderers come in two kinds: kRenderer serves slots 0 to 2, kSurfaceRenderer serves slot 3.
constexpr int kEntity = 435, kController = 140, kRenderer = 357, kSurfaceRenderer = 226;
constexpr int kRainControl = 198, kLavaEmitter = 525;
// The first two form a pair for event_perform, type and then number; the draw event is performed
// with number 0.
constexpr int kOtherEvent = 7, kRoomEnd = 5, kDrawEvent = 8;
constexpr int kDot = 163;
// Its three colour bytes all differ, so a swap of the red and blue channels could not pass for a
// match.
constexpr int kMarker = 0x3c7b2a;  // a colour nothing else in the room is drawn in
// Indexed by system number, front to back: slot 0 draws in front, slot 3 is the background.
const char* const kLayers[] = {"Pixelate_Front", "Pixelate_Middle", "Pixelate_Back", "Pixelate_Background"};

Value Num(double number) { return PlayerRoom::Num(number); }
Value Text(const std::string& text) { return PlayerRoom::Text(text); }

// Particles drawn in the marker colour among what reached the vertex batch.
int MarkedQuads(BatchCapture& capture) {
    // Vertices are counted rather than quads, because a batch holds a plain run of them.
    int vertices = 0;
    for (const CapturedBatch& batch : capture.Take()) {
        // A batch of another format has another vertex layout, so reading it as VertexTextured
        // would give meaningless colours.
        if (batch.format != VERTEX_FORMAT_TEXTURED) continue;
        for (int32_t i = 0; i < batch.count; ++i) {
            // The mask drops the top byte, the alpha, so a half-transparent particle still counts
            // as marked.
            if ((batch.At<VertexTextured>(i).colour & 0xffffff) == uint32_t(kMarker)) ++vertices;
        }
    }
    // A quad is two triangles, six vertices: ten particles leave 60 marked vertices and give 10.
    return vertices / 6;
}

// A missing emitter and an empty one both give 0, so a test that must tell them apart checks the
// record for null itself.
size_t ParticlesOf(int system, int emitter) {
    const CParticleEmitter* record = ParticleSystem_GetEmitter(system, emitter);
    return record ? record->particles.size() : 0;
}

int TotalParticles() {
    int total = 0;
    for (int system = 0; system < 4; ++system) total += ParticleSystem_CountParticles(system);
    return total;
}

// The tests share one running room through the static room_, so particles, types, instances and
// globals outlive the test that made them. That is why the tests below destroy their types and
// owners, put back the view and the pause, and clear the systems before they count.
class ParticlesTest : public SharedPlayerRoomTest {
protected:
    static Value Call(const char* name, std::initializer_list<Value> args = {}) { return room_->Call(name, args); }
    // Runs the script as the given instance. The emitter scripts depend on it: they take their
    // default centre from the caller's position and keep their records in the caller's
    // list_emitters.
    static Value CallAs(int instance, const char* name, std::initializer_list<Value> args = {}) {
        return room_->CallAs(instance, name, args);
    }
    static int Controller() { return int(room_->game.global("particle_controller").Number()); }
    // The controller holds its renderers in an array indexed by system number, so the slot serves
    // both to pick the system and to find who draws it.
    static int Renderer(int slot) {
        return int(Call("array_get", {room_->game.var(Controller(), "renderer"), Num(slot)}).Number());
    }
    // A dot in the marker colour that lives long and moves as asked.
    static int MarkerType(double speed = 0) {
        // The caller owns the returned type and has to destroy it, or it stays in the catalogue
        // that other tests count.
        const int type = int(Call("part_type_create").Number());
        Call("part_type_sprite", {Num(type), Num(kDot), Num(0), Num(0), Num(0)});
        // Minimum and maximum are equal and growth and wiggle are zero here and for the speed, so
        // the particles of one type behave alike.
        Call("part_type_size", {Num(type), Num(0.25), Num(0.25), Num(0), Num(0)});
        Call("part_type_color1", {Num(type), Num(kMarker)});
        Call("part_type_speed", {Num(type), Num(speed), Num(speed), Num(0), Num(0)});
        // The longest run of updates in these tests is 400 ticks, so with a life of 1000 no marker
        // particle dies of age and counts can be compared exactly.
        Call("part_type_life", {Num(type), Num(1000), Num(1000)});
        return type;
    }
    static int Entity(double x, double y) { return room_->Create(x, y, kEntity, "Main"); }
    // The list holds one array per stream: system, emitter, width, height, shape and distribution,
    // in that order. Bursts leave no record in it.
    static Value Emitters(int owner) { return room_->game.var(owner, "list_emitters"); }
    static double ListSize(const Value& list) { return Call("ds_list_size", {list}).Number(); }
    // Element i of the owner's newest emitter record.
    static double Newest(int owner, int i) {
        // New records are appended, so the last one belongs to the latest stream. The owner must
        // have at least one, as an empty list would ask for index -1.
        const Value list = Emitters(owner);
        const Value record = Call("ds_list_find_value", {list, Num(ListSize(list) - 1)});
        return Call("array_get", {record, Num(i)}).Number();
    }
    // Steps one system by hand without running a frame, so nothing else in the room moves and the
    // tick count is exact.
    static void Update(int system, int times) {
        for (int i = 0; i < times; ++i) Call("part_system_update", {Num(system)});
    }
    // Every particle of the four systems goes; the rain's stream stays.
    static void ClearAll() {
        for (int system = 0; system < 4; ++system) Call("part_particles_clear", {Num(system)});
    }
};

TEST_F(ParticlesTest, TheControllerKeepsFourSystemsThatOnlyItStepsAndDraws) {
    // Controller() reads a single global, so the checks below speak for the whole room only if
    // there is just one controller.
    ASSERT_EQ(room_->game.instances(kController).size(), 1u);
    const Value systems = room_->game.var(Controller(), "systems");
    ASSERT_EQ(Call("array_length", {systems}).Number(), 4);
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        // The system ids equal the slots 0 to 3. The other tests rely on this when they pass a
        // slot number where a system id is wanted.
        EXPECT_EQ(Call("array_get", {systems, Num(slot)}).Number(), slot);
        EXPECT_EQ(Call("layer_get_name", {Call("part_system_get_layer", {Num(slot)})}).Text(), kLayers[slot]);
        const CParticleSystem* system = ParticleSystem_Get(slot);
        ASSERT_NE(system, nullptr);
        // With either flag on, the runtime would step or draw the system by itself on top of what
        // the controller and its renderers do.
        EXPECT_FALSE(system->automaticUpdate);
        EXPECT_FALSE(system->automaticDraw);
        const int renderer = Renderer(slot);
        EXPECT_EQ(room_->Get(renderer, "object_index"), slot < 3 ? kRenderer : kSurfaceRenderer);
        EXPECT_EQ(room_->Get(renderer, "system"), slot);
        EXPECT_EQ(room_->Get(renderer, "depth"), Call("layer_get_depth", {Text(kLayers[slot])}).Number())
            << "drawn at its band's depth";
        if (slot < 3) {
            EXPECT_EQ(room_->Get(renderer, "view_layer"), 3);
        }
    }
}

// Each renderer's Draw runs in every view; it draws its system in one only: the playfield view for
// the front, middle and back, the background view for the background, into its effects surface.
TEST_F(ParticlesTest, EachRendererDrawsItsSystemInOneViewOnly) {
    room_->game.run(1);  // a frame, whose pre-draw makes the effects surface
    ClearAll();
    const int type = MarkerType();
    for (int slot = 0; slot < 4; ++slot) Call("part_particles_create", {Num(slot), Num(100), Num(60), Num(type), Num(1)});
    // The current view is global state that the loop overwrites by hand, so it is put back before
    // any further frame runs.
    const int32_t saved = g_GameState.viewCurrent;
    for (int slot = 0; slot < 4; ++slot) {
        for (int view = 0; view < 7; ++view) {
            SCOPED_TRACE(std::to_string(slot) + " in view " + std::to_string(view));
            g_GameState.viewCurrent = view;
            // A fresh capture for each pair of slot and view keeps one draw from being counted in
            // the next.
            BatchCapture capture;
            CallAs(Renderer(slot), "event_perform", {Num(kDrawEvent), Num(0)});
            // The comparison binds before the conditional, so one quad is expected where the view
            // is the right one and none elsewhere: slot 2 gives 1 in view 3 and 0 in view 0, slot
            // 3 the reverse.
            EXPECT_EQ(MarkedQuads(capture), view == (slot < 3 ? 3 : 0) ? 1 : 0);
        }
    }
    g_GameState.viewCurrent = saved;
    // Slot 3 draws into a surface, so it has to reset the target afterwards; -1 means that no
    // surface is set.
    EXPECT_EQ(Call("surface_get_target").Number(), -1) << "the target is the view's again";
    // In a frame the background particle lies in the effects surface's own pixels.
    const auto pixel = [&] {
        return Call("surface_getpixel", {room_->game.global("surf_background_effects"), Num(100), Num(60)}).Number();
    };
    // A frame without particles comes first, to show that the pixel does not hold the marker
    // colour already. Otherwise the match further down would prove nothing.
    ClearAll();
    room_->game.run(1);
    EXPECT_NE(pixel(), kMarker);
    Call("part_particles_create", {Num(3), Num(100), Num(60), Num(type), Num(1)});
    room_->game.run(1);
    EXPECT_EQ(pixel(), kMarker)
        << "the dot is white, so the particle shows its type's colour";
    ClearAll();
    Call("part_type_destroy", {Num(type)});
}

TEST_F(ParticlesTest, AStreamLeftAtItsDefaultsIsAPointAtTheCallerEmittingOneATick) {
    const int type = MarkerType();
    const struct {
        const char* what;
        // An empty vector stands for a call with the two arguments missing, which a script may
        // handle by another path than two arguments that are present but undefined.
        std::vector<Value> centre;
    } kCases[] = {{"x and y left out", {}}, {"x and y passed as undefined", {Value(), Value()}}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const int owner = Entity(200, 150);
        if (c.centre.empty()) {
            CallAs(owner, "particles_create_stream", {Num(type), Num(2), Num(1)});
        } else {
            CallAs(owner, "particles_create_stream", {Num(type), Num(2), Num(1), c.centre[0], c.centre[1]});
        }
        ASSERT_EQ(ListSize(Emitters(owner)), 1);
        EXPECT_EQ(Newest(owner, 0), 2);
        const int emitter = int(Newest(owner, 1));
        // Width and height are 0, the shape is 1, the ellipse, and the distribution 0, linear.
        // Elements 0 and 1, the system and the emitter, are read just above.
        for (const auto& [i, value] : {std::pair{2, 0}, {3, 0}, {4, 1}, {5, 0}}) EXPECT_EQ(Newest(owner, i), value) << i;
        const CParticleEmitter* record = ParticleSystem_GetEmitter(2, emitter);
        ASSERT_NE(record, nullptr);
        // With no width or height the region shrinks to the owner's own position, (200, 150), so
        // both edges coincide on each axis.
        EXPECT_EQ(record->xmin, 200);
        EXPECT_EQ(record->xmax, 200);
        EXPECT_EQ(record->ymin, 150);
        EXPECT_EQ(record->ymax, 150);
        EXPECT_EQ(record->shape, PARTICLE_REGION_ELLIPSE);
        EXPECT_EQ(record->distribution, PARTICLE_DISTRIBUTION_LINEAR);
        EXPECT_EQ(record->streamType, type);
        // The growth is measured, not the total, so the check does not depend on what the emitter
        // held before the three ticks.
        const size_t before = ParticlesOf(2, emitter);
        Update(2, 3);
        EXPECT_EQ(ParticlesOf(2, emitter), before + 3);
        Call("instance_destroy", {Num(owner)});
        EXPECT_FALSE(ParticleEmitter_Exists(2, emitter)) << "the entity's clean-up ends its streams";
    }
    ClearAll();
    Call("part_type_destroy", {Num(type)});
}

TEST_F(ParticlesTest, ANegativeNumberIsAChanceOfOne) {
    const int type = MarkerType();
    const int owner = Entity(200, 150);
    CallAs(owner, "particles_create_stream", {Num(type), Num(2), Num(-2)});
    const int emitter = int(Newest(owner, 1));
    Update(2, 400);
    const size_t streamed = ParticlesOf(2, emitter);
    // At one chance in two, 400 ticks give 200 particles on average with a standard deviation of
    // 10. The bounds lie five deviations out, so a chance failure is very unlikely.
    EXPECT_GT(streamed, 150u) << "about one tick in two";
    EXPECT_LT(streamed, 250u);
    int total = 0;
    for (int i = 0; i < 40; ++i) {
        // Particles of former bursts are still alive in system 1, so what one burst made is the
        // difference between two counts.
        const int before = ParticleSystem_CountParticles(1);
        CallAs(owner, "particles_create_burst", {Num(type), Num(1), Num(-4)});
        const int made = ParticleSystem_CountParticles(1) - before;
        EXPECT_TRUE(made == 0 || made == 1) << made;
        total += made;
    }
    // At one in four, 40 bursts make about 10 particles. The odds of none at all are 0.75 to the
    // 40th power, about one in 100,000.
    EXPECT_GT(total, 0);
    EXPECT_LT(total, 40);
    EXPECT_EQ(ListSize(Emitters(owner)), 1) << "a burst records nothing";
    Call("instance_destroy", {Num(owner)});
    ClearAll();
    Call("part_type_destroy", {Num(type)});
}

TEST_F(ParticlesTest, AnUpdateCentresEveryEmitterOfTheCallerKeepingItsOwnRegion) {
    const int type = MarkerType();
    const int owner = Entity(200, 150);
    // The arguments after the amount are the centre x and y, width, height, shape and
    // distribution. The centre given here differs from the owner's position, yet the update below
    // replaces it.
    CallAs(owner, "particles_create_stream", {Num(type), Num(2), Num(1), Num(10), Num(20), Num(10), Num(4), Num(0), Num(1)});
    const int wide = int(Newest(owner, 1));
    // Undefined values in the middle of the list take their defaults, so this one is centred on
    // its owner and has no height, while the width, shape and distribution after them still count.
    CallAs(owner, "particles_create_stream", {Num(type), Num(1), Num(1), Value(), Value(), Num(6), Value(), Num(2), Num(2)});
    const int line = int(Newest(owner, 1));
    CallAs(owner, "particles_update", {Num(300), Num(50)});
    const struct {
        int system, emitter;
        float xmin, xmax, ymin, ymax;
        int shape, distribution;
    } kExpected[] = {{2, wide, 295, 305, 48, 52, 0, 1}, {1, line, 297, 303, 50, 50, 2, 2}};
    for (const auto& e : kExpected) {
        SCOPED_TRACE(e.system);
        const CParticleEmitter* record = ParticleSystem_GetEmitter(e.system, e.emitter);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->xmin, e.xmin);
        EXPECT_EQ(record->xmax, e.xmax);
        EXPECT_EQ(record->ymin, e.ymin);
        EXPECT_EQ(record->ymax, e.ymax);
        EXPECT_EQ(record->shape, e.shape);
        EXPECT_EQ(record->distribution, e.distribution);
    }
    Call("instance_destroy", {Num(owner)});
    Call("part_type_destroy", {Num(type)});
}

// An ended emitter's slot goes to the next emitter of its system, whoever makes it; the owner that
// streams again afterwards must not move that one.
TEST_F(ParticlesTest, AfterDestroyingItsEmittersAnOwnerMovesOnlyItsNewOnes) {
    const int type = MarkerType();
    const int owner = Entity(100, 100), neighbour = Entity(500, 200);
    Update(2, 1);  // ended emitters of earlier tests free their slots
    CallAs(owner, "particles_create_stream", {Num(type), Num(2), Num(1)});
    const int ended = int(Newest(owner, 1));
    CallAs(owner, "particles_destroy");
    EXPECT_EQ(ListSize(Emitters(owner)), 0);
    // Destroying only ends the emitter; its slot becomes free when the system is next stepped, so
    // without this tick the neighbour would get another slot.
    Update(2, 1);
    CallAs(neighbour, "particles_create_stream", {Num(type), Num(2), Num(1)});
    // The rest of the test means something only if the slot really was reused, so it stops here
    // when it was not.
    ASSERT_EQ(Newest(neighbour, 1), ended) << "the slot is handed on";
    CallAs(owner, "particles_create_stream", {Num(type), Num(2), Num(1)});
    CallAs(owner, "particles_update", {Num(40), Num(30)});
    const CParticleEmitter* theirs = ParticleSystem_GetEmitter(2, ended);
    // Still at the neighbour's own position. A stale record left in the owner's list would have
    // pulled this emitter to (40, 30).
    EXPECT_EQ(theirs->xmin, 500);
    EXPECT_EQ(theirs->ymin, 200);
    const CParticleEmitter* mine = ParticleSystem_GetEmitter(2, int(Newest(owner, 1)));
    EXPECT_EQ(mine->xmin, 40);
    EXPECT_EQ(mine->ymin, 30);
    for (const int instance : {owner, neighbour}) Call("instance_destroy", {Num(instance)});
    Call("part_type_destroy", {Num(type)});
}

TEST_F(ParticlesTest, ABurstsParticlesLiveOnAndAreDrawnAfterItsEmitterWent) {
    ClearAll();
    const int type = MarkerType(1);
    const int owner = Entity(250, 100);
    CallAs(owner, "particles_create_burst", {Num(type), Num(2), Num(10)});
    EXPECT_EQ(ParticleSystem_CountParticles(2), 10);
    // Twenty ticks pass between the burst and the draw, far fewer than the particles' life of
    // 1000, so all ten must still be there.
    Update(2, 20);
    EXPECT_EQ(ParticleSystem_CountParticles(2), 10);
    const int32_t saved = g_GameState.viewCurrent;
    // View 3 is the one in which the renderers of slots 0 to 2 draw; in another view the capture
    // would hold no marked quads.
    g_GameState.viewCurrent = 3;
    BatchCapture capture;
    CallAs(Renderer(2), "event_perform", {Num(kDrawEvent), Num(0)});
    EXPECT_EQ(MarkedQuads(capture), 10);
    g_GameState.viewCurrent = saved;
    Call("instance_destroy", {Num(owner)});
    ClearAll();
    Call("part_type_destroy", {Num(type)});
}

// The systems step in the gameplay tick, which the pause stops; the drawing goes on.
TEST_F(ParticlesTest, WhilePausedParticlesHangStillAndAreStillDrawn) {
    ClearAll();
    const int type = MarkerType(1);
    Call("part_particles_create", {Num(1), Num(300), Num(100), Num(type), Num(5)});
    const CParticleSystem* system = ParticleSystem_Get(1);
    // Age tells whether the system was stepped at all, independently of speed or direction. The
    // values are copied out so that two moments can be compared.
    const auto ages = [&] {
        std::vector<int> values;
        for (const auto& emitter : system->emitters) {
            for (const CParticle& particle : emitter->particles) values.push_back(particle.age);
        }
        return values;
    };
    room_->SetGlobal("pause", 1);
    // Taken after the pause is set and before any frame runs, so it holds the state that the
    // paused frames must keep.
    const std::vector<int> before = ages();
    BatchCapture capture;
    room_->game.run(3);
    EXPECT_EQ(MarkedQuads(capture), 3 * 5) << "drawn once a frame";
    EXPECT_EQ(ages(), before);
    room_->SetGlobal("pause", 0);
    room_->game.run(1);
    EXPECT_NE(ages(), before);
    ClearAll();
    Call("part_type_destroy", {Num(type)});
}

TEST_F(ParticlesTest, RoomEndClearsTheParticlesButKeepsTheSystemsAndStreams) {
    const int type = MarkerType();
    const int owner = Entity(200, 150);
    CallAs(owner, "particles_create_stream", {Num(type), Num(0), Num(3)});
    Update(0, 5);
    // Two particles go straight into each system, so none of the four is empty when the event runs
    // and a slot left uncleared would show.
    for (int slot = 0; slot < 4; ++slot) Call("part_particles_create", {Num(slot), Num(10), Num(10), Num(type), Num(2)});
    ASSERT_GT(TotalParticles(), 0);
    const int emitters = ParticleCounts_Emitters();
    // The event is performed on the controller directly, without leaving the room, so what
    // disappears is the event's doing and not that of a room change.
    CallAs(Controller(), "event_perform", {Num(kOtherEvent), Num(kRoomEnd)});
    EXPECT_EQ(TotalParticles(), 0);
    EXPECT_EQ(ParticleCounts_Emitters(), emitters);
    for (int slot = 0; slot < 4; ++slot) EXPECT_TRUE(ParticleSystem_Exists(slot)) << slot;
    Call("instance_destroy", {Num(owner)});
    Call("part_type_destroy", {Num(type)});
}

// A strip's rate: one mote a tick per 5120 pixels of width, below one a chance of one in n; and the
// column above it filled with the rate times its height.
TEST_F(ParticlesTest, ALavaStripStreamsByItsWidthAndFillsTheAirAboveIt) {
    // With 5120 pixels to a mote a tick, width 1500 gives one in 3.41, cut to one in 3 and stored
    // as -3. Width 5121 is just over one mote and rounds up to 2. The burst is the unrounded rate
    // times y, rounded up: 1500 / 5120 * 100 is 29.3, so 30; 5121 / 5120 * 100 gives 101; 320 /
    // 5120 * 400 is exactly 25. At y 0 there is no air above, so no burst.
    const struct {
        double width, y;
        double amount, amountPre;
    } kCases[] = {
        {1500, 100, -3, 30}, {5121, 100, 2, 101}, {320, 400, -16, 25}, {320, 0, -16, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.width);
        SCOPED_TRACE(c.y);
        ClearAll();
        // Counted before the strip exists, so that the last check of the loop can show that
        // destroying the strip removes the type it made.
        const int types = ParticleType_Count();
        // The strip's sprite is 16 pixels wide, so the scale is the width over 16. Passed as a
        // struct, the scale is set before the create event runs, which needs the width to work out
        // its amounts.
        const Value scaled = Call("@@NewObject@@", {Text("image_xscale"), Num(c.width / 16)});
        const int strip = int(Call("instance_create_layer", {Num(8), Num(c.y), Text("Main"), Num(kLavaEmitter), scaled}).Number());
        EXPECT_EQ(room_->Get(strip, "amount"), c.amount);
        EXPECT_EQ(room_->Get(strip, "amount_pre"), c.amountPre);
        EXPECT_EQ(ParticleSystem_CountParticles(0), c.amountPre) << "the burst, in the front system";
        EXPECT_EQ(Newest(strip, 0), 0);
        const CParticleEmitter* stream = ParticleSystem_GetEmitter(0, int(Newest(strip, 1)));
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(stream->number, c.amount);
        EXPECT_FLOAT_EQ(stream->xmin, 8);
        EXPECT_FLOAT_EQ(stream->xmax, float(8 + c.width));
        EXPECT_EQ(stream->ymin, c.y);
        // Top and bottom coincide: the stream rises from a line at the strip's y, while the air
        // above it was filled by the burst alone.
        EXPECT_EQ(stream->ymax, c.y);
        const int type = int(room_->Get(strip, "part_lava"));
        EXPECT_EQ(ParticleType_Get(type)->sprite, 553);
        EXPECT_EQ(ParticleType_Get(type)->lifeMin, 2000);
        EXPECT_EQ(ParticleType_Get(type)->directionWiggle, 15);
        Call("instance_destroy", {Num(strip)});
        EXPECT_EQ(ParticleType_Count(), types) << "its type goes with it";
    }
    ClearAll();
}

// The volcano world's lava gives off motes: over each pool, and under the rising lava, a strip lies
// along the lava's top edge as wide as the lava, and the air above it is full of motes at once.
TEST(LavaMotesTest, EveryVolcanoLevelWithLavaHasAStripAlongItsTop) {
    constexpr int kLava = 100;  // the rising lava derives from it
    for (const int room : {63, 66, 84}) {
        SCOPED_TRACE(room);
        Level level("", room);
        ASSERT_TRUE(level.entered);
        const std::vector<int> strips = level.game.instances(kLavaEmitter), pools = level.game.instances(kLava);
        // The two lambdas below read element 0 only, so there must be exactly one strip and one
        // lava here.
        ASSERT_EQ(strips.size(), 1u);
        ASSERT_EQ(pools.size(), 1u);
        const auto strip = [&](const char* name) { return level.game.var(strips[0], name).Number(); };
        const auto lava = [&](const char* name) { return level.game.var(pools[0], name).Number(); };
        // Compared with the place where the lava started, since rising lava may have left it by
        // the time of the check.
        EXPECT_EQ(strip("x"), lava("xstart"));
        EXPECT_EQ(strip("y"), lava("ystart"));
        EXPECT_EQ(strip("sprite_width"), lava("sprite_width"));
        EXPECT_GT(strip("amount_pre"), 0);
        // At least, not exactly: the stream may have added motes to the opening burst while the
        // level was being entered.
        EXPECT_GE(ParticleSystem_CountParticles(0), strip("amount_pre"));
    }
}

TEST_F(ParticlesTest, InnerParticlesAreDistinctRecordsThatStartWhereTheyAre) {
    const int owner = Entity(0, 0);
    const Value list = Call("ds_list_create");
    const struct {
        double x, y, distance, duration, offset, sprite, colour;
    } kCalls[] = {{10, 20, 3, 60, 0.5, kDot, 255}, {30, 40, 5, 90, 0.25, 553, 65280}};
    for (const auto& c : kCalls) {
        CallAs(owner, "scr_create_inner_particle",
               {list, Num(c.x), Num(c.y), Num(c.distance), Num(c.duration), Num(c.offset), Num(c.sprite), Num(c.colour)});
    }
    ASSERT_EQ(ListSize(list), 2);
    // Both are read only after both calls. If the script reused one struct, the first record would
    // show the second call's values, such as 30 for xx instead of 10.
    const Value first = Call("ds_list_find_value", {list, Num(0)}), second = Call("ds_list_find_value", {list, Num(1)});
    EXPECT_EQ(Call("is_struct", {first}).Number(), 1);
    for (int i = 0; i < 2; ++i) {
        const Value record = i == 0 ? first : second;
        const auto& c = kCalls[i];
        const auto field = [&](const char* name) { return Call("variable_struct_get", {record, Text(name)}).Number(); };
        EXPECT_EQ(field("xx"), c.x);
        EXPECT_EQ(field("xx_start"), field("xx"));
        EXPECT_EQ(field("yy_start"), c.y);
        EXPECT_EQ(field("wobble_dis"), c.distance);
        EXPECT_EQ(field("wobble_duration"), c.duration);
        EXPECT_EQ(field("offset"), c.offset);
        EXPECT_EQ(field("spr_index"), c.sprite);
        EXPECT_EQ(field("color"), c.colour);
    }
    // The owner's particle_struct refers to the record made last, hence the x of the second call.
    EXPECT_EQ(Call("variable_struct_get", {room_->game.var(owner, "particle_struct"), Text("xx")}).Number(), 30);
    Call("ds_list_destroy", {list});
    Call("instance_destroy", {Num(owner)});
}

// The launched player in the first level, standing on the floor.
struct Launched : Level {
    double Types() { return Call("ds_list_size", {game.var(id, "list_part_types_to_delete")}).Number(); }
    // The ids come in the order they were queued, two for each trail tick: the droplet's type
    // first, then the mote's.
    std::vector<int> TypeIds() {
        std::vector<int> ids;
        const Value list = game.var(id, "list_part_types_to_delete");
        for (int i = 0; i < Types(); ++i) ids.push_back(int(Call("ds_list_find_value", {list, Num(i)}).Number()));
        return ids;
    }
    // Setting the timer to zero is enough to start the trail on the next tick, so no launch has to
    // be aimed and the player stays where it stands.
    void Launch() { Set(id, "launch_particles_timer", 0); }
};

TEST(LaunchTrailTest, ALaunchQueuesTwoTypesATickForNineteenTicksAndClearsThemAfterFifty) {
    Launched player;
    ASSERT_TRUE(player.entered);
    // Taken before the launch, as the number to which the type count must return once the trail is
    // cleared.
    const int catalogue = ParticleType_Count();
    player.Set(player.id, "launch_color", kMarker);
    player.Launch();
    player.game.run(1);
    ASSERT_EQ(player.Types(), 2);
    const std::vector<int> first = player.TypeIds();
    const CParticleType* droplet = ParticleType_Get(first[0]);
    const CParticleType* mote = ParticleType_Get(first[1]);
    ASSERT_NE(droplet, nullptr);
    ASSERT_NE(mote, nullptr);
    for (const CParticleType* type : {droplet, mote}) {
        EXPECT_EQ(type->colourMode, PARTICLE_COLOUR_TWO);
        EXPECT_EQ(type->colour[0], kMarker);
        EXPECT_EQ(type->colour[1], 0);
        EXPECT_EQ(type->sprite, kDot);
    }
    EXPECT_EQ(droplet->directionMin, -10) << "standing still: along direction 0";
    EXPECT_EQ(droplet->gravityAmount, 0.1f);
    EXPECT_EQ(mote->alphaEnd, 0);
    // Together with the first tick this makes 50. Only 19 of them queued types, two each, so the
    // list holds 38, and none has been destroyed yet.
    player.game.run(49);
    const std::vector<int> ids = player.TypeIds();
    ASSERT_EQ(ids.size(), 38u);
    for (const int type : ids) EXPECT_TRUE(ParticleType_Exists(type)) << type;
    EXPECT_EQ(ParticleType_Count(), catalogue + 38);
    // The 51st tick is the one that clears. The ids were copied out beforehand, because the list
    // is empty afterwards.
    player.game.run(1);
    EXPECT_EQ(player.Types(), 0);
    for (const int type : ids) EXPECT_FALSE(ParticleType_Exists(type)) << type;
    EXPECT_EQ(ParticleType_Count(), catalogue);
}

TEST(LaunchTrailTest, ADarkBubbleHoldsTheTrailBack) {
    Launched player;
    ASSERT_TRUE(player.entered);
    player.Set(player.id, "dark_bubbling", 1);
    player.Launch();
    // Nineteen ticks are the whole span in which a launch without the bubble would have queued its
    // 38 types.
    player.game.run(19);
    EXPECT_EQ(player.Types(), 0);
    EXPECT_EQ(player.Get("launch_particles_timer"), 19) << "the timer runs on";
}

// The second launch restarts the trail before the first one's types go; all go together, 51 ticks
// after the second.
TEST(LaunchTrailTest, TwoLaunchesMakeOneTrailClearedAfterTheSecond) {
    Launched player;
    ASSERT_TRUE(player.entered);
    player.Launch();
    for (int tick = 1; tick <= 29; ++tick) {
        // The relaunch comes just before tick 11. Ten ticks of the first trail and nineteen of the
        // second give 29 ticks in a row with two new types each, 58 in all.
        if (tick == 11) player.Launch();
        player.game.run(1);
        ASSERT_EQ(player.Types(), 2 * tick) << "tick " << tick;
    }
    // This reaches tick 60, the 50th of the second launch, and all types are still there. Tick 61
    // is its 51st and clears them, those of the first launch included.
    player.game.run(31);
    EXPECT_EQ(player.Types(), 58);
    player.game.run(1);
    EXPECT_EQ(player.Types(), 0);
}

TEST(LaunchTrailTest, APlayerThatEndsSoonAfterALaunchTakesItsTypesAlong) {
    Launched player;
    ASSERT_TRUE(player.entered);
    const int catalogue = ParticleType_Count();
    player.Launch();
    // After 20 ticks the queue is full at 38 types and the timed clearing is still far off, so
    // only the player's own end can remove them.
    player.game.run(20);
    ASSERT_EQ(player.Types(), 38);
    player.Call("instance_destroy", {Num(player.id)});
    EXPECT_EQ(ParticleType_Count(), catalogue);
}

TEST(RainTest, ARainyLevelStartsWithRainFromTopToBottomThatTheCameraDoesNotMove) {
    Level level;
    ASSERT_TRUE(level.entered);
    const std::vector<int> rain = level.game.instances(kRainControl);
    ASSERT_EQ(rain.size(), 1u);
    const Value record = level.Call("ds_list_find_value", {level.game.var(rain[0], "list_emitters"), Num(0)});
    const int emitter = int(level.Call("array_get", {record, Num(1)}).Number());
    EXPECT_EQ(level.Call("array_get", {record, Num(0)}).Number(), 3);
    const CParticleEmitter* stream = ParticleSystem_GetEmitter(3, emitter);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->number, 3);
    EXPECT_EQ(stream->xmin, 40);
    EXPECT_EQ(stream->xmax, 740);
    // Every tenth of the surface's height holds drops.
    const auto bands = [&] {
        // The height of 360 is split into ten bands of 36, so a drop at y 100 counts in band 2.
        std::vector<int> counts(10);
        for (const CParticle& drop : stream->particles) {
            // Drops above or below the surface are skipped; their band would lie outside the ten
            // counters.
            if (drop.y >= 0 && drop.y < 360) ++counts[int(drop.y / 36)];
        }
        return counts;
    };
    for (const int count : bands()) EXPECT_GT(count, 5);
    EXPECT_EQ(level.Call("variable_global_get", {Text("heat")}).Number(), 0);

    // Drops fall by the same (-2, 6) a tick wherever the camera is, and hang still while paused.
    const CParticle first = stream->particles.back();
    // The camera is moved for the very tick that is measured. A drop tied to the camera would miss
    // the expected shift of -2 by far more than the tolerance.
    level.Call("variable_global_set", {Text("cam_x_corner"), Num(200)});
    level.game.run(1);
    // One tick adds three new drops at the end, so the drop that was last is now three places
    // before the last.
    const CParticle& moved = stream->particles[stream->particles.size() - 1 - 3];
    EXPECT_NEAR(moved.x - first.x, -2, 0.01);
    EXPECT_NEAR(moved.y - first.y, 6, 0.01);
    level.SetGlobal("pause", 1);
    // Copied as plain numbers, since moved refers to the live particle and would change along with
    // it.
    const float x = moved.x, y = moved.y;
    level.game.run(3);
    // The same index is still right because a paused system emits nothing, so no drops have been
    // added behind this one.
    const CParticle& held = stream->particles[stream->particles.size() - 1 - 3];
    EXPECT_EQ(held.x, x);
    EXPECT_EQ(held.y, y);
}

TEST(RainTest, OnlyALevelThatAsksForRainHasIt) {
    // The dry room stands between two rainy ones, so a single game has to lose its rain and then
    // get it back.
    const struct {
        int room;
        size_t controllers;
    } kRooms[] = {{18, 1}, {138, 0}, {27, 1}};
    PlayerRoom game;
    ASSERT_TRUE(game.Enter(kRooms[0].room));
    for (const auto& c : kRooms) {
        SCOPED_TRACE(c.room);
        game.game.goto_room(c.room);
        game.game.run(1);
        PlayerRoom::LiftOpeningWipe(game.game);
        game.game.run(1);
        ASSERT_EQ(game.game.room(), c.room);
        EXPECT_EQ(game.game.instances(kRainControl).size(), c.controllers);
    }
}

// Room after room and death after death, what a visit or a life makes goes with it: the types stay
// the catalogue's and those of what still flies, and the emitters those of the room.
TEST(ParticleLeakTest, RoomVisitsAndDeathsLeaveNoTypesOrEmittersBehind) {
    Level level;
    ASSERT_TRUE(level.entered);
    // Written as a number rather than counted, because the level entered above already has rain,
    // whose type would be part of the count.
    const int catalogue = 28;
    int emitters = -1;
    for (int visit = 0; visit < 50; ++visit) {
        // Rooms 18 and 27 both have rain, so each visit makes a rain type and a stream that the
        // next one must have got rid of.
        level.game.goto_room(visit % 2 ? 27 : 18);
        level.game.run(2);
        ASSERT_LE(ParticleType_Count(), catalogue + 1) << "the rain's";
        // The first visit sets the mark for the emitters, and no later visit or death may exceed
        // it.
        if (emitters < 0) emitters = ParticleCounts_Emitters();
        ASSERT_LE(ParticleCounts_Emitters(), emitters) << visit;
    }
    for (int death = 0; death < 200; ++death) {
        // Looked up again each time round, since restarting the room replaces the player with a
        // new instance.
        const std::vector<int> players = level.game.instances(PlayerRoom::kPlayer);
        ASSERT_EQ(players.size(), 1u);
        // A launch before each death makes the player leave trail types behind. With three ticks a
        // life, two types a tick would pile up to about 1200 over 200 deaths if they were not
        // freed.
        level.Set(players[0], "launch_particles_timer", 0);
        level.game.run(3);
        level.Call("room_restart");
        level.game.run(1);
    }
    level.game.run(1);
    EXPECT_LE(ParticleType_Count(), catalogue + 1 + 2) << "the rain's and the fresh player's first trail tick";
    EXPECT_LE(ParticleCounts_Emitters(), emitters);
}

// Reviewed by eye, in the first level with its rain: a potion's trail of pink dots that fall and
// darken behind the flask; the player launched off the floor in a spray of pink droplets and motes;
// a lava strip along the floor with white motes in the air above it.
TEST(ParticleGoldenTest, TrailsLaunchesAndLavaMotesLookAsTheyShould) {
    const struct {
        const char* golden;
        const char* input;
        int frames;
        bool lava;
    } kShots[] = {
        {"game_particles_potion_trail", "frame 3 mouse 156 208\nframe 4 click 156 208\n", 14, false},
        {"game_particles_launch", "frame 3 mouse 56 350\nframe 4 click 56 350\n", 12, false},
        {"game_particles_lava_motes", "", 30, true},
    };
    for (const auto& shot : kShots) {
        SCOPED_TRACE(shot.golden);
        Level level(shot.input);
        ASSERT_TRUE(level.entered);
        level.SetGlobal("controller_type", 1);
        // The seed is set after the level is entered and before the frames of the shot, so the
        // random directions and places come out the same in every run.
        level.Call("random_set_seed", {Num(1)});
        if (shot.lava) {
            // A scale of 40 on the 16-pixel sprite makes the strip 640 pixels wide.
            const Value scaled = level.Call("@@NewObject@@", {Text("image_xscale"), Num(40)});
            level.Call("instance_create_layer", {Num(0), Num(336), Text("Main"), Num(kLavaEmitter), scaled});
        }
        level.game.run(shot.frames);
        const std::string name = std::string(shot.golden) + ".png";
        level.Call("screen_save", {Text(name)});
        testimage::Image image;
        // The image is read back from the game's save area, where screen_save wrote it, and the
        // comparison is skipped if it cannot be read.
        ASSERT_TRUE(testimage::ReadPng(level.game.saveArea() + name, &image));
        EXPECT_TRUE(testimage::MatchesGolden(image, shot.golden));
    }
}

}  // namespace
