/*
 * Ties an event handler to its code: Load reaches the code index through the first action of the
 * list in the file, and Execute runs the code made from it, or reports success when there is none.
 */
#include "core/objects/Event.h"

#include "core/datafile/CodeReference.h"
#include "core/datafile/GameData.h"
#include "runtime/code/Code.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/values/Value.h"

namespace {
// Where an action keeps the index of its code.
constexpr uint32_t kActionCodeIndex = 32;
}  // namespace

CEvent::~CEvent() { delete code; }

bool CEvent::Load(GameDataView& file, uint32_t actionListOffset) {
    if (file.U32(actionListOffset) == 0) return !file.Failed();
    const uint32_t action = file.U32(uint64_t(actionListOffset) + 4);
    const int32_t codeIndex = file.I32(uint64_t(action) + kActionCodeIndex);
    if (file.Failed() || !Code_IsValidReference(codeIndex, CodeKind::ObjectEvent)) return false;
    // Index -1, or a game with neither a code chunk nor a link table, leaves code null, and Load
    // still succeeds.
    if (codeIndex != -1 && (g_GameData.hasCodeChunk || Code_LinkTable)) code = new CCode(codeIndex, 0);
    return true;
}

bool CEvent::Execute(TVObjectBase* self, TVObjectBase* other) {
    if (!code) return true;
    RValue result;
    Value_InitUnset(&result);
    const bool ran = Code_Execute(self, other, code, &result, 0);
    Value_Destroy(&result);
    return ran;
}

EventFunction CEvent::DirectFunction() const { return code ? Code_EventFunction(code) : nullptr; }
