/*
 * Binds script function names to the particle engine. Void engine functions go into the tables
 * through the Forward template, which reads script arguments by the target's parameter types, and
 * existence tests go through Truth. Functions that return a number, take optional arguments or
 * build a struct have wrappers written by hand. Function_Particle_Init hands the three tables to
 * the runtime, which then calls the wrappers with a result slot, two objects, an argument count
 * and the arguments. No state is kept here: systems, types and emitters are named by index and
 * looked up by the engine on each call.
 */
#include "simulation/particles/ParticleBuiltins.h"

#include "core/datafile/GameData.h"
#include "layers/Layers.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Array.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/values/Value.h"
#include "simulation/particles/ParticleAssets.h"
#include "simulation/particles/ParticleEffects.h"
#include "simulation/particles/ParticleSystem.h"
#include "simulation/particles/ParticleType.h"

#include <type_traits>
#include <utility>

namespace {

using Args = RValue*;

// These three readers never look at the argument count, so a builtin with optional arguments has
// to test argc before it reads one.
int32_t Int(const RValue* args, int index) { return Value_GetArgInt32(args, index); }
float Float(const RValue* args, int index) { return Value_GetArgFloat(args, index); }
bool Bool(const RValue* args, int index) { return Value_GetArgBool(args, index); }

// A builtin that forwards its arguments, read by the setter's parameter types, and leaves the
// result alone.
template <typename T>
T Read(const RValue* args, int index) {
    // The choice is made at compile time from the parameter type. Whatever is neither bool nor
    // float takes the integer reader, so a target with a double parameter would compile and lose
    // its fractions.
    if constexpr (std::is_same_v<T, bool>) {
        return Bool(args, index);
    } else if constexpr (std::is_same_v<T, float>) {
        return Float(args, index);
    } else {
        return Int(args, index);
    }
}

template <auto Function, typename... Params, size_t... I>
void CallWith(const RValue* args, void (*)(Params...), std::index_sequence<I...>) {
    // The language leaves open in which order these reads run, so no reader may depend on an
    // earlier one.
    Function(Read<Params>(args, int(I))...);
}

// Matches functions that return void and no others, which is why a creator such as
// ParticleEmitter_Create needs its own wrapper. Default arguments are not part of a function's
// type, so a parameter that has one is still counted and read.
template <typename... Params>
constexpr size_t FunctionArity(void (*)(Params...)) {
    return sizeof...(Params);
}

// Each target gets its own instance with the plain signature that the tables store. argc is
// ignored, so the count in the table row has to equal the target's number of parameters, as with 8
// for part_emitter_region.
template <auto Function>
void Forward(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    CallWith<Function>(args, Function, std::make_index_sequence<FunctionArity(Function)>{});
}

// A builtin that answers a predicate of its index arguments as 1 or 0.
template <auto Predicate>
void Truth(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // Asks the compiler whether the predicate accepts two integers. ParticleEmitter_Exists, which
    // takes a system and an emitter, lands here; a predicate of one index takes the other branch.
    // Giving such a predicate a defaulted second parameter would move it here and make it read a
    // second argument.
    if constexpr (requires { Predicate(0, 0); }) {
        Value_SetReal(&result, Predicate(Int(args, 0), Int(args, 1)) ? 1 : 0);
    } else {
        Value_SetReal(&result, Predicate(Int(args, 0)) ? 1 : 0);
    }
}

void part_type_create(RValue& result, TVObjectBase*, TVObjectBase*, int, Args) {
    Value_SetReal(&result, ParticleType_Create());
}

// The layer that a name (a string) or an id names in the target room.
CLayer* LayerArg(const RValue* args, int index) {
    // The kind of the value decides, not its content: the string "12" is looked up as a name, the
    // number 12 as an id. Callers test the returned pointer for null before they use the layer.
    CRoom* room = Layer_GetTargetRoom();
    if (Value_Kind(&args[index]) == VALUE_STRING) return Layer_FindByName(room, Value_GetArgString(args, index));
    return Layer_FindByID(room, Int(args, index));
}

void part_system_create(RValue& result, TVObjectBase*, TVObjectBase*, int argc, Args args) {
    // Without an argument the script gets an empty persistent system that is on no given layer.
    if (argc < 1) {
        Value_SetReal(&result, ParticleSystem_Create(-1, true));
        return;
    }
    const int32_t asset = Int(args, 0);
    // The asset is tested first because ParticleSystem_CreateFromAsset answers a missing asset
    // with a system that has no emitters. A script that names a missing asset gets -1 and nothing
    // is created.
    Value_SetReal(&result, ParticleSystemAsset_Get(asset) ? ParticleSystem_CreateFromAsset(asset, -1, true) : -1);
}

void part_system_create_layer(RValue& result, TVObjectBase*, TVObjectBase*, int argc, Args args) {
    // Set before any test, so that the early returns and a missing asset all leave -1 as the
    // answer.
    Value_SetReal(&result, -1);
    const CLayer* layer = argc >= 1 ? LayerArg(args, 0) : nullptr;
    if (!layer) return;
    // Systems made on a layer are not persistent unless the script asks for it, while
    // part_system_create passes true.
    const bool persistent = argc >= 2 && Bool(args, 1);
    if (argc < 3) {
        Value_SetReal(&result, ParticleSystem_Create(layer->id, persistent));
        return;
    }
    const int32_t asset = Int(args, 2);
    if (ParticleSystemAsset_Get(asset))
        Value_SetReal(&result, ParticleSystem_CreateFromAsset(asset, layer->id, persistent));
}

void part_system_get_layer(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Value_SetReal(&result, ParticleSystem_GetLayer(Int(args, 0)));
}

void part_system_layer(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    // A layer that is not found leaves the system where it is.
    if (const CLayer* layer = LayerArg(args, 1)) ParticleSystem_SetLayer(Int(args, 0), layer->id);
    Value_SetReal(&result, -1);
}

// Forward reads a script argument for every parameter of its target. This function and DrawWhole
// fix the remaining parameters themselves, so that the builtins take the system index alone.
void ClearWithRelayer(int32_t index) { ParticleSystem_Clear(index, true); }
void DrawWhole(int32_t index) { ParticleSystem_Draw(index, 0xFFFFFF, 1.0f); }

void part_particles_count(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Value_SetReal(&result, ParticleSystem_CountParticles(Int(args, 0)));
}

void part_emitter_create(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    Value_SetReal(&result, ParticleEmitter_Create(Int(args, 0)));
}

// The template flag gives effect_create_below and effect_create_above one body. The script's
// arguments are kind, x, y, size and colour, in that order.
template <bool Below>
void EffectCreate(RValue&, TVObjectBase*, TVObjectBase*, int, Args args) {
    Effect_Create(Below, Int(args, 0), Float(args, 1), Float(args, 2), Int(args, 3), Int(args, 4));
}

void effect_clear(RValue&, TVObjectBase*, TVObjectBase*, int, Args) { Effect_Clear(); }

void AddReal(TVObjectBase* object, const char* name, double real) { object->AddReal(name, real, PROPERTY_DATA_FLAGS); }

void AddBool(TVObjectBase* object, const char* name, bool truth) {
    // The flag is stored as a boolean value, not as the number 1 or 0, so it needs a temporary
    // value of its own to pass to AddValue.
    ScopedValue flag;
    Value_SetBool(flag.get(), truth);
    object->AddValue(name, flag.get(), PROPERTY_DATA_FLAGS);
}

// The strings are the field names that scripts read, so renaming one breaks scripts. The index
// comes in separately because the record is passed without it.
void AddTypeInfo(TVObjectBase* info, int32_t index, const CParticleType& t) {
    AddReal(info, "ind", index);
    AddReal(info, "sprite", t.sprite);
    AddReal(info, "frame", t.frame);
    AddBool(info, "animate", t.animate);
    AddBool(info, "stretch", t.stretch);
    AddBool(info, "random", t.random);
    AddReal(info, "shape", t.shape);
    // Numeric fields share one table because they just need widening to double, which holds int32
    // and float values exactly. Booleans are added outside it to keep their kind.
    const std::pair<const char*, double> numbers[] = {
        {"size_min", t.sizeMin},       {"size_max", t.sizeMax},       {"size_incr", t.sizeIncr},
        {"size_wiggle", t.sizeWiggle}, {"xscale", t.xscale},          {"yscale", t.yscale},
        {"life_min", t.lifeMin},       {"life_max", t.lifeMax},       {"death_type", t.deathType},
        {"death_number", t.deathNumber}, {"step_type", t.stepType},   {"step_number", t.stepNumber},
        {"speed_min", t.speedMin},     {"speed_max", t.speedMax},     {"speed_incr", t.speedIncr},
        {"speed_wiggle", t.speedWiggle}, {"dir_min", t.directionMin}, {"dir_max", t.directionMax},
        {"dir_incr", t.directionIncr}, {"dir_wiggle", t.directionWiggle}, {"grav_amount", t.gravityAmount},
        {"grav_dir", t.gravityDirection}, {"ang_min", t.orientationMin}, {"ang_max", t.orientationMax},
        {"ang_incr", t.orientationIncr}, {"ang_wiggle", t.orientationWiggle},
    };
    for (const auto& [name, value] : numbers) AddReal(info, name, value);
    AddBool(info, "ang_relative", t.orientationRelative);
    AddReal(info, "color1", t.colour[0]);
    AddReal(info, "color2", t.colour[1]);
    AddReal(info, "color3", t.colour[2]);
    AddReal(info, "alpha1", t.alphaStart);
    AddReal(info, "alpha2", t.alphaMiddle);
    AddReal(info, "alpha3", t.alphaEnd);
    AddBool(info, "additive", t.additive);
}

void AddEmitterInfo(TVObjectBase* info, const CParticleEmitterAsset& e) {
    info->AddString("name", e.name.c_str(), PROPERTY_DATA_FLAGS);
    const std::pair<const char*, double> numbers[] = {
        {"mode", e.mode}, {"number", e.number}, {"xmin", e.xmin}, {"xmax", e.xmax}, {"ymin", e.ymin},
        {"ymax", e.ymax}, {"distribution", e.distribution}, {"shape", e.shape},
    };
    for (const auto& [name, value] : numbers) AddReal(info, name, value);
    ScopedValue type;
    Struct_Create(type.get());
    // The asset's type may have been destroyed by a script: its fields then read as a new type's.
    const CParticleType* record = ParticleType_Get(e.streamType);
    // One branch is a stored record and the other a temporary, so the expression yields a copy
    // that lives until the call returns. The "ind" field still shows the asset's old index when
    // the type is gone.
    AddTypeInfo(type->object, e.streamType, record ? *record : CParticleType{});
    info->AddValue("parttype", type.get(), PROPERTY_DATA_FLAGS);
}

void particle_get_info(RValue& result, TVObjectBase*, TVObjectBase*, int, Args args) {
    const CParticleSystemAsset* asset = ParticleSystemAsset_Get(Int(args, 0));
    // An unknown asset leaves the result as the caller set it; no empty struct is made.
    if (!asset) return;
    Struct_Create(&result);
    TVObjectBase* info = result.object;
    info->AddString("name", asset->name.c_str(), PROPERTY_DATA_FLAGS);
    AddReal(info, "xorigin", asset->xorigin);
    AddReal(info, "yorigin", asset->yorigin);
    // The asset's order 0, oldest first, reads as true here and 1 as false.
    AddBool(info, "oldtonew", asset->drawOrder == 0);
    ScopedValue emitters;
    Value_SetArray(emitters.get(), Array_Create());
    // Array positions follow the asset's emitter list, so an emitter asset that is listed twice
    // appears twice.
    for (size_t i = 0; i < asset->emitters.size(); ++i) {
        ScopedValue emitter;
        Struct_Create(emitter.get());
        // Dereferenced without a test because loading refuses a system record whose emitter index
        // is outside the emitter table.
        AddEmitterInfo(emitter->object, *ParticleEmitterAsset_Get(asset->emitters[i]));
        Array_SetElement(emitters.get(), emitter.get(), nullptr, int32_t(i));
    }
    info->AddValue("emitters", emitters.get(), PROPERTY_DATA_FLAGS);
}

// A row holds the script name, the wrapper and the number of arguments. The count -1 marks the
// wrappers that read argc themselves. The colour and color spellings point to the same instance,
// so a change to one row has to be made to its twin.
const BuiltinFunctionRecord kTypeBuiltins[] = {
    {"part_type_create", part_type_create, 0},
    {"part_type_destroy", Forward<ParticleType_Destroy>, 1},
    {"part_type_exists", Truth<ParticleType_Exists>, 1},
    {"part_type_clear", Forward<ParticleType_Clear>, 1},
    {"part_type_shape", Forward<ParticleType_SetShape>, 2},
    {"part_type_sprite", Forward<ParticleType_SetSprite>, 5},
    {"part_type_size", Forward<ParticleType_SetSize>, 5},
    {"part_type_scale", Forward<ParticleType_SetScale>, 3},
    {"part_type_life", Forward<ParticleType_SetLife>, 3},
    {"part_type_step", Forward<ParticleType_SetStep>, 3},
    {"part_type_death", Forward<ParticleType_SetDeath>, 3},
    {"part_type_speed", Forward<ParticleType_SetSpeed>, 5},
    {"part_type_direction", Forward<ParticleType_SetDirection>, 5},
    {"part_type_orientation", Forward<ParticleType_SetOrientation>, 6},
    {"part_type_gravity", Forward<ParticleType_SetGravity>, 3},
    {"part_type_colour_mix", Forward<ParticleType_SetColourMix>, 3},
    {"part_type_color_mix", Forward<ParticleType_SetColourMix>, 3},
    {"part_type_colour_rgb", Forward<ParticleType_SetColourRGB>, 7},
    {"part_type_color_rgb", Forward<ParticleType_SetColourRGB>, 7},
    {"part_type_colour_hsv", Forward<ParticleType_SetColourHSV>, 7},
    {"part_type_color_hsv", Forward<ParticleType_SetColourHSV>, 7},
    {"part_type_colour1", Forward<ParticleType_SetColour1>, 2},
    {"part_type_color1", Forward<ParticleType_SetColour1>, 2},
    {"part_type_colour2", Forward<ParticleType_SetColour2>, 3},
    {"part_type_color2", Forward<ParticleType_SetColour2>, 3},
    {"part_type_colour3", Forward<ParticleType_SetColour3>, 4},
    {"part_type_color3", Forward<ParticleType_SetColour3>, 4},
    {"part_type_alpha1", Forward<ParticleType_SetAlpha1>, 2},
    {"part_type_alpha2", Forward<ParticleType_SetAlpha2>, 3},
    {"part_type_alpha3", Forward<ParticleType_SetAlpha3>, 4},
    {"part_type_blend", Forward<ParticleType_SetBlend>, 2},
    {"particle_get_info", particle_get_info, 1},
    {"part_system_create", part_system_create, -1},
};

// Kept apart from the other tables because its registration depends on the data file.
const BuiltinFunctionRecord kLayerBuiltins[] = {
    {"part_system_create_layer", part_system_create_layer, -1},
    {"part_system_get_layer", part_system_get_layer, 1},
    {"part_system_layer", part_system_layer, 2},
};

const BuiltinFunctionRecord kSystemBuiltins[] = {
    {"part_system_destroy", Forward<ParticleSystem_Destroy>, 1},
    {"part_system_exists", Truth<ParticleSystem_Exists>, 1},
    {"part_system_clear", Forward<ClearWithRelayer>, 1},
    {"part_system_draw_order", Forward<ParticleSystem_SetDrawOrder>, 2},
    {"part_system_depth", Forward<ParticleSystem_SetDepth>, 2},
    {"part_system_position", Forward<ParticleSystem_SetPosition>, 3},
    {"part_system_automatic_update", Forward<ParticleSystem_SetAutoUpdate>, 2},
    {"part_system_automatic_draw", Forward<ParticleSystem_SetAutoDraw>, 2},
    {"part_system_update", Forward<ParticleSystem_Update>, 1},
    {"part_system_drawit", Forward<DrawWhole>, 1},
    {"part_particles_create", Forward<ParticleSystem_CreateParticles>, 5},
    {"part_particles_create_colour", Forward<ParticleSystem_CreateParticlesColour>, 6},
    {"part_particles_create_color", Forward<ParticleSystem_CreateParticlesColour>, 6},
    {"part_particles_clear", Forward<ParticleSystem_ClearParticles>, 1},
    {"part_particles_count", part_particles_count, 1},
    {"part_emitter_create", part_emitter_create, 1},
    {"part_emitter_destroy", Forward<ParticleEmitter_Destroy>, 2},
    {"part_emitter_destroy_all", Forward<ParticleEmitter_DestroyAll>, 1},
    {"part_emitter_exists", Truth<ParticleEmitter_Exists>, 2},
    {"part_emitter_clear", Forward<ParticleEmitter_Clear>, 2},
    {"part_emitter_region", Forward<ParticleEmitter_SetRegion>, 8},
    {"part_emitter_burst", Forward<ParticleEmitter_Burst>, 4},
    {"part_emitter_stream", Forward<ParticleEmitter_SetStream>, 4},
    {"effect_create_above", EffectCreate<false>, 5},
    {"effect_create_below", EffectCreate<true>, 5},
    {"effect_clear", effect_clear, 0},
};

}  // namespace

// The layer model is read at the time of this call, so g_GameData has to be filled in before it.
// Later changes to version2 do not add or remove the layer builtins.
void Function_Particle_Init() {
    Code_Function_AddAll(kTypeBuiltins);
    if (g_GameData.version2) Code_Function_AddAll(kLayerBuiltins);
    Code_Function_AddAll(kSystemBuiltins);
}
