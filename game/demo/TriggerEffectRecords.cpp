// The records of an adaptive-trigger command that the controller screen's Create code declares:
// the command, its parameters with their data (one record per kind of trigger effect, all zero),
// and the parameters that switch the effect off. The screen itself never builds or sends one.
#include "common/GameCode.h"

#include <array>

namespace {

using namespace game;

constexpr int kParamMode = 6, kOffMode = 0;
// The length of the array in each of the two multi-position records.
constexpr int kPositions = 10;

// A field that starts as 0, or as an array of `zeros` zeros.
struct ZeroField {
    // A pointer to the name object itself, which lets the field tables below be compile-time
    // constants.
    const VariableName* name;
    // 0 means a plain number, not an empty array, so a field that starts as an empty array cannot
    // be described.
    int zeros;
};

// The table is a template argument rather than a parameter, so each one yields a separate function
// with the plain script signature that NewStruct and the function table take. The tables must
// therefore have static storage, as they do at namespace scope.
template <const auto& Fields>
Value ZeroRecord(const Script& script) {
    for (const ZeroField& field : Fields) {
        // For kMultiPositionVibration, frequency has zeros 0 and becomes the number 0, while
        // amplitude has zeros 10 and becomes an array of ten zeros, created anew on each run.
        script.Set(*field.name, field.zeros ? script.Call<"array_create">(field.zeros, 0) : Value(0));
    }
    return {};
}

// Fields are set in the order in which they stand in these tables, and the array's size follows
// from its entries, so adding a field takes one more ZeroField and no other change.
constexpr std::array kFeedback{ZeroField{&Var<"position">, 0}, ZeroField{&Var<"strength">, 0}};
constexpr std::array kWeapon{ZeroField{&Var<"start_position">, 0}, ZeroField{&Var<"end_position">, 0},
                             ZeroField{&Var<"strength">, 0}};
constexpr std::array kVibration{ZeroField{&Var<"position">, 0}, ZeroField{&Var<"amplitude">, 0},
                                ZeroField{&Var<"frequency">, 0}};
constexpr std::array kMultiPositionFeedback{ZeroField{&Var<"strength">, kPositions}};
constexpr std::array kSlopeFeedback{ZeroField{&Var<"start_position">, 0}, ZeroField{&Var<"end_position">, 0},
                                    ZeroField{&Var<"start_strength">, 0}, ZeroField{&Var<"end_strength">, 0}};
constexpr std::array kMultiPositionVibration{ZeroField{&Var<"frequency">, 0}, ZeroField{&Var<"amplitude">, kPositions}};

// A trigger mask and the two values of its command.
Value Command(const Script& script) {
    script.Set(Var<"trigger_mask">, script.Arg(0));
    // The second and third arguments go into one array in the order given, so command[0] is the
    // second argument and command[1] the third.
    script.Set(Var<"command">, script.Call<"@@NewOVLArray@@">(script.Arg(1), script.Arg(2)));
    return {};
}

Value CommandData(const Script& script) {
    // All six records are made whatever the mode is, each from its own table, so the data has the
    // same shape every time.
    script.Set(Var<"feedback_param">, NewStruct<ZeroRecord<kFeedback>>(script));
    script.Set(Var<"weapon_param">, NewStruct<ZeroRecord<kWeapon>>(script));
    script.Set(Var<"vibration_param">, NewStruct<ZeroRecord<kVibration>>(script));
    script.Set(Var<"multiple_position_feedback_param">, NewStruct<ZeroRecord<kMultiPositionFeedback>>(script));
    script.Set(Var<"slope_feedback_param">, NewStruct<ZeroRecord<kSlopeFeedback>>(script));
    script.Set(Var<"multiple_position_vibration_param">, NewStruct<ZeroRecord<kMultiPositionVibration>>(script));
    return {};
}

// Sets nothing, so the off parameters still have a command_data struct, only one without fields.
Value EmptyData(const Script&) { return {}; }

// Mode and Data are fixed at compile time, so both sets of parameters share one layout, mode and
// command_data, and differ only in the number and in the body that fills the data.
template <int Mode, ScriptBody Data>
Value Params(const Script& script) {
    script.Set(Var<"mode">, Mode);
    script.Set(Var<"command_data">, NewStruct<Data>(script));
    return {};
}

// The numbered names carry their nesting: 15 to 20 lie within 14, which lies within 13, just as
// CommandData makes the records and Params makes the data.
GAME_TABLE_FUNCTION(ovl_Script____struct___12_ovl_Object_Obj_Steam_Input_Create_0, Command);
GAME_TABLE_FUNCTION(ovl_Script____struct___13_ovl_Object_Obj_Steam_Input_Create_0, Params<kParamMode, CommandData>);
GAME_TABLE_FUNCTION(ovl_Script____struct___14____struct___13_ovl_Object_Obj_Steam_Input_Create_0, CommandData);
// From here to 20 the bodies are the same instantiations that CommandData passes to NewStruct, in
// the same order. Changing a field table changes both uses together; swapping a body in one place
// alone would make them disagree.
GAME_TABLE_FUNCTION(ovl_Script____struct___15____struct___14____struct___13_ovl_Object_Obj_Steam_Input_Create_0,
                    ZeroRecord<kFeedback>);
GAME_TABLE_FUNCTION(ovl_Script____struct___16____struct___14____struct___13_ovl_Object_Obj_Steam_Input_Create_0,
                    ZeroRecord<kWeapon>);
GAME_TABLE_FUNCTION(ovl_Script____struct___17____struct___14____struct___13_ovl_Object_Obj_Steam_Input_Create_0,
                    ZeroRecord<kVibration>);
GAME_TABLE_FUNCTION(ovl_Script____struct___18____struct___14____struct___13_ovl_Object_Obj_Steam_Input_Create_0,
                    ZeroRecord<kMultiPositionFeedback>);
GAME_TABLE_FUNCTION(ovl_Script____struct___19____struct___14____struct___13_ovl_Object_Obj_Steam_Input_Create_0,
                    ZeroRecord<kSlopeFeedback>);
GAME_TABLE_FUNCTION(ovl_Script____struct___20____struct___14____struct___13_ovl_Object_Obj_Steam_Input_Create_0,
                    ZeroRecord<kMultiPositionVibration>);
// Mode 0 with EmptyData: the parameters that switch the effect off, whose data is registered
// separately below.
GAME_TABLE_FUNCTION(ovl_Script____struct___21_ovl_Object_Obj_Steam_Input_Create_0, Params<kOffMode, EmptyData>);
GAME_TABLE_FUNCTION(ovl_Script____struct___22____struct___21_ovl_Object_Obj_Steam_Input_Create_0, EmptyData);

}  // namespace
