#pragma once

#include "runtime/values/Value.h"

// A map or list element marked as naming a nested map or list makes the holder its owner:
// clearing or destroying the holder destroys it.

// Keeps a structure's clearing flag set for the length of its clear.
class DS_ClearingScope {
public:
    explicit DS_ClearingScope(bool* flag) : flag_(flag), was_(*flag) { *flag = true; }
    ~DS_ClearingScope() { *flag_ = was_; }
    DS_ClearingScope(const DS_ClearingScope&) = delete;
    DS_ClearingScope& operator=(const DS_ClearingScope&) = delete;

private:
    bool* flag_;
    bool was_;
};

// Destroys the map or list that a marked element names (a map when both marks are set), when the
// handle names a live one that is not being cleared already; unmarked elements and handles of
// empty slots are passed over. The caller holds DsMutex.
void DS_DestroyNested(const RValue* element);

// Destroys every structure of every table (maps and lists first, with their nested structures);
// the runner's shutdown calls it once.
void DS_DestroyAll();
