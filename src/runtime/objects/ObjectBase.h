#pragma once

#include "runtime/containers/HashMap.h"

#include <cstdint>

struct RValue;
class CWeakRef;
struct TVObjectBase;
struct GCDeferredList;
struct PropertyTableEntry;

// What an object is, for the pools, the collector and the kind tests of the script layer.
enum ObjectKind : int32_t {
    OBJECT_KIND_STRUCT = 0,
    OBJECT_KIND_INSTANCE = 1,
    OBJECT_KIND_ACCESSOR_PAIR = 2,
    OBJECT_KIND_METHOD = 3,
    OBJECT_KIND_PROPERTY = 4,
    OBJECT_KIND_ARRAY = 5,
    OBJECT_KIND_WEAKREF = 6,
    OBJECT_KIND_CONTAINER = 7,
    OBJECT_KIND_SEQUENCE = 8,
    OBJECT_KIND_SEQUENCE_INSTANCE = 9,
    OBJECT_KIND_SEQUENCE_TRACK = 10,
    OBJECT_KIND_ANIM_CURVE = 11,
    OBJECT_KIND_ANIM_CURVE_CHANNEL = 12,
    OBJECT_KIND_CURVE_POINT = 13,
    OBJECT_KIND_KEYFRAME_STORE = 14,
    OBJECT_KIND_KEYFRAME = 15,
    OBJECT_KIND_TRACK_KEY = 16,
    OBJECT_KIND_SEQUENCE_EVALUATION = 18,
    OBJECT_KIND_NINE_SLICE = 20,
    OBJECT_KIND_FILTER_HOST = 21,
    OBJECT_KIND_EFFECT_INSTANCE = 22,
    OBJECT_KIND_SKELETON_SKIN = 23,
    OBJECT_KIND_AUDIO_BUS = 26,
    OBJECT_KIND_AUDIO_EFFECT = 27,
    OBJECT_KIND_ZIP_FILE = 28,
};
inline constexpr int32_t OBJECT_KIND_COUNT = 29;

// Bits of TVObjectBase::flags.
inline constexpr uint32_t OBJECT_FLAG_EXTENSIBLE = 1u << 0;
inline constexpr uint32_t OBJECT_FLAG_DISPOSED = 1u << 1;     // its dispose method ran since it was last reached
inline constexpr uint32_t OBJECT_FLAG_CONSTRUCTOR = 1u << 2;  // a method that may be used with new
inline constexpr uint32_t OBJECT_FLAG_QUEUED = 1u << 4;       // on the collector's mark work list
inline constexpr uint32_t OBJECT_FLAG_REMEMBERED = 1u << 5;   // in some generation's remembered set
// Remembered in the set of a generation other than its own, as an older container of younger
// objects. Without it a remembered object is only ever in its own generation's set, which promotion
// moves along with it.
inline constexpr uint32_t OBJECT_FLAG_REMEMBERED_AS_CONTAINER = 1u << 6;

// Changes whenever a member cell of a live object may go back to the pool (a removed member, a
// freed frame object): a member cell remembered by pointer is only valid while it stands.
extern uint32_t Object_MemberCellEpoch;

// A member map keeps the variable ids of the struct's members; a fresh one holds this many.
inline constexpr int32_t OBJECT_SMALL_MAP_CAPACITY = 8;

// Property hooks of the object semantics: read an own member by name into out (unset when
// missing), delete one (out receives a bool), define or redefine one with property flags.
using GetOwnPropertyHook = void (*)(TVObjectBase* object, RValue* out, const char* name);
using DeletePropertyHook = void (*)(TVObjectBase* object, RValue* out, const char* name, bool strict);
using DefineOwnPropertyHook = int (*)(TVObjectBase* object, const char* name, RValue* value, bool throwOnReject);

// The root of every script-visible object: the slot array and the two member lookups.
struct CInstanceBase {
    RValue* slots = nullptr;

    CInstanceBase() = default;
    CInstanceBase(const CInstanceBase&) = delete;
    CInstanceBase& operator=(const CInstanceBase&) = delete;
    virtual ~CInstanceBase() = default;
    virtual RValue* GetMemberRef(int id) = 0;
    virtual RValue* GetOwnMemberRef(int id) = 0;
};

// The garbage-collected object behind structs, instances, methods, arrays and weak references.
// Members live either in the slot array, indexed by variable id, or in a member map of pooled
// 16-byte cells made on first use; lookups follow the prototype chain. Objects are only ever made
// and changed on the main thread; the collector thread may free one once it is unreachable.
struct TVObjectBase : CInstanceBase {
    using MemberMap = HashMap<int, RValue*>;

    // Everything the collector reads to queue and mark an object shares the first cache line with
    // the vtable and the slots (objects are aligned to their pool's power-of-two size): one line
    // per object fetched instead of two.
    TVObjectBase* prototype = nullptr;
    MemberMap* members = nullptr;
    uint32_t flags = OBJECT_FLAG_EXTENSIBLE;
    uint32_t visitStamp = 0;
    int32_t generation = 0;
    int32_t gcSlot = -1;
    int32_t objectKind = OBJECT_KIND_STRUCT;
    uint32_t weakReferrerCount = 0;
    uint32_t slotCount;
    uint32_t creationStamp;

    TVObjectBase* poolNext = nullptr;
    // Previous object in the kind's free list; while a "Locals" frame object is in use, the outer
    // scope that the running method brought along.
    TVObjectBase* poolPrevious = nullptr;
    const char* className = nullptr;  // never owned
    GetOwnPropertyHook getOwnProperty = nullptr;
    DeletePropertyHook deleteProperty = nullptr;
    DefineOwnPropertyHook defineOwnProperty = nullptr;
    CWeakRef** weakReferrers = nullptr;
    uint32_t slotCapacity;
    int32_t defaultMemberKind;  // kind of a member that a lookup creates

    TVObjectBase(uint32_t slotCount, int32_t defaultMemberKind);
    ~TVObjectBase() override;

    RValue* GetMemberRef(int id) override;
    RValue* GetOwnMemberRef(int id) override;
    virtual bool Mark(uint32_t* bitmap, int32_t bits);
    virtual bool MarkThis(uint32_t* bitmap, int32_t bits);
    virtual void MarkChildren(uint32_t* bitmap, int32_t bits);
    virtual void Free(bool keepSmallMap);
    virtual void ThreadFree(bool keepSmallMap, GCDeferredList* deferred);
    virtual void PreFree();
    virtual RValue* GetDisposeMethod();

    // The slot of that id when the object has slots, otherwise its own member, made when missing.
    RValue* GetOrAddMember(int id);
    // The member map's cell for the id, never made.
    RValue* FindMember(int id) const;
    // Takes the member out of the member map: its value is released and its cell goes back to the
    // pool. False when the map does not hold the id (slots are not touched).
    bool RemoveMember(int id);
    RValue* GetOrAddMemberByName(const char* name);
    // Null for a name that is no variable at all; otherwise the member, made when missing.
    RValue* FindMemberByName(const char* name);
    bool HasMemberByName(const char* name) const;
    bool IsExtensible() const { return (flags & OBJECT_FLAG_EXTENSIBLE) != 0; }
    static bool IsMethod(const TVObjectBase* object) { return object->objectKind == OBJECT_KIND_METHOD; }
    static bool IsInstance(const TVObjectBase* object) { return object->objectKind == OBJECT_KIND_INSTANCE; }
    // The property through the object's own get-own hook, the first along its chain; no prototype
    // is searched.
    void GetPropertyByName(RValue* out, const char* name);

    void AddWeakReferrer(CWeakRef* weakRef);
    // Takes a weak reference out of the referrer list; the last entry fills its place.
    void RemoveWeakReferrer(CWeakRef* weakRef);

    // Setters through which native code fills objects for scripts: each replaces the named member
    // and gives it the property flags; an object that is not extensible is left alone.
    void AddString(const char* name, const char* text, uint32_t propertyFlags);
    void AddValue(const char* name, const RValue* value, uint32_t propertyFlags);
    void AddInt(const char* name, int value, uint32_t propertyFlags);
    void AddReal(const char* name, double value, uint32_t propertyFlags);
    void AddObject(const char* name, TVObjectBase* object, uint32_t propertyFlags);
    void AddPtr(const char* name, void* pointer, uint32_t propertyFlags);
    void AddInt64(const char* name, int64_t value, uint32_t propertyFlags);
    // Only the low byte of value counts.
    void AddBool(const char* name, int value, uint32_t propertyFlags);

    // Makes the object a script object of a native class: extensible, named, with the standard
    // property hooks, and with the class's shared prototype, which the first call builds from the
    // table of accessor members and keeps in *holder.
    void InitWithPrototype(TVObjectBase** holder, const char* name, const char* prototypeName,
                           const PropertyTableEntry* table, int32_t count);

    // A plain object (kind 0, 2 or 4), taken from its kind's free list when one is waiting there.
    static TVObjectBase* Allocate(uint32_t count, int32_t defaultKind, int32_t kind, bool makeSlots);
    // The frame object of interpreted code and of the internal builtins.
    static TVObjectBase* CreateLocals(uint32_t count);
    // Deletes every object waiting in the free lists (shutdown).
    static void FreeAllPooled();
    // Deletes waiting objects list by list while the frame has time to spare: the time is checked
    // after every 8th deletion and the trimming stops once the budget (microseconds) is spent.
    // Returns the microseconds spent.
    static int64_t TrimPooled(int64_t budget);

    // Releases the slots and the member map and clears the prototype. With a deferred list (the
    // collector thread) strings and arrays are handed over instead of released. A map of at most
    // the small capacity stays behind, empty, when keepSmallMap is set.
    void FreeMembers(bool keepSmallMap, GCDeferredList* deferred);

    // Puts an unreachable object on the collector's mark work list; see the collector.
    static void QueueMark(TVObjectBase* object, bool forced);

protected:
    // Clears the target of every weak reference to this object and drops the referrer list.
    void ReleaseWeakReferrers();
    // The freeing of every kind that is never pooled: members, then the object itself.
    void FreeAndDelete(bool keepSmallMap, GCDeferredList* deferred) {
        FreeMembers(keepSmallMap, deferred);
        delete this;
    }

private:
    RValue* NewMemberCell(int id);
    RValue* MemberForAdd(const char* name);
    void StoreNamed(const char* name, const RValue& value, uint32_t propertyFlags);
    void ReleaseSlots(GCDeferredList* deferred);
};
