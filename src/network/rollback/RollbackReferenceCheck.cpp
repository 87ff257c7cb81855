/*
 * Searches the variables of persistent managed instances, through nested arrays and structs, for
 * references to instances outside the managed set, and prints a warning for each one it meets. The
 * ids of all managed instances form the set of valid targets and are collected before the walk
 * starts. The walk changes none of the values.
 */
#include "network/rollback/RollbackSerializer.h"

#include "network/rollback/RollbackStateFormat.h"
#include "network/rollback/SetMembers.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/values/Value.h"

#include <unordered_set>

namespace {

// Walks what persistent managed instances hold, warning about each reference to an instance that
// the state will not carry.
class RollbackReferenceCheck {
public:
    explicit RollbackReferenceCheck(const std::vector<CInstance*>& instances) {
        for (CInstance* instance : instances) {
            ids_.insert(instance->id);
            visited_.insert(instance);
        }
    }

    void CheckMembers(TVObjectBase* object) {
        Rollback_ForEachSetMember(object, [&](int32_t variable, const RValue* value) { Check(value, variable); });
    }

private:
    void Check(const RValue* value, int32_t variable) {
        // A state carries no deeper nesting than this, nor does the walk go deeper.
        if (depth_ >= kRollbackMaxNesting) return;
        // The depth is raised only around the call and lowered again after it, so siblings are
        // checked at the same level.
        ++depth_;
        CheckValue(value, variable);
        --depth_;
    }

    void CheckValue(const RValue* value, int32_t variable) {
        switch (Value_Kind(value)) {
        case VALUE_ARRAY:
            // The insert both tests and marks: an array that contains itself, or is shared by two
            // instances, is walked once and the recursion ends.
            if (value->array && visited_.insert(value->array).second) {
                // Elements have no names of their own, so a warning about one names the variable
                // that led to the array. Struct members are reported under their own names.
                for (int32_t i = 0; i < value->array->Length(); ++i) Check(value->array->ItemAt(i), variable);
            }
            break;
        case VALUE_OBJECT:
            // An instance held directly as an object is not entered; its own variables are walked
            // only if it is persistent and managed.
            if (value->object && !TVObjectBase::IsInstance(value->object) && visited_.insert(value->object).second) {
                CheckMembers(value->object);
            }
            break;
        case VALUE_REF:
            if (!ids_.count(value->v32)) {
                g_DebugConsole->Output(
                    "Warning! Object referenced in variable '%s' does not exist in the current room. Likely caused by "
                    "creating the object in a different room. This reference will be replaced with 'undefined' in "
                    "Rollback state.\n",
                    Variable_GetName(-1, variable));
            }
            break;
        default: break;
        }
    }

    int32_t depth_ = 0;
    std::unordered_set<int32_t> ids_;
    std::unordered_set<const TVObjectBase*> visited_;
};

}  // namespace

void Rollback_CheckManagedReferences() {
    const std::vector<CInstance*> instances = Rollback_ManagedInstances();
    RollbackReferenceCheck check(instances);
    for (CInstance* instance : instances) {
        if (instance->instanceFlags & INSTANCE_FLAG_PERSISTENT) check.CheckMembers(instance);
    }
}
