// Destroys the particle emitters that the calling entity owns, each recorded in its list as
// [system, emitter]. The list is emptied too, so that an owner that streams again afterwards never
// holds the id of a destroyed emitter that its system may have handed to another.
#include "common/GameCode.h"

namespace {

using namespace game;

Value particles_destroy(const Script& s) {
    const Value emitters = s.Get(Var<"list_emitters">);
    const double count = s.Call<"ds_list_size">(emitters).Real();
    for (int i = 0; i < count; ++i) {
        const Value record = s.Call<"ds_list_find_value">(emitters, i);
        s.Call<"part_emitter_destroy">(record.At(0), record.At(1));
    }
    s.Call<"ds_list_clear">(emitters);
    return Value();
}

GAME_SCRIPT_ASSET(particles_destroy, GAME_FUNCTION(particles_destroy));

}  // namespace
