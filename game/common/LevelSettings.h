#pragma once

// The room's level settings: the instance of `obj_level_settings` that a level room holds.
#include "common/GameCode.h"

namespace game {

inline constexpr int kLevelSettingsObject = 47;

// A setting of the room's first level settings instance, whose Pre-Create declares every one;
// undefined in a room without level settings.
inline Value LevelSetting(const Code& code, const VariableName& setting) {
    if (!code.Call<"instance_exists">(kLevelSettingsObject).Truth()) return Value();
    return code.GetOn(Value(kLevelSettingsObject), setting);
}

}  // namespace game
