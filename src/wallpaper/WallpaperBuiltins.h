#pragma once

// wallpaper_set_config (one argument), in the builtin table's "Multiplayer" slot.
void Wallpaper_RegisterBuiltins();
// The read-only global wallpaper_config, the settings struct; its read fails before the first
// declaration.
void Wallpaper_RegisterVariables();
