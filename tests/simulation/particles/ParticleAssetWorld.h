/*
 * Test fixture that loads rooms with particle emitter and system assets and calls the particle
 * builtins by name, as a script would. A test hands its assets to UseAssets first and enters its
 * rooms afterwards, because the assets are written only when a Load runs. Call looks a builtin up
 * in the function table that SetUp fills, converts the arguments to RValues and returns the raw
 * result, which Number reduces to a double.
 */
#pragma once

#include "ParticleRoomWorld.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/values/Value.h"
#include "simulation/particles/ParticleAssets.h"
#include "simulation/particles/ParticleBuiltins.h"

#include <string>
#include <variant>
#include <vector>

// Rooms loaded with particle emitter and system assets, and the particle builtins registered.
class ParticleAssetWorld : public ParticleRoomWorld {
protected:
    void SetUp() override {
        ParticleRoomWorld::SetUp();
        // Starts from an empty table, so the ids run over the particle builtins alone and a test
        // can compare the whole table.
        Code_Function_FreeAll();
        Function_Particle_Init();
    }
    void TearDown() override {
        Code_Function_FreeAll();
        ParticleRoomWorld::TearDown();
    }

    // An emitter asset of that name, mode and number over a 10 x 10 region at (50, 50).
    static datafile::ParticleEmitterDef Emitter(const char* name, int32_t mode = 0, int32_t number = 1) {
        datafile::ParticleEmitterDef emitter;
        emitter.name = name;
        emitter.mode = mode;
        emitter.number = number;
        emitter.centreX = emitter.centreY = 50;
        emitter.width = emitter.height = 10;
        return emitter;
    }

    // Writes the assets with every later Load.
    void UseAssets(std::vector<datafile::ParticleEmitterDef> emitters, std::vector<datafile::ParticleSystemDef> systems) {
        // The lambda holds its own copies of both lists, since it runs in a later Load, after the
        // caller's arguments are gone.
        extraChunks = [emitters, systems](datafile::DataFileWriter& writer) {
            datafile::WriteParticleEmitters(writer, emitters);
            datafile::WriteParticleSystems(writer, systems);
        };
    }

    using Arg = std::variant<double, std::string>;
    // Calls a registered builtin; its result, or -12345 when it stores none. The caller frees it.
    static RValue Call(const char* name, std::vector<Arg> args = {}) {
        int32_t id = -1;
        BuiltinFunction function = nullptr;
        EXPECT_TRUE(Code_Function_IndexOf(name, &id)) << name;
        const char* found = nullptr;
        int32_t count = 0;
        Code_Function_Get(id, &found, &function, &count);
        std::vector<RValue> values(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            if (const double* number = std::get_if<double>(&args[i])) {
                Value_InitReal(&values[i], *number);
            } else {
                Value_InitString(&values[i], std::get<std::string>(args[i]).c_str());
            }
        }
        RValue result;
        // A builtin that stores no result leaves this number in place, so a test can tell it from
        // an answer of 0 or -1.
        Value_InitReal(&result, -12345.0);
        if (function) function(result, nullptr, nullptr, int(values.size()), values.data());
        for (RValue& value : values) Value_Free(&value);
        return result;
    }
    static double Number(const char* name, std::vector<Arg> args = {}) {
        RValue result = Call(name, std::move(args));
        const double number = result.real;
        Value_Free(&result);
        return number;
    }
};
