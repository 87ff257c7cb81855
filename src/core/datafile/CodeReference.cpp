#include "core/datafile/CodeReference.h"

#include "runtime/code/CompiledCodeLinkTable.h"

bool Code_IsValidReference(int32_t codeIndex) {
    if (codeIndex == -1) return true;
    if (!Code_LinkTable) return codeIndex >= 0;
    return codeIndex >= 0 && codeIndex < Code_LinkTable->scriptTableLength;
}
