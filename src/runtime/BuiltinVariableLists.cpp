#include "runtime/BuiltinVariables.h"

#include <array>

namespace {
// Each module that keeps the state behind builtin variables registers its rows with one function.
// The order of these lists numbers the variables, so new entries go where their rows belong.
using BuiltinVariableRegistrar = void (*)();

constexpr std::array<BuiltinVariableRegistrar, 0> kInstanceLists{};
constexpr std::array<BuiltinVariableRegistrar, 0> kGlobalLists{};
}  // namespace

void Variable_BuiltIn_RegisterInstance() {
    for (BuiltinVariableRegistrar registerRows : kInstanceLists) registerRows();
}

void Variable_BuiltIn_RegisterGlobal() {
    for (BuiltinVariableRegistrar registerRows : kGlobalLists) registerRows();
}
