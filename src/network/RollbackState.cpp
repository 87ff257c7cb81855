/*
 * Keeps the current event parameter rooted for the collector.
 */
#include "network/RollbackState.h"

#include "runtime/gc/GlobalRoots.h"

RollbackState g_RollbackState;

void Rollback_SetEventParam(TVObjectBase* param) {
    // Without this, the removal below could unroot the object just added.
    if (param == g_RollbackState.eventParam) return;
    if (param) GC_AddToGlobalContainer(param);
    if (g_RollbackState.eventParam) GC_RemoveFromGlobalContainer(g_RollbackState.eventParam);
    g_RollbackState.eventParam = param;
}
