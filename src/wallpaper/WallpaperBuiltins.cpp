/*
 * Gives scripts their two ways into the settings state: a function that passes its argument to
 * Wallpaper_SetConfig, and a variable that reads Wallpaper_CurrentConfig.
 */
#include "wallpaper/WallpaperBuiltins.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/values/Value.h"
#include "wallpaper/WallpaperConfig.h"

namespace {

void wallpaper_set_config(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Stands in for a missing argument: an unset value is no array, so Wallpaper_SetConfig reports
    // it like any other wrong declaration.
    RValue none;
    Value_InitUnset(&none);
    Wallpaper_SetConfig(argc > 0 ? &args[0] : &none);
}

bool GetConfig(CInstance*, int32_t, RValue* result) {
    const RValue* settings = Wallpaper_CurrentConfig();
    if (!settings) return false;
    Value_Assign(result, settings);
    return true;
}

constexpr BuiltinVariableRow kWallpaperRows[] = {
    {"wallpaper_config", GetConfig, nullptr},
};

}  // namespace

void Wallpaper_RegisterBuiltins() { Code_Function_Add("wallpaper_set_config", wallpaper_set_config, 1); }

void Wallpaper_RegisterVariables() { Variable_BuiltIn_AddRows(kWallpaperRows); }
