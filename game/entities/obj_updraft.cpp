// An updraft: a column of moving air that pushes the movers overlapping it (they read its direction
// themselves). It shows two streams of rising particles along its bottom edge, whatever way its
// kind later makes it push, and frees the particle types it made when it goes.
#include "common/GameCode.h"

#include <cmath>

namespace {

using namespace game;

constexpr int kDeathRealm = 4, kDeathRealmSprite = 342, kSprite = 553;
constexpr int kStreamSystem = 0;
constexpr double kParticleSpeed = 3, kLifeSpread = 5;

void MakeParticleType(const Code& code, const VariableName& field, double size) {
    const Value type = code.Call<"part_type_create">();
    code.Set(field, type);
    const double life = code.Get(Var<"particle_lifetime">).Real(), spread = code.Get(Var<"particle_random_lifetime">).Real();
    code.Call<"part_type_sprite">(type, code.Get(Var<"_particle_sprite">), false, false, false);
    if (size != 1) code.Call<"part_type_size">(type, size, size, 0, 0);
    code.Call<"part_type_speed">(type, code.Get(Var<"particle_speed">), code.Get(Var<"particle_speed">), 0, 0);
    code.Call<"part_type_direction">(type, 90, 90, 0, 15);
    code.Call<"part_type_alpha3">(type, 1, 0.9, 0);
    code.Call<"part_type_life">(type, life - spread, life + spread);
}

// Particles a tick for each stream: ceil(width / 320), or for a narrower updraft the negative
// -n that makes one particle on about one tick in n.
double StreamAmount(double width) {
    double amount = width / 16 / 20;
    if (amount < 1) amount = -1 / amount;
    return std::ceil(amount);
}

void UpdraftCreate(const Code& code) {
    code.EventInherited();
    code.Set(BuiltinVar<"image_alpha">, 0.4);
    code.Set(Var<"hsp_dir">, 0);
    code.Set(Var<"vsp_dir">, 0);
    const double width = code.Get(BuiltinVar<"sprite_width">).Real();
    code.Set(Var<"particle_speed">, kParticleSpeed);
    code.Set(Var<"particle_lifetime">, std::ceil(code.Get(BuiltinVar<"sprite_height">).Real() / kParticleSpeed));
    code.Set(Var<"particle_random_lifetime">, kLifeSpread);
    const bool deathRealm = Equal(code.GetOn(code.Get(Global<"manager">), Var<"current_world">), Value(kDeathRealm));
    code.Set(Var<"_particle_sprite">, deathRealm ? kDeathRealmSprite : kSprite);
    MakeParticleType(code, Var<"part_lava">, 1);
    MakeParticleType(code, Var<"part_lava_big">, 2);
    code.Set(Var<"amount">, StreamAmount(width));
    const double x = code.Get(BuiltinVar<"x">).Real() + width / 2;
    for (const VariableName* type : {&Var<"part_lava">, &Var<"part_lava_big">}) {
        code.CallScript<"particles_create_stream">(code.Get(*type), kStreamSystem, code.Get(Var<"amount">), x,
                                                   code.Get(BuiltinVar<"bbox_bottom">), width, 0, Value(), Value());
    }
}

// The streams go with the entity's emitters; the types are the updraft's own.
void UpdraftCleanUp(const Code& code) {
    code.EventInherited();
    code.Call<"part_type_destroy">(code.Get(Var<"part_lava">));
    code.Call<"part_type_destroy">(code.Get(Var<"part_lava_big">));
}

}  // namespace

GAME_OBJECT(obj_updraft, GAME_HANDLER(Create_0, UpdraftCreate), GAME_HANDLER(CleanUp_0, UpdraftCleanUp));
