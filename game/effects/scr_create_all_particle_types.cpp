// The catalogue of the game's own particle types: sparks, dust, drips, motes and puffs, all drawn
// with the one small particle sprite. Emitters name a type by its number, so the types are made
// first of all particle types and in order, which makes each one's id its index.
#include "common/GameCode.h"

#include <iterator>

namespace {

using namespace game;

// Turns a table of constants into runtime particle types. The script walks the table, creates a
// type for each row, stores its id in the global part_types at the row's index and has Configure
// apply the row. Configure leaves out the calls that a row does not ask for, so those settings
// stay as a new type has them. Since a row's place is its number, a new row belongs at the end:
// one put in the middle would renumber those after it.
constexpr int kParticleSprite = 163;

// Channels run from 0 to 255. Only red carries the unset mark, so black, {0, 0, 0}, still counts
// as a colour.
struct Rgb {
    int red = -1, green = 0, blue = 0;  // red -1: no colour set
};
// A particle starts at a random value from low to high, and increment is added on every step. With
// a size of {0.05, 0.1, -0.0035}, one born at 0.07 has shrunk to 0 after 20 steps.
struct Range {
    double low, high, increment;
};
// The rows of kTypes fill these fields by position, so moving or inserting a field means editing
// every row.
struct ParticleType {
    Rgb from, to;  // a colour blending from one to the other, or a single colour when to is not set
    bool fades;  // alpha 1 at birth, 0.9 in the middle, 0 at death; else 1 throughout
    Range size, speed;
    Range direction;
    bool hasDirection;
    double gravity;  // towards 270 degrees; 0: no gravity call
    int lifeLow, lifeHigh;
    bool keepsBlend;  // leaves the new type's blending as it is
};

constexpr Rgb kNone{};
constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};
constexpr Rgb kPink{219, 63, 253}, kRed{234, 50, 60}, kSky{91, 202, 255}, kLava{255, 155, 49};
constexpr Rgb kEmber{245, 90, 18}, kYellow{0, 205, 249}, kMint{50, 255, 218}, kMauve{202, 82, 201};
constexpr Rgb kGrey{146, 161, 185}, kCyan{12, 241, 255}, kViolet{198, 91, 255}, kRust{156, 66, 61};
constexpr Rgb kTeal{98, 213, 208}, kMagenta{201, 37, 204};

// Angles are in degrees, counterclockwise from the right, so 90 points up the screen and 270 down.
constexpr Range kAround{0, 359, 0}, kUp{90, 90, 0};

// An increment in the direction makes the path curve: at 2 degrees a step, a life of 40 steps
// turns it by 80. The row without a direction has speed 0, so its particles stay where they are
// born.
const ParticleType kTypes[] = {
    {kPink, kBlack, false, {0.05, 0.1, -0.0035}, {1, 3, -0.025}, kAround, true, 0.1, 40, 55, false},
    {kRed, kBlack, false, {0.05, 0.1, -0.0025}, {3, 6, -0.025}, kAround, true, 0.1, 40, 55, false},
    {kSky, kSky, false, {0.05, 0.1, -0.0025}, {0.75, 1.5, -0.02}, {0, 359, 2}, true, 0, 40, 55, false},
    {kSky, kSky, false, {0.075, 0.15, -0.003}, {0.1, 2, -0.02}, {0, 359, -2}, true, 0, 100, 120, false},
    {kSky, kSky, false, {0.075, 0.15, -0.005}, {0, 0, 0}, {0, 0, 0}, false, 0, 40, 55, false},
    {kNone, kNone, false, {0.125, 0.25, -0.0075}, {0.3, 0.8, -0.025}, kUp, true, 0, 60, 120, false},
    {kNone, kNone, false, {0.125, 0.25, -0.0075}, {0.3, 2, -0.05}, kUp, true, 0, 60, 120, false},
    {kPink, kBlack, true, {0.1, 0.2, -0.00075}, {0.3, 2, -0.05}, kUp, true, 0, 45, 45, true},
    {kLava, kNone, false, {0.035, 0.07, -0.001}, {1, 1.6, 0}, {20, 160, 0}, true, 0.1, 30, 30, true},
    {kLava, kNone, false, {0.035, 0.07, -0.001}, {3, 3.6, 0}, {20, 160, 0}, true, 0.1, 30, 30, true},
    {kLava, kNone, false, {0.05, 0.15, -0.003}, {1.5, 3, 0}, {65, 115, 0}, true, 0.1, 60, 60, true},
    {kLava, kNone, false, {0.05, 0.15, -0.003}, {1, 4, 0}, {85, 95, 0}, true, 0.1, 60, 60, true},
    {kEmber, kBlack, true, {0.1, 0.2, -0.00075}, {0.3, 2, -0.05}, kUp, true, 0, 45, 45, true},
    {kYellow, kNone, false, {0.05, 0.15, -0.003}, {1.5, 3, 0}, {65, 115, 0}, true, 0.1, 60, 60, true},
    {kYellow, kNone, false, {0.05, 0.15, -0.003}, {1, 4, 0}, {85, 95, 0}, true, 0.1, 60, 60, true},
    {kMint, kBlack, true, {0.1, 0.2, -0.00075}, {0.3, 2, -0.05}, kUp, true, 0, 45, 45, true},
    {kWhite, kWhite, false, {0.05, 0.1, -0.0035}, {0.5, 1, -0.02}, {0, 359, 2}, true, 0, 30, 30, false},
    {kSky, kNone, false, {0.1, 0.15, -0.0025}, {1.2, 2, -0.04}, {0, 359, 2}, true, 0, 120, 120, false},
    {kMauve, kMauve, false, {0.075, 0.15, -0.003}, {0.1, 2, -0.02}, {0, 359, -2}, true, 0, 100, 120, false},
    {kGrey, kGrey, false, {0.075, 0.15, -0.003}, {0.1, 2, -0.02}, {0, 359, -2}, true, 0, 100, 120, false},
    {kCyan, kNone, false, {0.05, 0.1, -0.002}, {1, 5, -0.25}, kAround, true, 0, 100, 120, false},
    {kWhite, kNone, false, {0.05, 0.1, -0.002}, {1, 5, -0.25}, kAround, true, 0, 100, 120, false},
    {kSky, kViolet, false, {0.04, 0.08, -0.002}, {0.1, 0.4, -0.01}, {0, 359, 1}, true, 0, 40, 40, false},
    {kRust, kNone, false, {0.05, 0.1, -0.002}, {0.1, 2, -0.01}, {75, 105, 0}, true, 0.05, 100, 120, false},
    {kTeal, kNone, false, {0.05, 0.1, -0.002}, {0.1, 2, -0.01}, {75, 105, 0}, true, 0.05, 100, 120, false},
    {kWhite, kNone, false, {0.05, 0.1, -0.002}, {0.1, 2, -0.01}, {75, 105, 0}, true, 0, 100, 120, false},
    {kMagenta, kBlack, false, {0.05, 0.1, -0.0025}, {3, 6, -0.025}, kAround, true, 0.1, 40, 55, false},
    {kWhite, kNone, false, {0.1, 0.2, -0.004}, {1, 4, -0.04}, kAround, true, 0, 40, 40, false},
};

Value Colour(const Script& s, const Rgb& rgb) { return s.Call<"make_colour_rgb">(rgb.red, rgb.green, rgb.blue); }

// The 0 that ends the size, speed and direction calls is the wiggle, so these values change by
// their increment alone.
void Configure(const Script& s, const Value& type, const ParticleType& t) {
    s.Call<"part_type_sprite">(type, kParticleSprite, false, false, false);
    // Pink to black blends over the life; lava with kNone keeps one colour; kNone twice makes no
    // colour call, which leaves the sprite untinted.
    if (t.from.red >= 0 && t.to.red >= 0) {
        s.Call<"part_type_color2">(type, Colour(s, t.from), Colour(s, t.to));
    } else if (t.from.red >= 0) {
        s.Call<"part_type_color1">(type, Colour(s, t.from));
    }
    // Alpha drops by only 0.1 up to mid-life and by 0.9 after it, so the particle seems solid for
    // half its life and then fades.
    if (t.fades) s.Call<"part_type_alpha3">(type, 1, 0.9, 0);
    s.Call<"part_type_size">(type, t.size.low, t.size.high, t.size.increment, 0);
    s.Call<"part_type_speed">(type, t.speed.low, t.speed.high, t.speed.increment, 0);
    if (t.hasDirection) s.Call<"part_type_direction">(type, t.direction.low, t.direction.high, t.direction.increment, 0);
    // Gravity adds to the motion on every step: 0.1 over 40 steps comes to 4 pixels a step
    // downwards.
    if (t.gravity > 0) s.Call<"part_type_gravity">(type, t.gravity, 270);
    if (!t.keepsBlend) s.Call<"part_type_blend">(type, false);
    // Equal bounds, such as 45 and 45, give each particle of the type the same life.
    s.Call<"part_type_life">(type, t.lifeLow, t.lifeHigh);
}

Value scr_create_all_particle_types(const Script& s) {
    for (int i = 0; i < int(std::size(kTypes)); ++i) {
        // The id has to be stored before Configure runs, as the next line reads it back from the
        // global.
        s.SetAt(Global<"part_types">, i, s.Call<"part_type_create">());
        Configure(s, s.Get(Global<"part_types">).At(i), kTypes[i]);
    }
    return Value();
}

GAME_SCRIPT_ASSET(scr_create_all_particle_types, GAME_FUNCTION(scr_create_all_particle_types));

}  // namespace
