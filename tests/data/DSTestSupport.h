#pragma once

#include "data/structures/DSHandleTables.h"
#include "data/structures/DSNestedDestroy.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"

#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <string>

// Values and checks for the data-structure tests. Values made here are released by the test.
namespace ds_test {

inline RValue Real(double x) { return RealValue(x); }
inline RValue Str(const char* text) { return StringValue(text); }
inline RValue Raw(uint32_t kind, int64_t payload) { return RawValue(kind, payload); }
inline RValue Undefined() { return UndefinedValue(); }

inline bool IsReal(const RValue* value, double x) { return value && value->kind == VALUE_REAL && value->real == x; }

inline bool IsReal(const RValue& value, double x) { return IsReal(&value, x); }

inline std::string TextOf(const RValue* value) {
    if (!value || Value_Kind(value) != VALUE_STRING) return "<not a string>";
    return value->str && value->str->text ? value->str->text : "";
}

inline std::string TextOf(const RValue& value) { return TextOf(&value); }

// A text that the structure wrote, as a string, its memory freed.
inline std::string Taken(char* text) {
    std::string copy = text ? text : "";
    MemoryManager_Free(text);
    return copy;
}

// Counts the draws of a shuffle and answers them in turn from a fixed pattern.
struct DrawCounter {
    static inline int64_t draws = 0;
    static uint32_t Draw(int32_t n) {
        ++draws;
        return n > 0 ? uint32_t(draws * 7 % n) : 0;
    }
};

template <typename T>
void ForgetSlots(DsHandleTable<T>& table) {
    MemoryManager_Free(table.slots);
    table = DsHandleTable<T>{};
}

// Every table emptied and its slots released, so that tests see the handles and the growth that a
// fresh process has.
inline void ResetTables() {
    DS_DestroyAll();
    ForgetSlots(DS_MapTable);
    ForgetSlots(DS_ListTable);
    ForgetSlots(DS_StackTable);
    ForgetSlots(DS_QueueTable);
    ForgetSlots(DS_GridTable);
    ForgetSlots(DS_PriorityTable);
}

class DSTest : public ::testing::Test {
protected:
    void SetUp() override { ResetTables(); }
    void TearDown() override {
        ResetTables();
        GC_PopOwners(g_GCOwnerStack.count);
    }
};

}  // namespace ds_test
