#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

class CAnimCurveChannel;
class CInstance;
class IBuffer;
struct RValue;
struct TVObjectBase;

// The bytes of a state being read: every read checks that its bytes are there, and a failed read
// stays failed.
class RollbackStateCursor {
public:
    RollbackStateCursor(const uint8_t* data, int64_t size) : data_(data), size_(size) {}

    template <typename T>
    T Get() {
        T value{};
        if (!Need(int64_t(sizeof(T)))) return value;
        std::memcpy(&value, data_ + position_, sizeof(T));
        position_ += int64_t(sizeof(T));
        return value;
    }
    // A zero-terminated text; null, with the cursor failed, when it does not end in the bytes.
    const char* Text();
    // Whether the bytes hold `bytes` more; fails the cursor when not.
    bool Need(int64_t bytes);
    // Whether a count just read can be one of records of at least eachBytes in the bytes left; a
    // failed cursor holds nothing.
    bool Holds(int32_t count, int64_t eachBytes) const {
        return !failed_ && count >= 0 && int64_t(count) * eachBytes <= Left();
    }
    int64_t Left() const { return size_ - position_; }
    int64_t Position() const { return position_; }
    bool Failed() const { return failed_; }
    void Fail() { failed_ = true; }

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t position_ = 0;
    bool failed_ = false;
};

// Reads values and instance records back into the live game; one per load. A checking reader
// walks the same bytes changing nothing, and refuses a state that is cut short, nests too deeply,
// or holds a count, length or ordinal it cannot hold; only a state that passes is applied.
class RollbackDeserializer {
public:
    // The ids of the saved instances by ordinal (may be empty: references keep their numbers).
    RollbackDeserializer(std::vector<int32_t> idsByOrdinal, bool checking);

    // out is fresh storage (its old payload is not released); unused while checking.
    bool ReadValue(RollbackStateCursor& cursor, CInstance* root, TVObjectBase* container, RValue* out);
    // setObject moves the instance to the saved object; joinLists says whether it joins the
    // object's lists (an unattached copy does not). A checking reader takes no instance.
    bool ReadInstance(RollbackStateCursor& cursor, CInstance* instance, bool setObject, bool joinLists = true);
    // Stores the instances that references named before they existed.
    void ResolveFixups();
    // The reason a checking reader refused the state; empty when it did not.
    const std::string& Refusal() const { return refusal_; }

private:
    struct Fixup {
        RValue* place;
        int32_t id;
        int32_t objectIndex;
    };

    bool Refuse(const char* reason);
    bool ReadObject(RollbackStateCursor& cursor, CInstance* root, TVObjectBase* container, RValue* out);
    bool ReadArray(RollbackStateCursor& cursor, CInstance* root, TVObjectBase* container, RValue* out);
    bool ReadArrayBody(RollbackStateCursor& cursor, CInstance* root, RValue* out, bool record, int32_t id);
    bool ReadMembers(RollbackStateCursor& cursor, CInstance* root, TVObjectBase* object);
    // A new object of that kind for the body that follows; null for a kind that cannot be made.
    TVObjectBase* Create(int32_t objectKind, TVObjectBase* container);
    bool ReadBody(RollbackStateCursor& cursor, CInstance* root, TVObjectBase* container, int32_t objectKind,
                  TVObjectBase* object, RValue* out, int32_t id, bool record);
    // The method a record names, bound to the self read (unbound unless it is an object); null
    // when the function index names no method.
    TVObjectBase* MakeMethod(TVObjectBase* container, int32_t functionIndex, RValue* self);
    bool ReadCurveChannel(RollbackStateCursor& cursor, CAnimCurveChannel* channel);
    // A fixup made for the value at `from` now belongs to the cell the value was moved into.
    void MoveFixup(const RValue* from, RValue* to);
    // Forgets the fixups of a value that is about to go, so that none points at it afterwards.
    void DropFixups(const RValue* place);

    std::vector<int32_t> idsByOrdinal_;
    bool checking_;
    int32_t depth_ = 0;
    std::string refusal_;
    std::unordered_map<int32_t, TVObjectBase*> objectsById_;
    std::vector<Fixup> fixups_;
};

// Reads the instance section at the buffer's position into the room: instances named by the id
// list ({count, ids...}, of idsLength bytes; null for none) that still live are read into, missing
// ones are made anew, and every other managed instance is destroyed. A state that does not pass
// the checking reader is reported and leaves the room as it was. On success the buffer's position
// stands after the section.
bool Rollback_LoadInstances(IBuffer* buffer, const int32_t* instanceIds, int32_t idsLength);

// The length in bytes of the instance section at the start of the bytes, checked as a load with
// that id list (null for none) would read it, changing nothing; -1, reported, when the checking
// reader refuses it.
int64_t Rollback_CheckInstanceSection(const uint8_t* bytes, int64_t size, const int32_t* instanceIds,
                                      int32_t idsLength);

// Reads the instance section into fresh instances outside the room (id 0), which the caller
// deletes; false, with nothing made, for a state the checking reader refuses.
bool Rollback_ReadInstanceList(IBuffer* buffer, std::vector<CInstance*>& instances);
