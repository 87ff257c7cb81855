#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

class CInstance;
struct RValue;
struct TVObjectBase;

// Prints on the console where two saved states differ: their frames and lengths, then, instance by
// instance in state order, every field, variable, array element and object member that differs,
// with the path to it. The first state is the original ("orig", "base"), the second the replay
// ("rollback"). A diagnostic: it changes nothing.
class RollbackStateDiff {
public:
    void Compare(const uint8_t* first, int32_t firstLength, const uint8_t* second, int32_t secondLength);

private:
    void CompareInstances(int32_t index, CInstance* orig, CInstance* rollback);
    void CompareMembers(TVObjectBase* orig, TVObjectBase* rollback, const std::string& path);
    void CompareValues(const RValue* orig, const RValue* rollback, const std::string& path);
    void CompareArrays(const RValue* orig, const RValue* rollback, const std::string& path);
    void CompareObjects(TVObjectBase* orig, TVObjectBase* rollback, const std::string& path);
    void CompareCurveObjects(TVObjectBase* orig, TVObjectBase* rollback, const std::string& path);
    // Prints "Instance i (name) diff in <what>: <orig> <rollback>" for a pair of floats that are
    // unequal or not numbers.
    void DiffFloats(const std::string& what, float orig, float rollback);
    void DiffInts(const std::string& what, int64_t orig, int64_t rollback);
    // An object's ordinal among the objects this diff has met on its side, from 1; 0 for none.
    int32_t Identity(const void* object, bool rollbackSide);

    int32_t instance_ = 0;
    const char* objectName_ = "";
    std::unordered_set<const RValue*> seen_;
    std::unordered_map<const void*, int32_t> identities_[2];
};
