#pragma once

struct RValue;
struct RollbackPrefsRecord;
struct TVObjectBase;

// A new, empty plain struct: rollback events carry their parameters on one.
TVObjectBase* Rollback_NewStruct();

// Writes the value in the game-state format into the record; false, with the record unchanged,
// when it cannot be written or takes more than the record holds.
bool RollbackPrefs_Serialize(RollbackPrefsRecord& record, const RValue* value);

// The record's value read back into out (fresh storage); undefined when the record is absent or
// its bytes do not hold a whole value.
void RollbackPrefs_Deserialize(const RollbackPrefsRecord& record, RValue* out);
