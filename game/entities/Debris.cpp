/*
 * Turns a breaking block into pieces and carries each piece through its life. BurstDebris creates
 * a piece, queues it, then gives it speed, spin and frame; from then on FragmentUpdate or
 * SkullUpdate moves it once per call, and Finish destroys it when `death` is set. All state lies
 * in the piece's own variables, which DebrisCreate must have filled first. The link between pieces
 * is the global queue: when it overflows, QueueDebris sets `despawn` on the oldest, and that
 * switches a fragment from Fly to Fade.
 */
#include "entities/Debris.h"

#include "entities/Movers.h"

#include <cmath>
#include <utility>

namespace game {

namespace {

constexpr int kDeathRealm = 4;
constexpr int kScreenWrap = 277;
constexpr int kWhite = 16777215;
constexpr int kPlayfieldView = 3;
constexpr int kRegrowPieces = 4;
constexpr double kRegrowSpin = 5, kDirtSpin = 10;
// Pieces leave upward at 3 to 5 pixels per tick, at most 60 degrees from straight up; those of a
// block that crumbled by time drop from below it.
constexpr double kSpeedMin = 3, kSpeedMax = 5, kDirectionMin = 30, kDirectionMax = 150;
constexpr double kDropSpeedMin = 1, kDropSpeedMax = 2, kDropDirectionMin = 180, kDropDirectionMax = 360, kDropBelow = 8;
// A piece may stray this far beyond the room's sides and floor; above the room it may go freely.
constexpr double kRoomMargin = 32, kWrapMargin = 8;
constexpr double kFloorFriction = 0.2;
// A fading piece inside a wall sinks through it this fast, and shrinks by this each tick.
constexpr double kSinkSpeed = 0.25, kShrink = 0.0625;

double Number(const Code& code, const VariableName& name) { return code.Get(name).Real(); }

bool InDeathRealm(const Code& code) {
    return Equal(code.GetOn(code.Get(Global<"manager">), Var<"current_world">), Value(kDeathRealm));
}

bool Blocked(const Code& code, double x, double y) { return code.CallScript<"scr_has_collision">(x, y).Truth(); }

// Only returns the new value; the caller has to store it.
Value Approach(const Code& code, const VariableName& name, double target, double step) {
    return code.CallScript<"Approach">(code.Get(name), target, step);
}

// The step is the piece's own `grav` times the factor, so the default 0.2 with a factor of 1 moves
// `vsp` by 0.2 a tick towards `vsp_max`.
void Gravity(const Code& code, double factor) {
    code.Set(Var<"vsp">, Approach(code, Var<"vsp">, Number(code, Var<"vsp_max">), Number(code, Var<"grav">) * factor));
}

// The wrap span starts at the room's origin and has the view's size.
void Wrap(const Code& code) {
    if (!code.Call<"instance_place">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), kScreenWrap).Truth()) return;
    const auto fold = [&](const BuiltinVariableName& axis, const GlobalName& size) {
        // The margin is added before the modulo and taken off after it, so results run from -8 up
        // to the view's size plus 8. With a width of 320 the span is 336, and x = -10 comes out at
        // 326.
        const double span = code.Get(size).Real() + 2 * kWrapMargin;
        code.Set(axis, code.CallScript<"floormod">(code.Get(axis).Real() + kWrapMargin, span).Real() - kWrapMargin);
    };
    fold(BuiltinVar<"x">, Global<"draw_width">);
    fold(BuiltinVar<"y">, Global<"draw_height">);
}

// Zero stays zero, so a piece without speed on an axis probes its own place and not a neighbouring
// pixel.
double Sign(double value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

// How the two kinds of piece differ in their contacts with walls.
struct Contacts {
    // The new vertical speed of a piece that lands at the speed given.
    double (*land)(double vsp);
    // The share of the horizontal speed kept, reversed, after touching a wall: 3 becomes -1.5 at
    // 0.5 and -2.25 at 0.75.
    double wallBounce;
    bool blockedStopsSpin;
};

double Settle(double) { return 0; }
// Fast landings bounce back at half the speed, slower ones at the speed less 2, the slowest rest.
double Bounce(double vsp) { return -std::max(0.0, std::min(vsp * 0.5, vsp - 2)); }

constexpr Contacts kFragmentContacts{Settle, 0.5, true};
// Bounce turns a landing at 6 into -3 and one at 3 into -1; at 2 or slower it gives 0 and the
// skull rests.
constexpr Contacts kSkullContacts{Bounce, 0.75, false};

// Handles contacts one pixel ahead on each axis first, then tries the whole step with the speeds
// those contacts left.
void Move(const Code& code, const Contacts& contacts) {
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    const double vsp = Number(code, Var<"vsp">);
    if (Blocked(code, x, y + Sign(vsp))) {
        // Moving down or standing still counts as landing. Gravity has run before this, so a
        // resting piece normally has a small downward speed and finds the floor again each tick.
        if (GreaterEqual(vsp, 0)) {
            code.Set(Var<"hsp">, Approach(code, Var<"hsp">, 0, kFloorFriction));
            const double bounced = contacts.land(vsp);
            code.Set(Var<"vsp">, bounced);
            // Spin ends only when no bounce is left, so a skull keeps turning between its hops.
            if (Equal(bounced, 0)) code.Set(Var<"rot_spd">, 0);
        } else {
            code.Set(Var<"vsp">, 0);
        }
    }
    if (Blocked(code, x + Sign(Number(code, Var<"hsp">)), y)) code.Set(Var<"hsp">, -Number(code, Var<"hsp">) * contacts.wallBounce);
    // Both speeds are read again because the contacts above may have changed them. Rounding down
    // keeps the piece on whole pixels: from x = 10, a speed of 0.5 stays at 10 and -0.5 goes to 9.
    const double nx = std::floor(x + Number(code, Var<"hsp">)), ny = std::floor(y + Number(code, Var<"vsp">));
    // The one-pixel probes can miss a wall that a fast or diagonal step ends in. The position is
    // then left to the collision script, and the step is not applied.
    if (Blocked(code, nx, ny)) {
        if (contacts.blockedStopsSpin) code.Set(Var<"rot_spd">, 0);
        code.CallScript<"handle_collision_verynew">();
        return;
    }
    code.Set(BuiltinVar<"x">, nx);
    code.Set(BuiltinVar<"y">, ny);
}

// Flying or resting: gravity, updrafts, wrap zones and the walls.
void Fly(const Code& code, const Contacts& contacts) {
    // Gravity and updraft come before Move, which reads the speeds they leave; Wrap also comes
    // first, so that walls are tested at the folded position.
    Gravity(code, code.Get(Global<"grav">).Real());
    RideUpdraft(code);
    Wrap(code);
    Move(code, contacts);
}

// Fading: walls no longer hold the piece, and it shrinks to nothing.
void Fade(const Code& code) {
    code.Set(Var<"timer">, Number(code, Var<"timer">) + 1);
    // The test is for equality, so `despawn_duration` must be a whole number above zero that the
    // timer can hit exactly.
    if (Equal(code.Get(Var<"timer">), code.Get(Var<"despawn_duration">))) code.Set(Var<"death">, true);
    if (Blocked(code, code.Get(BuiltinVar<"x">).Real(), code.Get(BuiltinVar<"y">).Real())) {
        code.Set(Var<"vsp">, kSinkSpeed);
    } else {
        Gravity(code, 1);
    }
    // Not rounded, unlike in Move: sinking at 0.25 needs four ticks per pixel, and rounding down
    // would hold the piece in place.
    code.Set(BuiltinVar<"x">, code.Get(BuiltinVar<"x">).Real() + Number(code, Var<"hsp">));
    code.Set(BuiltinVar<"y">, code.Get(BuiltinVar<"y">).Real() + Number(code, Var<"vsp">));
    // Sixteen ticks of 0.0625 take a scale of 1 to exactly 0, which matches the default
    // `despawn_duration` of 16; change the two together.
    code.Set(BuiltinVar<"image_xscale">, code.Get(BuiltinVar<"image_xscale">).Real() - kShrink);
}

// Lava takes a piece, and so does leaving the room's sides or floor.
void Finish(const Code& code) {
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    if (code.CallScript<"scr_has_collision_lava">(x, y).Truth() ||
        Greater(y, code.Get(BuiltinVar<"room_height">).Real() + kRoomMargin) || Less(x, -kRoomMargin) ||
        GreaterEqual(x, code.Get(BuiltinVar<"room_width">).Real() + kRoomMargin)) {
        code.Set(Var<"death">, true);
    }
    // Comes last so that one place destroys the piece, whether Fade or the checks above set
    // `death`.
    if (code.Get(Var<"death">).Truth()) code.Call<"instance_destroy">();
}

void SetOn(const Code& code, const Value& piece, const BuiltinVariableName& name, const Value& value) {
    code.With(piece, [&](const Code& self) { self.Set(name, value); });
}

void Spin(const Code& code) { code.Set(Var<"rot">, Number(code, Var<"rot">) + Number(code, Var<"rot_spd">)); }

}  // namespace

void QueueDebris(const Code& code, const Value& piece) {
    const Value queue = code.Get(Global<"queue_fragments">);
    code.Call<"ds_queue_enqueue">(queue, piece);
    // One entry leaves for each one that enters, so the queue stays at its cap but does not shrink
    // if the cap is lowered. Finish does not remove entries, so a destroyed piece still counts
    // until it reaches the front.
    if (!Greater(code.Call<"ds_queue_size">(queue).Real(), code.Get(Global<"queue_fragments_size">).Real())) return;
    code.With(code.Call<"ds_queue_dequeue">(queue), [](const Code& oldest) { oldest.Set(Var<"despawn">, true); });
}

Value CreateDebris(const Code& code, int object) {
    return code.Call<"instance_create_layer">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), "Pixelate_Back", object);
}

void SetDebrisFrame(const Code& code, const Value& piece, const Value& frame) {
    SetOn(code, piece, BuiltinVar<"image_index">, frame);
}

void LaunchDebris(const Code& code, const Value& piece, double speed, double direction) {
    // Angles run counter-clockwise and y grows downward, so speed 4 at 90 degrees gives a `vsp` of
    // -4, straight up.
    code.SetOn(piece, Var<"hsp">, code.Call<"lengthdir_x">(speed, direction));
    code.SetOn(piece, Var<"vsp">, code.Call<"lengthdir_y">(speed, direction));
}

void BurstDebris(const Code& code, const DebrisBurst& burst, double count) {
    // `death_to_time` is read only when the burst asks for it, so other blocks need not have that
    // variable.
    const bool timed = burst.dropWhenTimed && code.Get(Var<"death_to_time">).Truth();
    // A fractional count is rounded down, 3.7 making 3 pieces; zero or less makes none.
    for (int i = 0; Less(i, std::floor(count)); ++i) {
        const int object = burst.deathRealmObject >= 0 && InDeathRealm(code) ? burst.deathRealmObject : burst.object;
        const Value piece = CreateDebris(code, object);
        // The sprite must be set before `image_number` is read below, since the frame count
        // follows the sprite.
        if (burst.blockSprite) SetOn(code, piece, BuiltinVar<"sprite_index">, code.Get(Var<"fragment_sprites">));
        QueueDebris(code, piece);
        double speed = code.Call<"random_range">(kSpeedMin, kSpeedMax).Real();
        double direction = code.Call<"random_range">(kDirectionMin, kDirectionMax).Real();
        // The two draws above happen for timed blocks too; skipping them would change the sequence
        // of random numbers that follows.
        if (timed) {
            speed = code.Call<"random_range">(kDropSpeedMin, kDropSpeedMax).Real();
            direction = code.Call<"random_range">(kDropDirectionMin, kDropDirectionMax).Real();
            SetOn(code, piece, BuiltinVar<"y">, code.GetOn(piece, BuiltinVar<"y">).Real() + kDropBelow);
        }
        LaunchDebris(code, piece, speed, direction);
        code.SetOn(piece, Var<"rot_spd">, code.Call<"random_range">(-burst.spin, burst.spin));
        const Value last = burst.lastFrame < 0 ? code.GetOn(piece, BuiltinVar<"image_number">) : Value(burst.lastFrame);
        SetDebrisFrame(code, piece, code.Call<"irandom">(last));
    }
}

void BurstDirt(const Code& code, bool dropWhenTimed) {
    constexpr int kDirtPiece = 124;
    // Relies on DirtBlockCreate having set `amount_fragments` and `fragment_sprites` on the block.
    BurstDebris(code, {kDirtPiece, -1, true, dropWhenTimed, kDirtSpin, -1}, Number(code, Var<"amount_fragments">));
}

void DirtBlockCreate(const Code& code, int fragments, int sprite) {
    code.EventInherited();
    code.Set(Var<"amount_fragments">, fragments);
    code.Set(Var<"fragment_sprites">, sprite);
}

void BurstRegrowBlock(const Code& code, int marker) {
    constexpr int kStone = 17, kSkull = 138;
    BurstDebris(code, {kStone, kSkull, false, false, kRegrowSpin, 3}, kRegrowPieces);
    code.Call<"instance_create_layer">(code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">), "Objects_Back", marker);
}

void DebrisCreate(const Code& code, double rot) {
    code.EventInherited();
    const std::pair<const VariableName*, Value> fields[] = {
        {&Var<"hsp">, 0},
        {&Var<"vsp">, 0},
        {&Var<"vsp_max">, 6},
        {&Var<"grav">, 0.2},
        {&Var<"updraft_strength">, 0.4},
        {&Var<"xacc">, 0},
        {&Var<"yacc">, 0},
        {&Var<"rot">, rot},
        {&Var<"rot_spd">, 0},
        {&Var<"state">, -1},
        {&Var<"timer">, 0},
        {&Var<"despawn_duration">, 16},
        {&Var<"_image_speed">, 0},
        {&Var<"despawn">, false},
        {&Var<"death">, false},
    };
    // Runs inside the piece's creation, so the speeds and spin that BurstDebris sets afterwards
    // replace these zeros.
    for (const auto& [name, value] : fields) code.Set(*name, value);
}

void FragmentUpdate(const Code& code) {
    Spin(code);
    if (code.Get(Var<"despawn">).Truth()) {
        Fade(code);
    } else {
        Fly(code, kFragmentContacts);
    }
    Finish(code);
}

// Does not look at `despawn`, so a skull pushed out of the queue flies on until lava or the room's
// edge takes it.
void SkullUpdate(const Code& code) {
    Spin(code);
    Fly(code, kSkullContacts);
    Finish(code);
}

void DebrisDraw(const Code& code) {
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    const Value scale = code.Get(BuiltinVar<"image_xscale">);
    // Fading pieces sit at fractions of a pixel, hence the rounding. The angle is `rot` and not
    // `image_angle`, so spinning does not turn the collision mask.
    code.Call<"draw_sprite_ext">(code.Get(BuiltinVar<"sprite_index">), code.Get(BuiltinVar<"image_index">),
                                 code.Call<"floor">(code.Get(BuiltinVar<"x">)), code.Call<"floor">(code.Get(BuiltinVar<"y">)),
                                 scale, scale, code.Get(Var<"rot">), kWhite, code.Get(BuiltinVar<"image_alpha">));
}

}  // namespace game
