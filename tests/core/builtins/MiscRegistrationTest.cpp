#include "core/startup/BuiltinRegistration.h"
#include "functions/BuiltinCalls.h"
#include "functions/MiscBuiltins.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The miscellaneous module registers its 110 names once each, family by family: the first name of
// each family in the module's order, and every name of the families that native libraries, the
// window, the clipboard, GIF recording and extension packages bring, with their counts.
TEST(MiscRegistration, TheModuleRegistersItsFamiliesInOrderEachNameOnce) {
    Runner_RegisterBuiltins();  // hands the runner's families to the module
    Code_Function_FreeAll();
    Function_Misc_Init();
    EXPECT_EQ(Builtin_Count(), 110);
    std::set<std::string> names;
    for (int32_t id = 0; id < Builtin_Count(); ++id) names.insert(Builtin_Table.records[id].name);
    EXPECT_EQ(names.size(), size_t(Builtin_Count())) << "a name registered twice";

    const Registration expected[] = {
        {"event_inherited", 0},
        {"external_define", -1},
        {"external_call", -1},
        {"external_free", 1},
        {"window_handle", 0},
        {"window_device", 0},
        {"show_debug_message", -1},
        {"debug_get_callstack", 0},
        {"gif_open", -1},
        {"gif_add_surface", 3},
        {"gif_save", 2},
        {"gif_save_buffer", 1},
        {"alarm_get", 1},
        {"variable_global_exists", 1},
        {"static_get", 1},
        {"gc_collect", 0},
        {"clipboard_has_text", 0},
        {"clipboard_get_text", 0},
        {"clipboard_set_text", 1},
        {"date_current_datetime", 0},
        {"game_set_speed", 2},
        {"extension_exists", 1},
        {"extension_get_version", 1},
        {"extension_get_options", 1},
        {"extension_get_option_count", 1},
        {"extension_get_option_names", 1},
        {"extension_get_option_value", 2},
    };
    ExpectRegisteredOnceInOrder(expected);
    EXPECT_STREQ(Builtin_Table.records[Builtin_Count() - 1].name, "extension_get_option_value") << "extensions come last";
    Code_Function_FreeAll();
}

}  // namespace
