#pragma once

// The room's level settings: the instance of `obj_level_settings` that a level room holds.
#include "common/GameCode.h"

namespace game {

inline constexpr int kLevelSettingsObject = 47;

// A setting of the room's level settings; undefined in a room without them, and for a setting
// that neither the object's defaults nor the room give.
inline Value LevelSetting(const Code& code, const char* name) {
    const Value settings = code.Call<"instance_find">(kLevelSettingsObject, 0);
    if (!code.Call<"instance_exists">(settings).Truth()) return Value();
    if (!code.Call<"variable_instance_exists">(settings, name).Truth()) return Value();
    return code.Call<"variable_instance_get">(settings, name);
}

}  // namespace game
