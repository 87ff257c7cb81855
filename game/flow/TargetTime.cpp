/*
 * Looks up a level's target time in a list of lists, first by world and then by level, turning a
 * secret letter into its number so that it can serve as an index.
 */
#include "flow/TargetTime.h"

namespace game {

Value TargetTime(const Script& s, const VariableName& levels, const VariableName& secrets) {
    const Value world = s.Arg(0);
    const bool secret = s.CallScript<"scr_check_if_secret_level">(s.Arg(1)).Truth();
    const Value lists = s.GetOn(s.Get(Global<"manager">), secret ? secrets : levels);
    const Value index = secret ? s.CallScript<"scr_convert_secret_to_number">(s.Arg(1)) : s.Arg(1);
    // With five worlds listed, world 5 is already past the end.
    if (GreaterEqual(world.Real(), s.Call<"ds_list_size">(lists).Real())) return Value(-1);
    const Value times = s.Call<"ds_list_find_value">(lists, world);
    if (GreaterEqual(index.Real(), s.Call<"ds_list_size">(times).Real())) return Value(-1);
    return s.Call<"ds_list_find_value">(times, index);
}

}  // namespace game
