// Whether an instance's object is the object or one of its descendants.
#include "common/GameCode.h"

namespace {

using namespace game;

Value instance_is_type(const Script& s) {
    const Value objectIndex = s.GetOn(s.Arg(0), BuiltinVar<"object_index">);
    if (Equal(objectIndex, s.Arg(1))) return true;
    return s.Call<"object_is_ancestor">(objectIndex, s.Arg(1)).Truth();
}

GAME_SCRIPT_ASSET(instance_is_type, GAME_FUNCTION(instance_is_type));

}  // namespace
