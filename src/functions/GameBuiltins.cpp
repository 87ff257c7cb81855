#include "functions/GameBuiltins.h"

GameRunnerFamilies Game_RunnerFamilies;

namespace {

// Families in registration order.
const std::span<const BuiltinFunctionRecord>* const kFamilies[] = {
    &Game_RunnerFamilies.instances,
    &Game_RunnerFamilies.roomsAndGame,
    &Game_ShapeTestBuiltins,
};

}  // namespace

void Function_Game_Register() {
    for (const std::span<const BuiltinFunctionRecord>* family : kFamilies) Code_Function_AddAll(*family);
}
