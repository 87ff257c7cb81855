#pragma once

#include <cstdint>

struct RValue;
struct TVObjectBase;

// The state of one with-statement of compiled code. The body runs first with self set to the last
// target; the list holds the others (after a null marker at its start) and is walked backwards.
struct WithIterator {
    TVObjectBase* savedSelf;
    TVObjectBase* savedOther;
    TVObjectBase** list;  // null, or a memory-manager block whose first entry is null
    TVObjectBase** cursor;
};

// Starts a with-statement over target, changing the compiled function's own self and other. Above
// 0: the body runs (the number of targets); 0 or -1: it does not.
int VM_WithBegin(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other, const RValue* target);
// Moves self to the next target; false when there is none.
bool VM_WithNext(WithIterator* iterator, TVObjectBase** self);
// Frees the list and gives self and other their saved values back.
void VM_WithEnd(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other);
// Frees the list only.
void VM_WithCleanup(WithIterator* iterator);
// The targets of a with-statement over an object: its instances and those of its descendants,
// then those of them waiting in the deferred change lists, visited from the last collected.
int VM_WithCollectObject(WithIterator* iterator, TVObjectBase** self, TVObjectBase** other, int32_t objectIndex);

// A with-statement as one scoped object, so that self, other and the list are put back on every way
// out of the body: end, break, return, or an exception passing.
//
//     {
//         WithStatement with(self, other, &target);
//         if (with.Begun()) do { body } while (with.Next());
//     }
class WithStatement {
public:
    WithStatement(TVObjectBase*& self, TVObjectBase*& other, const RValue* target)
        : self_(self), other_(other), result_(VM_WithBegin(&iterator_, &self, &other, target)) {}
    ~WithStatement() { VM_WithEnd(&iterator_, &self_, &other_); }
    WithStatement(const WithStatement&) = delete;
    WithStatement& operator=(const WithStatement&) = delete;

    bool Begun() const { return result_ > 0; }
    bool Next() { return VM_WithNext(&iterator_, &self_); }

private:
    WithIterator iterator_;
    TVObjectBase*& self_;
    TVObjectBase*& other_;
    int result_;
};
