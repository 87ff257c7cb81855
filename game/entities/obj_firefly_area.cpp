// An area that fills its region with fireflies of every age when it is made, then adds one at an
// interval that shortens as the region widens. A region with no width, or so wide that the interval
// would round to nothing, makes no firefly: it says so once on the console.
#include "common/Log.h"
#include "common/VariableDefaults.h"
#include "entities/AreaRegion.h"

#include <cmath>

namespace {

using namespace game;

constexpr int kFirefly = 135;
// Pixels in one unit of the area's width.
constexpr double kWidthUnit = 64;

void PreCreate(const Code& code) { DeclareDefaults(code, {{&Var<"spawn_time">, 150}}); }

// Ticks between two new fireflies; 0 when the region cannot keep fireflies.
double Interval(const Code& code) {
    const double width = code.Get(Var<"width">).Real();
    if (!(width > 0)) return 0;
    return std::round(code.Get(Var<"spawn_time">).Real() / width);
}

void Create(const Code& code) {
    code.EventInherited();
    const double width =
        (code.Get(BuiltinVar<"bbox_right">).Real() - code.Get(BuiltinVar<"bbox_left">).Real()) / kWidthUnit;
    code.Set(Var<"width">, width);
    if (Interval(code) < 1) {
        Log("A firefly area %g pixels wide makes no fireflies", width * kWidthUnit);
        return;
    }
    const double count = std::floor(code.Get(Var<"spawn_time">).Real() / width * 2);
    for (double i = 0; i < count; ++i) {
        const Value firefly = CreateInRegion(code, kFirefly);
        code.SetOn(firefly, Var<"timer">, code.Call<"irandom_range">(0, code.GetOn(firefly, Var<"duration">)));
    }
}

void Update(const Code& code) {
    const double interval = Interval(code);
    if (interval < 1) return;
    if (std::fmod(code.Get(Global<"game_tick">).Real(), interval) == 1) code.Call<"event_user">(8);
}

void Spawn(const Code& code) { CreateInRegion(code, kFirefly); }

}  // namespace

GAME_OBJECT(obj_firefly_area, GAME_HANDLER(PreCreate_0, PreCreate), GAME_HANDLER(Create_0, Create),
            GAME_HANDLER(Other_12, Update), GAME_HANDLER(Other_18, Spawn));
