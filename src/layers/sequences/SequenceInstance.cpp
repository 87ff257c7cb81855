#include "layers/sequences/SequenceInstance.h"

#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/TrackEvalNode.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"

namespace {

TVObjectBase* s_prototype = nullptr;

template <typename Record>
void DeleteRecords(HashMap<int, Record*>& map) {
    map.ForEach([](typename HashMap<int, Record*>::Element& element) {
        PtrArray_Free(&element.value->path);
        delete element.value;
    });
}

}  // namespace

CSequenceInstance::CSequenceInstance() {
    objectKind = OBJECT_KIND_SEQUENCE_INSTANCE;
    InitWithPrototype(&s_prototype, "SequenceInstance", "SequenceInstancePrototype", nullptr, 0);
}

CSequenceInstance::~CSequenceInstance() {
    DeleteRecords(soundMap);
    DeleteRecords(instanceMap);
}

bool CSequenceInstance::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    if (CSequence* sequence = g_SequenceManager.GetSequence(sequenceIndex)) QueueMark(sequence, false);
    if (activeTracks) QueueMark(activeTracks, false);
    instanceMap.ForEach([](HashMap<int, SequenceInstanceRecord*>::Element& element) {
        if (element.value->instanceId < 0) return;
        if (CInstance* instance = Instance_FindById(element.value->instanceId)) QueueMark(instance, false);
    });
    return true;
}
