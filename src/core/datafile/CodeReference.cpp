/*
 * Tells whether a code index may be used for a given kind of code. Without a link table only the
 * range is checked; with one, the entry's name must also begin with a prefix of that kind.
 */
#include "core/datafile/CodeReference.h"

#include "runtime/code/Code.h"
#include "runtime/code/CompiledCodeLinkTable.h"

#include <cstring>

namespace {

bool NameIsOfKind(const char* name, CodeKind kind) {
    auto startsWith = [name](const char* prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; };
    switch (kind) {
    case CodeKind::ObjectEvent:
        return startsWith("ovl_Object_");
    case CodeKind::RoomCode:
        return startsWith("ovl_RoomCC_") || startsWith("ovl_Room_");
    case CodeKind::GlobalScript:
        return startsWith("ovl_GlobalScript_");
    }
    return false;
}

}  // namespace

bool Code_IsValidReference(int32_t codeIndex, CodeKind kind) {
    // -1 is accepted for every kind, before any table is consulted.
    if (codeIndex == -1) return true;
    if (!Code_LinkTable) return codeIndex >= 0 && codeIndex < Code_Count;
    if (codeIndex < 0 || codeIndex >= Code_LinkTable->scriptTableLength) return false;
    const char* name = Code_LinkTable->scriptTable[codeIndex].name;
    return name && NameIsOfKind(name, kind);
}
