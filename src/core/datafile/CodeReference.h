#pragma once

#include <cstdint>

// What a place in the data file runs its code as. The compiled table names each entry after what
// it was compiled as, and code compiled for an instance writes instance slots: run as another
// kind (an object's handler as a room's creation code, with the room's scratch object as self)
// it would write past that object.
enum class CodeKind {
    ObjectEvent,   // "ovl_Object_...": an event handler of an object
    RoomCode,      // "ovl_RoomCC_..." or "ovl_Room_...": room and placed-instance creation code
    GlobalScript,  // "ovl_GlobalScript_...": a script asset's top-level code
};

// Whether a code index read from the data file names code the game has, compiled as `kind`: -1
// (no code), or an entry of the compiled script table whose name says that kind. Any other index
// is a damaged file. Without a compiled table the index must name a record of "CODE".
bool Code_IsValidReference(int32_t codeIndex, CodeKind kind);
