#pragma once

#include "LayerWorld.h"

#include "core/startup/BuiltinRegistration.h"
#include "functions/BuiltinCalls.h"
#include "layers/Tilemap.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include <string>
#include <utility>
#include <vector>

// A room layer record of that name, id and depth holding those instance ids.
inline datafile::RoomLayerDef Layer(const char* name, int32_t id, int32_t depth, std::vector<int32_t> instances = {}) {
    datafile::RoomLayerDef layer;
    layer.name = name;
    layer.id = id;
    layer.depth = depth;
    layer.instances = std::move(instances);
    return layer;
}

// The layer world with every builtin registered as start-up registers it, called by name through
// VM_CallBuiltin as compiled code calls them. Tile sets given before Enter are loaded with the room.
class LayerBuiltinWorld : public LayerWorld {
protected:
    void SetUp() override {
        LayerWorld::SetUp();
        Runner_RegisterBuiltins();
        Value_InitUnset(&result_);
    }
    void TearDown() override {
        Value_Free(&result_);
        Code_Function_FreeAll();
        LayerWorld::TearDown();
        Tilemap_GlobalMask = 0x7FFFFFFF;
        Layer_ForceDrawDepth = false;
        Layer_ForcedDrawDepth = 0;
    }

    // Tile sets written before the room; each tile set is 16 x 16 pixels a tile unless it says.
    void UseTileSets(std::vector<datafile::TileSetDef> sets) {
        extraChunks = [sets](datafile::DataFileWriter& writer) { datafile::WriteTileSets(writer, sets, {}); };
    }

    static RValue Num(double real) { return RealValue(real); }
    static RValue Text(const char* text) { return StringValue(text); }

    // The answer stays valid until the next call; the arguments are freed after it.
    const RValue& Call(const char* name, std::vector<RValue> args) {
        CallBuiltinByName(result_, name, args);
        for (RValue& arg : args) Value_Free(&arg);
        return result_;
    }
    double Real(const char* name, std::vector<RValue> args) {
        const RValue& answer = Call(name, std::move(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << name;
        return Value_Kind(&answer) == VALUE_REAL ? answer.real : std::nan("");
    }
    double Real(const char* name, std::initializer_list<double> reals) {
        std::vector<RValue> args;
        for (double real : reals) args.push_back(Num(real));
        return Real(name, std::move(args));
    }
    // The numbers of an array answer; empty, with a failure, for another kind.
    std::vector<double> Reals(const char* name, std::vector<RValue> args) {
        const RValue& answer = Call(name, std::move(args));
        std::vector<double> reals;
        EXPECT_EQ(Value_Kind(&answer), VALUE_ARRAY) << name;
        if (Value_Kind(&answer) != VALUE_ARRAY) return reals;
        for (int32_t i = 0; i < answer.array->length; ++i) reals.push_back(answer.array->items[i].real);
        return reals;
    }

    RValue result_;
};
