#include "runtime/instances/InstanceIdMap.h"

#include "runtime/containers/CHash.h"
#include "runtime/instances/Instance.h"

namespace {
// Made on first use, so that instances may join from static set-up code too.
CHash<CInstance>& IdMap() {
    static CHash<CInstance> map(512);
    return map;
}
}  // namespace

CInstance* Instance_FindById(int32_t id) {
    if (id < 0) return nullptr;
    return IdMap().Find(id);
}

void Instance_AddToIdMap(CInstance* instance) { IdMap().Insert(instance->id, instance); }

void Instance_RemoveFromIdMap(CInstance* instance) {
    CHash<CInstance>& map = IdMap();
    for (auto* node = map.BucketOf(instance->id).head; node; node = node->next) {
        if (node->value == instance) {
            map.Remove(node);
            return;
        }
    }
}
