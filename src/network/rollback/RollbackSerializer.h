#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

class CInstance;
class IBuffer;
struct RValue;
struct TVObjectBase;

// Writes managed instances and every value reachable from their variables; one per save, since
// object ids hold within one state only.
class RollbackSerializer {
public:
    // The instances being saved: a reference to one of them is written as its ordinal.
    explicit RollbackSerializer(const std::vector<CInstance*>& instances);

    bool WriteValue(IBuffer* buffer, CInstance* root, const RValue* value);
    bool WriteObject(IBuffer* buffer, CInstance* root, const RValue* value);
    bool WriteInstance(IBuffer* buffer, CInstance* instance);

private:
    bool WriteMembers(IBuffer* buffer, CInstance* root, TVObjectBase* object);
    // Writes the object header; true when the body follows.
    bool WriteHeader(IBuffer* buffer, CInstance* root, TVObjectBase* object);

    int32_t nextObjectId_ = 0;
    std::unordered_map<const TVObjectBase*, int32_t> objectIds_;
    std::map<int32_t, int32_t> instanceOrdinals_;
    int32_t depth_ = 0;
};

// Writes the room's managed, live instances (int32 count, then each record) and hands back their
// ids as a new int array {count, ids...} of 4 × (count + 1) bytes, the caller's to delete[].
bool Rollback_SaveInstances(IBuffer* buffer, int32_t*& instanceIds, int32_t& instanceIdsLength);

// Before the first save: warns about references held by persistent managed instances to
// instances the state cannot carry.
void Rollback_CheckManagedReferences();

// The managed instances a state holds: the room's active ones that are neither destroyed nor
// marked for destruction, in the room's order.
std::vector<CInstance*> Rollback_ManagedInstances();
