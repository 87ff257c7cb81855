#pragma once

#include <string>

struct RValue;
struct TVObjectBase;

// The settings a game declares for its live-wallpaper companion: the declaration packet, the
// values first built from it, and the holder of the current values, which the companion changes
// member by member. All of it lives on the main thread.

// wallpaper_set_config: replaces the whole settings state by the declaration (an array of items),
// runs the Other event 79 on every instance and, in wallpaper mode, sends the declaration and the
// values. Faults are the script's run-time errors; a declaration that fails changes nothing.
void Wallpaper_SetConfig(const RValue* declaration);

// Fills the target struct from the declaration's items: sections with children become nested
// structs, other items with a name and a value become members. False (after a run-time error) when
// an item is no object, a section's children are no array or a value is of an unsupported kind.
bool Wallpaper_BuildConfig(TVObjectBase* target, const RValue* items);

// The companion's changes. A fault drops the change whole with one line on the debug console: the
// frame step that handles packets has no script to hand an error to. The Other event 79 runs on
// every instance after a change.
void Wallpaper_ApplyConfigValue(const RValue* value);
void Wallpaper_ApplyConfigText(const char* text);
// Merges the source's members into the target: nothing changes when a value is of an unsupported
// kind (false, with its line); the merge stops where a struct meets a target member that is no
// struct, keeping what it stored before.
bool Wallpaper_MergeConfig(TVObjectBase* source, TVObjectBase* target);
// Restores every declared value (members the companion added stay), then sends the values.
void Wallpaper_ResetConfig();

// In wallpaper mode, the holder's values and the declaration packet, when there are any.
void Wallpaper_SendConfig();
void Wallpaper_SendDefinition();

// The current settings struct, null before the first declaration.
const RValue* Wallpaper_CurrentConfig();
// Forgets the settings state (shutdown: the objects go with the global container).
void Wallpaper_ForgetConfig();

// The object's member of that name, null when it has none (or it is unset or undefined).
const RValue* Wallpaper_Member(TVObjectBase* object, const char* name);
