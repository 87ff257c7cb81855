#pragma once

// The probe game: compiled code in the form the link table expects, whose handlers print what they
// see on the debug console, each line starting "probe: ". Fixtures name its code by these indices
// of its script table.
namespace probe {

enum CodeIndex : int {
    GLOBAL_SCRIPT = 0,  // "ovl_GlobalScript_probe_init": top-level code of the script asset
    SCRIPT_HELLO = 1,   // "ovl_Script_probe_hello"
    OBJECT_CREATE = 2,  // "ovl_Object_obj_probe_Create_0"
    ROOM_CREATE = 3,    // "ovl_RoomCC_rm_probe_0_Create"
    CODE_COUNT = 4,
};

// The names of its global variable and of the function it calls.
inline constexpr const char* GLOBAL_VARIABLE = "probe_counter";
inline constexpr const char* HELLO_SCRIPT = "ovl_Script_probe_hello";

}  // namespace probe
