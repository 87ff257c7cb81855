// An area that fills its region with flies once, as many as its surface holds; they never come back.
#include "common/VariableDefaults.h"
#include "entities/AreaRegion.h"

#include <cmath>

namespace {

using namespace game;

constexpr int kFly = 192;
// Square pixels for which the area makes `spawn_amount` flies.
constexpr double kSurfaceUnit = 1280000;

void PreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"spawn_amount">, 40}}); }

void Create(const Code& code) {
    code.EventInherited();
    const double width = code.Get(BuiltinVar<"bbox_right">).Real() - code.Get(BuiltinVar<"bbox_left">).Real();
    const double height = code.Get(BuiltinVar<"bbox_bottom">).Real() - code.Get(BuiltinVar<"bbox_top">).Real();
    code.Set(Var<"width">, width);
    code.Set(Var<"height">, height);
    code.Set(Var<"size">, width * height / kSurfaceUnit);
    const double count = code.Call<"round">(code.Get(Var<"spawn_amount">).Real() * code.Get(Var<"size">).Real()).Real();
    const Value self = code.Get(BuiltinVar<"id">);
    for (double i = 0; i < count; ++i) code.SetOn(CreateInRegion(code, kFly), Var<"area">, self);
}

}  // namespace

GAME_OBJECT(obj_fly_area, GAME_HANDLER(PreCreate_0, PreCreate), GAME_HANDLER(Create_0, Create));
