#include "data/structures/DSNestedDestroy.h"

#include "data/structures/CDSGrid.h"
#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/structures/CDSPriority.h"
#include "data/structures/CDSQueue.h"
#include "data/structures/CDSStack.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSValue.h"
#include "data/structures/DsMutex.h"
#include "runtime/values/Conversions.h"

namespace {

// The destroy stamps: a structure destroyed by a nested destroy takes the new counter value, which
// also becomes the current stamp of its type; only structures stamped below the current stamp
// are destroyed.
uint32_t s_stampCounter = 1;
uint32_t s_currentMapStamp = 1;
uint32_t s_currentListStamp = 1;

// T is CDS_Map or CDS_List: both carry a destroy stamp and a clearing flag.
template <typename T>
void DestroyNestedIn(DsHandleTable<T>& table, int32_t handle, uint32_t& currentStamp) {
    T* structure = table.Get(handle);
    // A structure being cleared is on the way down already: it is where the marks led back to.
    if (!structure || structure->clearing || structure->destroyStamp >= currentStamp) return;
    currentStamp = ++s_stampCounter;
    structure->destroyStamp = currentStamp;
    table.Destroy(handle);
}

}  // namespace

void DS_DestroyNested(const RValue* element) {
    const uint32_t marks = element->kind & (DS_MARK_MAP | DS_MARK_LIST);
    if (!marks) return;
    const int32_t handle = Value_ToInt32(element);
    if (marks & DS_MARK_MAP) DestroyNestedIn(DS_MapTable, handle, s_currentMapStamp);
    else DestroyNestedIn(DS_ListTable, handle, s_currentListStamp);
}

void DS_DestroyAll() {
    DsMutexLock lock;
    DS_MapTable.DestroyAll();
    DS_ListTable.DestroyAll();
    DS_StackTable.DestroyAll();
    DS_QueueTable.DestroyAll();
    DS_GridTable.DestroyAll();
    DS_PriorityTable.DestroyAll();
}
