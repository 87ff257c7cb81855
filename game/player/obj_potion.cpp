// The potion the player throws: its colours, light, trail and place in the potion pool, its shatter
// when it ends in an explosion, and its drawing as a spinning flask. Its flight and its explosion
// live in PotionFlight.cpp and PotionExplosion.cpp.
#include "common/GameCode.h"
#include "entities/Debris.h"
#include "player/PotionExplosion.h"
#include "player/PotionFlight.h"
#include "player/PotionTrailTypes.h"

#include <utility>

namespace {

using namespace game;

constexpr int kBlack = 0, kWhite = 16777215;
constexpr int kLightSprite = 177, kMask = 407, kTrailSprite = 163;
constexpr int kGlass = 74, kLiquid = 671, kGleam = 253;
constexpr int kExplosion = 266, kDroplet = 265, kGlassPiece = 145, kSplash = 434, kSplashSprite = 272;
constexpr int kShatterSound = 12;
constexpr int kExplode = 4;
constexpr int kLightView = 1, kPlayfieldView = 3;
// The trail streams in the particle controller's system on "Pixelate_Back"; the shatter bursts in
// the one on "Pixelate_Middle".
constexpr int kTrailSystem = 2, kBurstSystem = 1;

// The five colours of a potion, each from the selected potion colour or from the colour at a
// position of the catalogue.
const struct {
    const VariableName* field;
    const GlobalName* selected;
    const GlobalName* atPosition;
} kColors[] = {
    {&Var<"color1">, &Global<"scr_get_skin_color_potion_1">, &Global<"scr_get_skin_color_potion_1_specific">},
    {&Var<"color2">, &Global<"scr_get_skin_color_potion_2">, &Global<"scr_get_skin_color_potion_2_specific">},
    {&Var<"color_puddle">, &Global<"scr_get_skin_color_puddle">, &Global<"scr_get_skin_color_puddle_specific">},
    {&Var<"color_light">, &Global<"scr_get_skin_color_light_potion">, &Global<"scr_get_skin_color_light_potion_specific">},
    {&Var<"color_puddle_light">, &Global<"scr_get_skin_color_light_puddle">,
     &Global<"scr_get_skin_color_light_puddle_specific">},
};

// A rainbow potion takes the colours of any catalogue entry but the last, the rainbow itself.
void TakeColors(const Code& code) {
    if (!code.CallScript<"scr_check_if_rainbow_color">().Truth()) {
        for (const auto& color : kColors) code.Set(*color.field, code.CallScriptValue(code.Get(*color.selected), {}));
        return;
    }
    const double entries = code.Call<"ds_list_size">(code.Get(Global<"list_skin_colors">)).Real();
    code.Set(Global<"color_rainbow">, code.Call<"irandom">(entries - 2));
    const Value position[] = {code.Get(Global<"color_rainbow">)};
    for (const auto& color : kColors) code.Set(*color.field, code.CallScriptValue(code.Get(*color.atPosition), position));
}

void SetFields(const Code& code) {
    const std::pair<const VariableName*, Value> fields[] = {
        {&Var<"amount_fragments">, 4},
        {&Var<"amount_splashes">, 8},
        {&Var<"hsp">, 0},
        {&Var<"vsp">, 0},
        {&Var<"grav">, 0.2},
        {&Var<"updraft_strength">, 0.4},
        {&Var<"vsp_max">, 5},
        {&Var<"xacc">, 0},
        {&Var<"yacc">, 0},
        {&Var<"explosion_range">, 32},
        {&Var<"image_angle_potion">, code.Call<"random">(360)},
        {&Var<"spin">, code.Call<"choose">(-1, 1).Real() * code.Call<"random_range">(4, 15).Real()},
        {&Var<"explosion">, false},
        {&Var<"death">, false},
        {&Var<"dir">, 0},
        {&Var<"gravflip">, 1},
        {&Var<"xprev">, code.Get(BuiltinVar<"x">)},
        {&Var<"yprev">, code.Get(BuiltinVar<"y">)},
    };
    for (const auto& [name, value] : fields) code.Set(*name, value);
    code.Set(BuiltinVar<"mask_index">, kMask);
}

// The trail: small dots in the potion's first colour that fade to black, streamed one a step.
void MakeTrail(const Code& code) {
    const Value type = code.Call<"part_type_create">();
    code.Set(Var<"part_pot">, type);
    code.Call<"part_type_sprite">(type, kTrailSprite, false, false, false);
    code.Call<"part_type_color2">(type, code.Get(Var<"color1">), kBlack);
    code.Call<"part_type_size">(type, 0.05, 0.1, -0.0025, 0);
    code.Call<"part_type_speed">(type, 1, 3, -0.025, 0);
    code.Call<"part_type_direction">(type, 0, 359, 0, 0);
    code.Call<"part_type_gravity">(type, 0.1, 270);
    code.Call<"part_type_blend">(type, false);
    code.Call<"part_type_life">(type, 40, 55);
    code.CallScript<"particles_create_stream">(type, kTrailSystem, 1, 0, 0, Value(), Value(), Value(), Value());
}

// At most the pool's size of potions fly at once: the oldest one still flying explodes where it is.
void JoinPool(const Code& code) {
    const Value pool = code.Get(Global<"queue_potions">);
    code.Call<"ds_queue_enqueue">(pool, code.Get(BuiltinVar<"id">));
    if (!Greater(code.Call<"ds_queue_size">(pool).Real(), code.Get(Global<"queue_potions_size">).Real())) return;
    const Value oldest = code.Call<"ds_queue_dequeue">(pool);
    if (!code.Call<"instance_exists">(oldest).Truth()) return;
    code.With(oldest, [](const Code& potion) {
        potion.Call<"event_user">(kExplode);
        potion.Set(Var<"death">, true);
    });
}

void PotionCreate(const Code& code) {
    code.EventInherited();
    TakeColors(code);
    code.CallScript<"light_create">(kLightSprite, code.Get(Var<"color_light">), 0.2, 0.9);
    SetFields(code);
    MakeTrail(code);
    JoinPool(code);
}

// The glass flies up in pieces, each showing another frame; they join the debris queue.
void Shatter(const Code& code) {
    for (int i = 0; Less(i, code.Get(Var<"amount_fragments">).Real()); ++i) {
        const Value piece = CreateDebris(code, kGlassPiece);
        QueueDebris(code, piece);
        const double speed = code.Call<"random_range">(3, 5).Real(), direction = code.Call<"random_range">(30, 150).Real();
        LaunchDebris(code, piece, speed, direction);
        code.SetOn(piece, Var<"rot_spd">, code.Call<"random_range">(-5, 5));
        SetDebrisFrame(code, piece, i);
    }
}

// The shatter of an exploded potion: the shake along its last flight, a burst of its colour, the
// flash, the sound, its glass pieces and its droplets. A potion that vanished leaves nothing.
void PotionDestroy(const Code& code) {
    if (!code.Get(Var<"explosion">).Truth()) return;
    const Value gain = code.Get(Global<"sound_volume">);
    const Value x = code.Get(BuiltinVar<"x">), y = code.Get(BuiltinVar<"y">), dir = code.Get(Var<"dir">);
    code.CallScript<"scr_set_screenshake">(code.Call<"abs">(code.Call<"lengthdir_x">(3, dir)),
                                           code.Call<"abs">(code.Call<"lengthdir_y">(3, dir)));
    code.Call<"part_type_color2">(code.Get(Global<"part_types">).At(0), code.Get(Var<"color1">), kBlack);
    code.CallScript<"particles_create_burst">(0, kBurstSystem, 25, x, y, 8, 8, Value(), Value());
    const Value flash = code.Call<"instance_create_layer">(x, y, "Pixelate_Back", kExplosion);
    code.SetOn(flash, Var<"color1">, code.Get(Var<"color1">));
    code.SetOn(flash, Var<"color2">, code.Get(Var<"color2">));
    code.Call<"audio_sound_pitch">(kShatterSound, code.Call<"random_range">(0.95, 1.05));
    code.Call<"audio_play_sound">(kShatterSound, 100, false, gain);
    Shatter(code);
    const Value splash = code.Call<"instance_create_layer">(x, y, "Pixelate_Front", kSplash);
    const Value puddle = code.Get(Var<"color_puddle">);
    code.With(splash, [&](const Code& self) {
        self.Set(BuiltinVar<"sprite_index">, kSplashSprite);
        self.Set(Var<"scale">, 0.5);
        self.Set(BuiltinVar<"image_blend">, puddle);
    });
    code.CallScript<"scr_splatter">(kDroplet, x, y, code.Get(Var<"amount_splashes">), 3, 5, 0, 360, 0.5, 1,
                                    code.Get(Var<"color_puddle">));
}

void PotionDraw(const Code& code) {
    const Value view = code.Get(BuiltinVar<"view_current">);
    if (Equal(view, Value(kLightView))) {
        code.EventInherited();
        return;
    }
    if (!Equal(view, Value(kPlayfieldView))) return;
    const std::pair<int, Value> layers[] = {{kGlass, kWhite}, {kLiquid, code.Get(Var<"color1">)}, {kGleam, code.Get(Var<"color2">)}};
    for (const auto& [sprite, blend] : layers) {
        code.Call<"draw_sprite_ext">(sprite, 0, code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">),
                                     code.Get(BuiltinVar<"image_xscale">), code.Get(BuiltinVar<"image_yscale">),
                                     code.Get(Var<"image_angle_potion">), blend, 1);
    }
}

void PotionCleanUp(const Code& code) {
    code.EventInherited();
    RetirePotionTrailType(code, code.Get(Var<"part_pot">));
}

GAME_OBJECT(obj_potion, GAME_HANDLER(Create_0, PotionCreate), GAME_HANDLER(Other_12, PotionFlightStep),
            GAME_HANDLER(Other_14, PotionExplode), GAME_HANDLER(Destroy_0, PotionDestroy), GAME_HANDLER(Draw_0, PotionDraw),
            GAME_HANDLER(CleanUp_0, PotionCleanUp));

}  // namespace
