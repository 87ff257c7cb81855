/*
 * Keeps the members of script objects and takes them apart again when an object dies. A lookup by
 * id goes to the slot array or to a map of pooled cells, and the named setters turn the name into
 * an id and end in the same lookup. Freeing runs in two modes: without a deferred list values and
 * cells are released on the spot, with one whatever must wait is put on the list. Weak references
 * are tracked from the target's side, so that they can be cleared before the object goes away.
 */
#include "runtime/objects/ObjectBase.h"

#include "runtime/gc/GCDeferredList.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/objects/ObjectServices.h"
#include "runtime/values/Value.h"
#include "runtime/memory/ValuePool.h"
#include "runtime/code/VariableNames.h"
#include "runtime/objects/WeakRef.h"

#include <cstddef>
#include <cstring>

uint32_t Object_MemberCellEpoch = 0;

// Sets the counts but makes no array: slots is still null here, so code that indexes by slotCount
// has to test slots first.
TVObjectBase::TVObjectBase(uint32_t count, int32_t defaultKind)
    : slotCount(count), creationStamp(g_GC.stamp), slotCapacity(count), defaultMemberKind(defaultKind) {
    ValuePool_Init();
}

TVObjectBase::~TVObjectBase() {
    if (members) {
        members->ForEach([](MemberMap::Element& element) {
            // The value goes before its cell, because the pool overwrites the payload word of a
            // cell it takes back.
            GCDeferredList_ReleaseStored(element.value, nullptr);
            ValuePool_Release(element.value);
        });
        delete members;
        members = nullptr;
    }
    ReleaseSlots(nullptr);
    // Whatever path deletes an object, no weak reference may keep pointing at it.
    ReleaseWeakReferrers();
    prototype = nullptr;
    GC_ReleaseSlot(this);
}

// The map must exist already; both callers make it first. A pooled cell still holds old contents,
// so payload, flags and kind are all set here.
RValue* TVObjectBase::NewMemberCell(int id) {
    RValue* cell = ValuePool_Alloc();
    cell->v64 = 0;
    cell->flags = 0;
    cell->kind = uint32_t(defaultMemberKind);
    members->Insert(id, cell);
    return cell;
}

// Never returns a cell of the slot array. A miss along the whole chain adds the member to this
// object, not to a prototype. When the cell found holds a property object, the read hook answers
// instead, and it gets this object as the receiver even if the cell was inherited.
RValue* TVObjectBase::GetMemberRef(int id) {
    if (!members) members = new MemberMap(OBJECT_SMALL_MAP_CAPACITY);
    RValue* cell = nullptr;
    if (const MemberMap::Element* own = members->Find(id)) {
        cell = own->value;
    } else {
        // The prototype's own cell, so that a write through it changes the prototype.
        for (TVObjectBase* proto = prototype; proto && !cell; proto = proto->prototype) {
            if (!proto->members) continue;
            if (const MemberMap::Element* inherited = proto->members->Find(id)) cell = inherited->value;
        }
        if (!cell) cell = NewMemberCell(id);
    }
    if (Value_Kind(cell) == VALUE_OBJECT && cell->object && cell->object->objectKind == OBJECT_KIND_PROPERTY &&
        g_ObjectServices.readProperty) {
        return g_ObjectServices.readProperty(this, cell);
    }
    return cell;
}

RValue* TVObjectBase::GetOwnMemberRef(int id) {
    if (!members) members = new MemberMap(OBJECT_SMALL_MAP_CAPACITY);
    if (const MemberMap::Element* own = members->Find(id)) return own->value;
    return NewMemberCell(id);
}

RValue* TVObjectBase::GetOrAddMember(int id) {
    // An id beyond the slots is kept in the map rather than written past the array.
    if (slots && uint32_t(id) < slotCount) return &slots[id];
    return TVObjectBase::GetOwnMemberRef(id);
}

RValue* TVObjectBase::FindMember(int id) const {
    if (!members) return nullptr;
    const MemberMap::Element* element = members->Find(id);
    return element ? element->value : nullptr;
}

bool TVObjectBase::RemoveMember(int id) {
    RValue* cell = FindMember(id);
    if (!cell) return false;
    Value_Free(cell);
    // Tells holders of remembered cell pointers to look up again, since this cell may soon serve
    // another member.
    ++Object_MemberCellEpoch;
    // The pool reuses the payload word as its link; the kind keeps a stale reference harmless.
    cell->kind = VALUE_UNDEFINED;
    ValuePool_Release(cell);
    members->Delete(id);
    return true;
}

RValue* TVObjectBase::GetOrAddMemberByName(const char* name) { return GetOrAddMember(Variable_FindOrAdd(name)); }

RValue* TVObjectBase::FindMemberByName(const char* name) {
    const int id = Variable_Find(name);
    return id < 0 ? nullptr : GetOrAddMember(id);
}

bool TVObjectBase::HasMemberByName(const char* name) const {
    if (!members) return false;
    const int id = Variable_Find(name);
    if (id < 0) return false;
    const RValue* member = FindMember(id);
    // A cell that a lookup made with the unset default kind exists in the map but counts as no
    // member.
    return member && Value_Kind(member) != VALUE_UNSET;
}

// Grows the list by exactly one pointer and does not look for duplicates: a reference added twice
// has two entries, and RemoveWeakReferrer takes out one per call.
void TVObjectBase::AddWeakReferrer(CWeakRef* weakRef) {
    MemoryManager_ReallocPtr(reinterpret_cast<void**>(&weakReferrers),
                             sizeof(CWeakRef*) * size_t(weakReferrerCount + 1), __FILE__, __LINE__);
    weakReferrers[weakReferrerCount++] = weakRef;
    GC_WriteBarrier(this, weakRef);
}

void TVObjectBase::RemoveWeakReferrer(CWeakRef* weakRef) {
    for (uint32_t i = 0; i < weakReferrerCount; ++i) {
        if (weakReferrers[i] != weakRef) continue;
        // Order is not kept: removing A from A, B, C leaves C, B.
        weakReferrers[i] = weakReferrers[--weakReferrerCount];
        // An object without referrers holds no list, so that freeing it need not look.
        if (weakReferrerCount == 0) {
            MemoryManager_Free(weakReferrers);
            weakReferrers = nullptr;
        }
        return;
    }
}

// Runs from PreFree and again from the destructor; the zero count makes the second run return at
// once.
void TVObjectBase::ReleaseWeakReferrers() {
    // The count shares the collector's cache line; the list pointer does not.
    if (weakReferrerCount == 0) return;
    for (uint32_t i = 0; i < weakReferrerCount; ++i) weakReferrers[i]->target = nullptr;
    MemoryManager_Free(weakReferrers);
    weakReferrers = nullptr;
    weakReferrerCount = 0;
}

RValue* TVObjectBase::MemberForAdd(const char* name) {
    // The name is registered as a variable only when the object accepts members.
    return IsExtensible() ? GetOrAddMember(Variable_FindOrAdd(name)) : nullptr;
}

// Moves the payload bit by bit without taking a reference, so the caller hands over what the value
// holds. The value's own flags are never read, which is why AddObject and AddPtr can leave them
// unset.
void TVObjectBase::StoreNamed(const char* name, const RValue& value, uint32_t propertyFlags) {
    RValue* member = MemberForAdd(name);
    if (!member) return;
    Value_Free(member);
    member->v64 = value.v64;
    member->kind = value.kind;
    member->flags = propertyFlags;
}

void TVObjectBase::AddString(const char* name, const char* text, uint32_t propertyFlags) {
    RValue* member = MemberForAdd(name);
    if (!member) return;
    Value_Free(member);
    Value_InitString(member, text);
    member->flags = propertyFlags;
}

void TVObjectBase::AddValue(const char* name, const RValue* value, uint32_t propertyFlags) {
    // The caller keeps its value, so StoreNamed's raw copy would leave two holders of one
    // reference.
    if (RValue* member = MemberForAdd(name)) JS_StoreValue(this, member, value, propertyFlags);
}

void TVObjectBase::AddInt(const char* name, int value, uint32_t propertyFlags) {
    RValue number;
    Value_InitInt(&number, value);
    StoreNamed(name, number, propertyFlags);
}

void TVObjectBase::AddReal(const char* name, double value, uint32_t propertyFlags) {
    RValue number;
    Value_InitReal(&number, value);
    StoreNamed(name, number, propertyFlags);
}

void TVObjectBase::AddObject(const char* name, TVObjectBase* object, uint32_t propertyFlags) {
    // Tested here as well as in MemberForAdd, so that a refused store does not reach the write
    // barrier.
    if (!IsExtensible()) return;
    RValue held;
    held.object = object;
    held.kind = VALUE_OBJECT;
    StoreNamed(name, held, propertyFlags);
    GC_WriteBarrier(this, object);
}

void TVObjectBase::AddPtr(const char* name, void* pointer, uint32_t propertyFlags) {
    RValue held;
    held.ptr = pointer;
    held.kind = VALUE_PTR;
    StoreNamed(name, held, propertyFlags);
}

void TVObjectBase::AddInt64(const char* name, int64_t value, uint32_t propertyFlags) {
    RValue number;
    Value_InitInt64(&number, value);
    StoreNamed(name, number, propertyFlags);
}

void TVObjectBase::AddBool(const char* name, int value, uint32_t propertyFlags) {
    RValue truth;
    Value_InitBool(&truth, value);
    StoreNamed(name, truth, propertyFlags);
}

void TVObjectBase::ReleaseSlots(GCDeferredList* deferred) {
    if (slots) {
        bool handedOver = false;
        // Walks the capacity rather than slotCount, so slots beyond the count are released too.
        // The |= does not short-circuit: each slot is released even after one was handed over.
        // With a null list the call has to answer false, as the branch below uses the list.
        for (uint32_t i = 0; i < slotCapacity; ++i) handedOver |= GCDeferredList_ReleaseStored(&slots[i], deferred);
        // Handed-over values live in the array until the main thread has released them.
        if (handedOver) {
            deferred->blocks.Append(slots);
        } else {
            MemoryManager_Free(slots);
        }
        slots = nullptr;
        // Only with a slot array: every reader of the counts looks for the array first, and the
        // capacity sits in a line that freeing an object without slots otherwise never touches.
        slotCount = 0;
        slotCapacity = 0;
    }
}

void TVObjectBase::FreeMembers(bool keepSmallMap, GCDeferredList* deferred) {
    ReleaseSlots(deferred);
    if (members) {
        members->ForEach([deferred](MemberMap::Element& element) {
            RValue* cell = element.value;
            if (!deferred) {
                Value_Free(cell);
                ValuePool_Release(cell);
            } else {
                // The value is copied to the list before the cell's kind is overwritten. The cell
                // itself also goes to the list, not straight to the pool as in the branch above.
                if (GCDeferredList_MustHandOver(cell)) {
                    deferred->values.Append(*cell);
                    // The chain link takes the payload word; the kind keeps a stale reference harmless.
                    cell->kind = VALUE_UNDEFINED;
                } else {
                    Value_Free(cell);
                }
                deferred->AddCell(cell);
            }
        });
        // A map of capacity 8 is wiped for reuse, one of 16 is deleted. Wiping relies on an
        // all-zero element meaning an empty place.
        if (keepSmallMap && members->capacity <= OBJECT_SMALL_MAP_CAPACITY) {
            std::memset(static_cast<void*>(members->elements), 0, sizeof(MemberMap::Element) * size_t(members->capacity));
            members->count = 0;
        } else {
            delete members;
            members = nullptr;
        }
    }
    prototype = nullptr;
}

// Weak references are cleared first, while the object is still whole.
void TVObjectBase::Free(bool keepSmallMap) {
    PreFree();
    FreeMembers(keepSmallMap, nullptr);
}

// Does not call PreFree: weak references keep their target until PreFree or the destructor clears
// it.
void TVObjectBase::ThreadFree(bool keepSmallMap, GCDeferredList* deferred) { FreeMembers(keepSmallMap, deferred); }

void TVObjectBase::PreFree() { ReleaseWeakReferrers(); }

// Looks only in the object's own map, so a dispose method on a prototype is not found. The result
// points at the member's cell and is valid only as long as that member stays.
RValue* TVObjectBase::GetDisposeMethod() {
    const int id = Variable_Find("@@Dispose@@");
    if (id < 0) return nullptr;
    RValue* method = FindMember(id);
    return method && Value_Kind(method) == VALUE_OBJECT && method->object ? method : nullptr;
}
