/*
 * Moves the player once a tick, then tests what it touches at the place it has reached. The
 * helpers pass state to each other through instance variables such as gliding, bubbling,
 * gravityinc and maxgravity, so their order in PlayerMovementStep matters. Portals and DarkBubble
 * can move the player again, and each contact test after them reads the new position. Parachute
 * runs after DarkBubble, which can end a glide, and Bubbles runs after Parachute, so a bubble's
 * zero gravityinc replaces the parachute's value.
 */
#include "player/PlayerMovement.h"

#include "player/LaunchTrail.h"
#include "player/PlayerGoalsAndHazards.h"

#include <cmath>

namespace game {

namespace {

// GameMaker's noone, which instance_place returns when nothing is touched.
constexpr int kNoone = -4;
constexpr int kSecretTrigger = 295, kPortal = 347, kDarkBubble = 249, kScreenWrap = 277, kParachute = 16, kBubble = 292;
constexpr int kParachuteSound = 25, kCaptureSound = 26, kBubbleSound = 28, kPortalSound = 30;
constexpr double kWholeMargin = 0.0001;

double Number(const Code& code, const VariableName& name) { return code.Get(name).Real(); }
bool Flag(const Code& code, const VariableName& name) { return code.Get(name).Truth(); }
double X(const Code& code) { return code.Get(BuiltinVar<"x">).Real(); }
double Y(const Code& code) { return code.Get(BuiltinVar<"y">).Real(); }
bool IsNoone(const Value& value) { return Equal(value, Value(kNoone)); }

// Reads the position at the moment of the call, so a result taken before a MoveTo says nothing
// about the place after it.
Value Touching(const Code& code, int object) { return code.Call<"instance_place">(X(code), Y(code), object); }

void PlaySound(const Code& code, int sound) {
    code.Call<"audio_play_sound">(sound, 100, false, code.Get(Global<"sound_volume">));
}

void MoveTo(const Code& code, double x, double y) {
    code.Set(BuiltinVar<"x">, x);
    code.Set(BuiltinVar<"y">, y);
}

// Along a free path the player lands on whole pixels and carries the fraction, always in [0, 1),
// into the next tick; a wall in reach hands the move to the sliding mover, which stops there.
void Move(const Code& code) {
    for (const VariableName* speed : {&Var<"hsp">, &Var<"vsp">}) {
        code.Set(*speed, code.CallScript<"scr_round_margin">(code.Get(*speed), kWholeMargin));
    }
    const double limitX = Number(code, Var<"speed_x_max">), limitY = Number(code, Var<"speed_y_max">);
    // The carried fraction is added before the clamp, so the limit bounds the whole step, and
    // whatever exceeds it is dropped rather than carried.
    const double dx = std::fmin(std::fmax(Number(code, Var<"hsp">) + Number(code, Var<"xacc">), -limitX), limitX);
    const double dy = std::fmin(std::fmax(Number(code, Var<"vsp">) + Number(code, Var<"yacc">), -limitY), limitY);
    code.Set(Var<"xdelta">, dx);
    code.Set(Var<"ydelta">, dy);
    // On this branch xacc and yacc keep their old values, while xdelta and ydelta already hold the
    // wanted step for the scripts to read.
    if (code.CallScript<"scr_has_collision_player">(std::floor(X(code) + dx), std::floor(Y(code) + dy)).Truth()) {
        code.CallScript<"handle_collision_verynew_with_quarterpipes">();
        code.CallScript<"scr_bounceback_dirt">(Flag(code, Var<"bubbling">) ? -1 : 0);
        return;
    }
    // Floor rounds toward minus infinity, so the remainder is positive in both directions. With
    // hsp -2.3 and xacc 0 the player moves -3 and carries 0.7; next tick -2.3 + 0.7 = -1.6 moves
    // it -2 and carries 0.4, and -5 + 0.4 is the exact -4.6.
    MoveTo(code, X(code) + std::floor(dx), Y(code) + std::floor(dy));
    code.Set(Var<"xacc">, code.CallScript<"scr_round_margin">(dx - std::floor(dx), kWholeMargin));
    code.Set(Var<"yacc">, code.CallScript<"scr_round_margin">(dy - std::floor(dy), kWholeMargin));
    // Matters when the tick began off the pixel grid, for instance after being placed at the
    // position of a portal or bubble; that leftover fraction is dropped, not added to xacc.
    MoveTo(code, std::floor(X(code)), std::floor(Y(code)));
}

void PlaceIndicator(const Code& code) {
    const double size = code.Get(Global<"throw_indicator_size">).Real();
    const Value distance = code.Get(Var<"indicator_distance">), angle = code.Get(Var<"throw_angle">);
    const double ix = code.Call<"lengthdir_x">(distance, angle).Real(), iy = code.Call<"lengthdir_y">(distance, angle).Real();
    const double x = X(code), y = Y(code);
    const Value indicator = code.Get(Var<"player_indicator">);
    // Builds a triangle centred on the throw offset (ix, iy): p1 and p2 lie to either side at
    // right angles to the throw, p3 lies further out along it. With angle 0, distance 20 and size
    // 0.5 they are (x+20, y-10), (x+20, y+10) and (x+30, y).
    const struct {
        const VariableName* name;
        double value;
    } kCorners[] = {{&Var<"p1x">, x + iy * size + ix}, {&Var<"p1y">, y - ix * size + iy},
                    {&Var<"p2x">, x - iy * size + ix}, {&Var<"p2y">, y + ix * size + iy},
                    {&Var<"p3x">, x + ix * size + ix}, {&Var<"p3y">, y + iy * size + iy}};
    for (const auto& corner : kCorners) code.SetOn(indicator, *corner.name, corner.value);
}

// The portal and its partner both rest and show the crossing.
void MarkCrossing(const Code& code, const Value& portal) {
    code.SetOn(portal, Var<"timer_portal">, 0);
    code.SetOn(portal, Var<"touched">, true);
}

void CrossingEffects(const Code& code, double x, double y) {
    code.CallScript<"particles_create_burst">(3, 2, 50, x, y);
    code.CallScript<"scr_shockwave_create">(3, x, y, 0.1, 0.65, 30, 1, 0.25, 0, "portal");
}

void Portals(const Code& code) {
    const Value portal = Touching(code, kPortal);
    if (IsNoone(portal)) {
        code.Set(Var<"portal_reminder">, kNoone);
        return;
    }
    // The timer must exceed the cooldown, not just reach it. The reminder holds the portal the
    // player last came out of, so standing on it does not send the player back; it is cleared once
    // no portal is touched.
    if (!Greater(code.GetOn(portal, Var<"timer_portal">).Real(), code.GetOn(portal, Var<"portal_cooldown">).Real()) ||
        Equal(code.Get(Var<"portal_reminder">), portal)) {
        return;
    }
    // The partner is the last other portal of the same id; a portal without one leads to itself.
    Value target = portal;
    const Value pair = code.GetOn(portal, Var<"portal_id">);
    code.With(Value(kPortal), [&](const Code& other) {
        const Value id = other.Get(BuiltinVar<"id">);
        if (Equal(other.Get(Var<"portal_id">), pair) && !Equal(id, portal)) target = id;
    });
    code.Set(Var<"portal_reminder">, target);
    const double x = code.GetOn(target, BuiltinVar<"x">).Real(), y = code.GetOn(target, BuiltinVar<"y">).Real();
    MoveTo(code, x, y);
    // The previous position jumps along with the player, so the difference between the two is zero
    // right after a crossing.
    code.Set(Var<"xprev">, x);
    code.Set(Var<"yprev">, y);
    MarkCrossing(code, portal);
    MarkCrossing(code, target);
    const double fromX = code.GetOn(portal, BuiltinVar<"x">).Real(), fromY = code.GetOn(portal, BuiltinVar<"y">).Real();
    CrossingEffects(code, x, y);
    CrossingEffects(code, fromX, fromY);
    PlaySound(code, kPortalSound);
}

void DarkBubble(const Code& code) {
    const Value bubble = Touching(code, kDarkBubble);
    // The reminder stops the bubble that holds the player from capturing it again each tick, which
    // would keep resetting the timer and speed.
    if (!IsNoone(bubble) && !Equal(code.Get(Var<"bubble_reminder">), bubble)) {
        // Ending the glide here lets Parachute, later in the same tick, show the hidden pickup
        // again.
        code.Set(Var<"gliding">, false);
        code.Set(Var<"maxgravity">, code.Get(Var<"maxgrav_normal">));
        code.Set(Var<"dark_bubbling">, true);
        code.Set(Var<"timer_dark_bubble">, 0);
        code.Set(Var<"gravityinc">, 0);
        MoveTo(code, code.GetOn(bubble, BuiltinVar<"x">).Real(), code.GetOn(bubble, BuiltinVar<"y">).Real());
        code.Set(Var<"bubble_reminder">, bubble);
        code.Set(Var<"hsp">, 0);
        code.Set(Var<"vsp">, 0);
        code.With(bubble, [](const Code& held) {
            held.Set(BuiltinVar<"sprite_index">, held.Get(Var<"sprite_forwards">));
            held.Set(Var<"_image_index">, 0);
            held.Set(Var<"_image_speed">, 2);
        });
        PlaySound(code, kCaptureSound);
        PlaySound(code, kBubbleSound);
    }
    // Both conditions are needed: while dark_bubbling is set the bubble stays remembered even if
    // the player no longer touches it.
    if (IsNoone(bubble) && !Flag(code, Var<"dark_bubbling">)) code.Set(Var<"bubble_reminder">, kNoone);
}

void SetVisible(const Code& code, const Value& target, bool visible) {
    code.With(target, [visible](const Code& pickup) { pickup.Set(BuiltinVar<"visible">, visible); });
}

void Parachute(const Code& code) {
    const Value parachute = Touching(code, kParachute);
    if (!IsNoone(parachute) && !Flag(code, Var<"gliding">)) {
        code.Set(Var<"gliding">, true);
        code.Set(Var<"parachute_id">, parachute);
        // The pickup is hidden, not destroyed, and parachute_id keeps it findable so that it can
        // reappear when the glide ends.
        SetVisible(code, parachute, false);
        code.CallScript<"particles_create_burst">(21, 2, 20, code.GetOn(parachute, BuiltinVar<"x">),
                                                  code.GetOn(parachute, BuiltinVar<"y">), 5, 5);
        PlaySound(code, kParachuteSound);
    }
    // Written again on every gliding tick, which overrides a gravityinc that Bubbles left behind
    // on the tick before.
    if (Flag(code, Var<"gliding">)) {
        code.Set(Var<"gravityinc">, code.Get(Var<"grav_parachute">));
        code.Set(Var<"maxgravity">, code.Get(Var<"maxgrav_parachute">));
    } else if (code.Call<"instance_exists">(code.Get(Var<"parachute_id">)).Truth()) {
        SetVisible(code, code.Get(Var<"parachute_id">), true);
    }
}

void Bubbles(const Code& code) {
    if (!IsNoone(Touching(code, kBubble))) code.Set(Var<"bubbling">, true);
    if (!Flag(code, Var<"bubbling">)) return;
    // Touching another bubble does not restart the count. The end is tested by equality, so
    // bubble_duration must be a value that counting by ones reaches: from 0 with a duration of 60,
    // the bubble ends on the 60th tick.
    code.Set(Var<"timer_bubble">, Number(code, Var<"timer_bubble">) + 1);
    code.Set(Var<"gravityinc">, 0);
    if (Equal(Number(code, Var<"timer_bubble">), Number(code, Var<"bubble_duration">))) {
        code.Set(Var<"timer_bubble">, 0);
        code.Set(Var<"bubbling">, false);
        code.Set(Var<"gravityinc">, code.Get(Var<"grav_normal">));
    }
}

}  // namespace

void PlayerMovementStep(const Code& code) {
    Move(code);
    // Taken before Portals and DarkBubble can move the player, so on such a tick these still hold
    // the place Move reached. With gravflip at -1 the drawing sits one pixel lower.
    code.Set(Var<"draw_x">, X(code));
    code.Set(Var<"draw_y">, Y(code) + (Equal(Number(code, Var<"gravflip">), -1) ? 1 : 0));
    PlaceIndicator(code);
    LaunchTrailStep(code);
    const Value trigger = Touching(code, kSecretTrigger);
    if (!IsNoone(trigger)) code.CallScript<"scr_handle_secretarea_collision">(trigger);
    Portals(code);
    DarkBubble(code);
    if (!IsNoone(Touching(code, kScreenWrap))) code.CallScript<"scr_handle_screenwrap">();
    Parachute(code);
    Bubbles(code);
    code.CallScript<"scr_handle_keys">();
    PlayerGoalsAndHazards(code);
}

}  // namespace game
