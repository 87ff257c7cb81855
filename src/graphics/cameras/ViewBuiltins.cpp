/*
 * Implements the view_get_* and view_set_* builtins as two templates over a table of variable
 * names. Each call looks its variable up by name, then reads or writes it at the view index given
 * as the first argument.
 */
#include "graphics/cameras/ViewBuiltins.h"

#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/values/Value.h"

namespace {

// The view variables the builtins reach, in the order of the tables below.
constexpr const char* kViewVariables[] = {
    "view_camera", "view_visible", "view_xport", "view_yport", "view_wport", "view_hport", "view_surface_id",
};

// The view index as the variables take it: 8 and above (and negative ones) read view 0 there.
template <int kVariable>
void GetView(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The result is set to -1 first, so that is what a script gets when the variable is not found.
    const int32_t id = Variable_BuiltIn_Find(kViewVariables[kVariable]);
    Value_SetReal(&result, -1);
    if (id >= 0) Variable_BuiltIn_Get(nullptr, id, Value_GetArgInt32(args, 0), &result);
}

// The second argument is converted to a real before it is stored, and an unknown variable makes
// the call do nothing.
template <int kVariable>
void SetView(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t id = Variable_BuiltIn_Find(kViewVariables[kVariable]);
    RValue number;
    Value_InitReal(&number, Value_GetArgReal(args, 1));
    if (id >= 0) Variable_BuiltIn_Set(nullptr, id, Value_GetArgInt32(args, 0), &number);
}

// The template number is an index into kViewVariables, so reordering that list means renumbering
// here: GetView<2> reads view_xport.
const BuiltinFunctionRecord kViewBuiltins[] = {
    {"view_get_camera", GetView<0>, 1},     {"view_get_visible", GetView<1>, 1},
    {"view_get_xport", GetView<2>, 1},      {"view_get_yport", GetView<3>, 1},
    {"view_get_wport", GetView<4>, 1},      {"view_get_hport", GetView<5>, 1},
    {"view_get_surface_id", GetView<6>, 1}, {"view_set_camera", SetView<0>, 2},
    {"view_set_visible", SetView<1>, 2},    {"view_set_xport", SetView<2>, 2},
    {"view_set_yport", SetView<3>, 2},      {"view_set_wport", SetView<4>, 2},
    {"view_set_hport", SetView<5>, 2},      {"view_set_surface_id", SetView<6>, 2},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> View_Builtins = kViewBuiltins;
