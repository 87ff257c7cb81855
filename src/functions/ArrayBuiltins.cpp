/*
 * Implements the script builtins that create, measure, read, write, resize, reorder and join
 * arrays, and exposes them as a table of names and functions. Access that has to report a bad
 * index goes through ReadElement and WriteElement, which clear the shared Array_IndexError, make
 * the runtime call and turn the flag into a return value; ReportIndex words its message from the
 * same record. Builtins that shift or reorder an argument's items in place work on the raw RValue
 * slots and then call ItemsMoved. Ranges arrive as a start, a count and a direction, so a walk may
 * run down the array. Sorts keep their comparators on a shared stack, because qsort hands its
 * callback no context.
 */
#include "functions/ArrayWalk.h"
#include "functions/BuiltinResults.h"
#include "functions/MathBuiltins.h"
#include "functions/Random.h"
#include "runtime/values/Array.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/values/ScopedValue.h"
#include "runtime/code/ValueCall.h"
#include "runtime/values/ValueCompare.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Argument 0 of the index builtins: an array value, or a reference to the variable holding one.
RValue* IndexedCell(RValue* arg) {
    // One level of reference is followed. The cell that comes back may be of any kind, so callers
    // check it before they touch its array.
    return Value_Kind(arg) == VALUE_PTR ? static_cast<RValue*>(arg->ptr) : arg;
}

// A value can be of array kind and still have a null array pointer, so both are tested before a
// caller reads the length or items.
bool HoldsArray(const RValue* value) { return Value_Kind(value) == VALUE_ARRAY && value->array; }

// Element access through the runtime's reader and writer, which leave bad indexes in
// Array_IndexError for the builtin to report in its own words.
bool ReadElement(RValue& result, RValue* cell, TVObjectBase* self, int32_t index, bool asReference, bool grow) {
    // The flag is shared by all element accesses and has to be cleared first, or an earlier bad
    // index would make this read look failed.
    Array_IndexError.set = false;
    Array_GetElement(&result, cell, self, index, asReference, grow);
    if (!Array_IndexError.set) return true;
    // A failed read leaves undefined in the result, so callers can report and return without
    // cleaning up.
    Value_SetUndefined(&result);
    return false;
}

// Writes through the runtime while an ArrayOwnerScope is open on the array being written, and
// answers false on a bad index. An index past the end makes the array grow, which array_push,
// array_insert and array_copy rely on. The cell must hold a non-null array, because cell->array
// goes straight to the scope.
bool WriteElement(RValue* cell, const RValue* value, TVObjectBase* self, int32_t index) {
    Array_IndexError.set = false;
    ArrayOwnerScope owner(cell->array);
    Array_SetElement(cell, value, self, index);
    return !Array_IndexError.set;
}

// Reads the index and length left behind by the access that failed, so it has to run before
// another element access can replace them.
void ReportIndex(const char* name) {
    Error_Report("%s :: variable Index [%d] out of range [%d]", name, Array_IndexError.index,
                 Array_IndexError.length);
}

// Makes result a new array of count items copied from the walk, in walk order or reversed.
void WalkCopy(RValue& result, const RefDynamicArrayOfRValue* source, const ArrayRange& range, bool reversed) {
    // The new array is sized once, then filled by position. A walk over indexes 1, 2, 3 of
    // {a,b,c,d} gives {b,c,d}, or {d,c,b} when reversed, where step k lands in slot count - 1 - k.
    Result_NewArray(result, range.count);
    RefDynamicArrayOfRValue* copy = result.array;
    GCOwnerScope container(copy);
    for (int32_t k = 0; k < range.count; ++k)
        Value_Assign(&copy->items[reversed ? range.count - 1 - k : k], &source->items[Array_WalkIndex(range, k)]);
}

// With no argument the size is 0. With one argument the items stay as Result_NewArray made them; a
// second argument is assigned to every slot, last slot first.
void array_create(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const int32_t size = argc > 0 ? Value_GetArgInt32(args, 0) : 0;
    RValue* items = Result_NewArray(result, size);
    if (argc < 2) return;
    GCOwnerScope container(result.array);
    for (int32_t i = size - 1; i >= 0; --i) Value_Assign(&items[i], &args[1]);
}

// Fills a new array with a callback's answers. The empty array is made before the arguments are
// checked, so a missing function or a size of 0 or less still answers an array.
void array_create_ext(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    Result_NewArray(result, 0);
    if (argc < 2) return;
    const int32_t size = Value_GetArgInt32(args, 0);
    const RValue* function = Value_GetArgMethod(args, 1, self, other);
    if (!function || size <= 0) return;
    RefDynamicArrayOfRValue* array = result.array;
    array->Resize(size);
    // The callback sees the indexes from the top down: size 3 calls it with 2, 1, 0.
    for (int32_t i = size - 1; i >= 0; --i) {
        RValue index;
        Value_InitReal(&index, i);
        ScopedValue answer;
        Value_CallMethod(self, other, answer.get(), function, 1, &index);
        // The length is checked again after the call, because the array may be shorter than the
        // requested size by then. The owner scope is opened only around the store, so the callback
        // runs outside it.
        if (i < array->length) {
            GCOwnerScope container(array);
            Value_Assign(&array->items[i], answer.get());
        }
    }
}

// For anything but an array the result is left as the caller passed it in.
void array_length(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc > 0 && HoldsArray(&args[0])) Value_SetReal(&result, args[0].array->length);
}

// Zero is set first and stays the answer when the argument is no array, the row cannot be reached
// or the row is no array. Peeking gives a pointer to the row, so no copy has to be released.
void array_length_2d(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, 0);
    if (argc < 2 || !HoldsArray(&args[0])) return;
    const RValue* row = Array_PeekElement(&args[0], Value_GetArgInt32(args, 1));
    if (row && HoldsArray(row)) Value_SetReal(&result, row->array->length);
}

void array_height_2d(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, argc == 1 && HoldsArray(&args[0]) ? args[0].array->length : 0);
}

// Does the checks that have their own message, then hands over to Math_ArrayGet, which returns
// silently for a non-array. The original argument is passed on, not the cell, because
// Math_ArrayGet resolves references itself. An optional third argument asks for a reference to the
// element instead of its value.
void array_get(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc < 2) return;
    const RValue* cell = IndexedCell(&args[0]);
    const uint32_t kind = Value_Kind(cell);
    if (kind != VALUE_ARRAY) {
        Error_Report("array_get :: argument 0 is not an array %d(%08x)", kind, kind);
        return;
    }
    if (!cell->array) {
        Error_Report("array_get :: takes 2 arguments");
        return;
    }
    Math_ArrayGet(result, &args[0], Value_GetArgInt32(args, 1), argc > 2 && Value_GetArgBool(args, 2));
}

// The messages of one one-index setter.
struct SetTexts {
    const char* name;
    const char* takes;
    const char* notArray;
};

// Chooses what a setter leaves in its result: nothing, the value just written, or the element that
// was there before.
enum class SetAnswer { None, NewValue, OldValue };

// The write that ends every setter: the old element read first when it is the answer, then the
// value written; a bad index is reported under the builtin's name.
template <SetAnswer Answer>
void SetElement(RValue& result, RValue* cell, TVObjectBase* self, int32_t index, const RValue* value, const char* name) {
    // The old element has to be read before the write replaces it. This read does not grow the
    // array, so a setter that answers the old value reports an index past the end and writes
    // nothing, while the other setters leave that index to the write.
    if (Answer == SetAnswer::OldValue && !ReadElement(result, cell, self, index, false, false)) {
        ReportIndex(name);
        return;
    }
    if (!WriteElement(cell, value, self, index)) {
        ReportIndex(name);
        return;
    }
    // Assigned only after the write succeeded, so a failed setter does not answer the new value.
    if (Answer == SetAnswer::NewValue) Value_Assign(&result, value);
}

template <const SetTexts& Texts, SetAnswer Answer>
void ArraySet(RValue& result, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    // With no arguments there is no cell, which counts as not being an array. A wrong argument
    // count is reported as such only when argument 0 is an array; otherwise the kind is the
    // complaint.
    RValue* cell = argc > 0 ? IndexedCell(&args[0]) : nullptr;
    const bool isArray = cell && Value_Kind(cell) == VALUE_ARRAY;
    if (argc != 3 || !isArray || !cell->array) {
        Error_Report("%s", isArray ? Texts.takes : Texts.notArray);
        return;
    }
    SetElement<Answer>(result, cell, self, Value_GetArgInt32(args, 1), &args[2], Texts.name);
}

// These objects are template arguments of ArraySet by reference, so they must stay at namespace
// scope with static storage.
constexpr SetTexts kSet{"array_set", "array_set :: takes 3 arguments", "array_set :: argument 0 is not an array"};
constexpr SetTexts kSetPre{"array_set_pre", "array_set_pre :: takes 3 arguments",
                           "array_set_pre :: argument 0 is not an array"};
constexpr SetTexts kSetPost{"array_set_post", "array_set_post :: takes 3 arguments",
                            "array_set_post :: argument 0 is not an array"};

// The messages of one two-index builtin.
struct TwoIndexTexts {
    const char* takes;
    const char* notArray;
    const char* rowNotArray;
    const char* indexName;
};

constexpr TwoIndexTexts kGet2D{"array_get_2D :: takes 3 arguments", "array_get_2D :: argument 0 is not an array",
                               "array_get_2D :: first referenced entry is not an array", "array_get_2d"};
constexpr TwoIndexTexts kSet2D{"array_set_2d :: takes 4 arguments", "array_set_2d :: argument 0 is not an array",
                               "array_set_2D :: first referenced entry is not an array", "array_set_2d"};
constexpr TwoIndexTexts kSet2DPre{"array_set_2d_pre :: takes 4 arguments",
                                  "array_set_2d_pre :: argument 0 is not an array",
                                  "array_set_2D_pre :: first referenced entry is not an array", "array_set_2d_pre"};
constexpr TwoIndexTexts kSet2DPost{"array_set_2d_post :: takes 4 arguments",
                                   "array_set_2d_post :: argument 0 is not an array",
                                   "array_set_2D_post :: first referenced entry is not an array",
                                   "array_set_2d_post"};

// The array cell of argument 0 when the call has the count and kind the builtin needs; reported
// otherwise.
RValue* TwoIndexCell(const TwoIndexTexts& texts, int argc, RValue* args, int needed) {
    // Returns a cell whose array is non-null, so callers need only test for null. The message
    // depends on what failed: an array with the wrong count gets the count message, anything else
    // the kind message.
    RValue* cell = argc > 0 ? IndexedCell(&args[0]) : nullptr;
    const bool isArray = cell && Value_Kind(cell) == VALUE_ARRAY;
    if (argc == needed && isArray && cell->array) return cell;
    Error_Report("%s", isArray && argc != needed ? texts.takes : texts.notArray);
    return nullptr;
}

// A read leaves the array as it is; a row that is missing or no array is an error.
void array_get_2D(RValue& result, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    RValue* cell = TwoIndexCell(kGet2D, argc, args, 3);
    if (!cell) return;
    // The row is held in a scoped value because the second read goes through it; it must outlive
    // that read and is released on each way out.
    ScopedValue row;
    if (!ReadElement(*row.get(), cell, self, Value_GetArgInt32(args, 1), false, false)) {
        ReportIndex(kGet2D.indexName);
        return;
    }
    if (!HoldsArray(row.get())) {
        Error_Report("%s", kGet2D.rowNotArray);
        return;
    }
    if (!ReadElement(result, row.get(), self, Value_GetArgInt32(args, 2), false, false)) ReportIndex(kGet2D.indexName);
}

// Row i is reached as a reference with growth, so a write creates missing rows as arrays.
template <const TwoIndexTexts& Texts, SetAnswer Answer>
void ArraySet2D(RValue& result, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    RValue* cell = TwoIndexCell(Texts, argc, args, 4);
    if (!cell) return;
    // Receives a pointer to the row's slot in the outer array rather than a copy, so that the
    // later write changes the stored row.
    ScopedValue reference;
    {
        // Fetching the row with growth can write to the outer array, so that array's owner scope
        // is open here. The scope ends before SetElement, where WriteElement opens one for the
        // row's own array.
        ArrayOwnerScope owner(cell->array);
        if (!ReadElement(*reference.get(), cell, self, Value_GetArgInt32(args, 1), true, true)) {
            ReportIndex(Texts.indexName);
            return;
        }
    }
    // The read was asked for a reference; any other kind of answer counts as a missing row.
    RValue* row = Value_Kind(reference.get()) == VALUE_PTR ? static_cast<RValue*>(reference->ptr) : nullptr;
    if (!row || !HoldsArray(row)) {
        Error_Report("%s", Texts.rowNotArray);
        return;
    }
    SetElement<Answer>(result, row, self, Value_GetArgInt32(args, 2), &args[3], Texts.indexName);
}

void array_set_owner(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // The argument is taken as a 64-bit integer holding an object pointer and becomes the current
    // self. Without an argument the current self stays as it was.
    if (argc > 0) Code_CurrentSelf = reinterpret_cast<TVObjectBase*>(Value_GetArgInt64(args, 0));
}

// Compares by content. Nested arrays are compared item by item, so {1,{2,3}} equals another
// {1,{2,3}} whose inner array is a different object. Numbers within the math epsilon count as
// equal. Both pointers must be non-null, which HoldsArray guarantees for the nested calls.
bool ArraysEqual(const RefDynamicArrayOfRValue* a, const RefDynamicArrayOfRValue* b) {
    if (a->length != b->length) return false;
    for (int32_t i = 0; i < a->length; ++i) {
        const RValue* x = &a->items[i];
        const RValue* y = &b->items[i];
        const bool equal = HoldsArray(x) && HoldsArray(y)
                               ? ArraysEqual(x->array, y->array)
                               : Value_Compare(x, y, Math_GetEpsilon(), false) == VALUE_COMPARE_EQUAL;
        if (!equal) return false;
    }
    return true;
}

void array_equals(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // A wrong count is reported, but only fewer than two arguments end the call here; extra ones
    // are ignored by the comparison.
    if (argc != 2) Error_Report("array_equals :: takes 2 arguments");
    if (argc < 2) return;
    const RefDynamicArrayOfRValue* a = Value_GetArgArray(args, 0, false);
    if (!a) return;
    const RefDynamicArrayOfRValue* b = Value_GetArgArray(args, 1, false);
    if (!b) return;
    Value_SetBool(&result, ArraysEqual(a, b));
}

// Arguments are destination, destination index, source, and the two that describe the walk over
// the source. The walk is limited by the source's length, while the destination may grow to take
// the copy.
void array_copy(RValue&, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    if (argc != 5) {
        Error_Report("array_copy :: takes 5 arguments");
        return;
    }
    RefDynamicArrayOfRValue* destination = Value_GetArgArray(args, 0, true);
    if (!destination) return;
    RefDynamicArrayOfRValue* source = Value_GetArgArray(args, 2, false);
    if (!source) return;
    const ArrayRange range = Array_Walk(args, argc, 3, source->length);
    if (range.count == 0) return;
    const double length = destination->length;
    // The position stays a double until it is known to fit an int32. A negative one counts from
    // the end and stops at the first item: with length 5, -2 becomes 3 and -9 becomes -5, then 0.
    double at = Value_GetArgReal(args, 1);
    if (at < -length) at = -length;
    if (at < 0.0) at += length;
    // Past this the destination could not hold the copy.
    if (!(at <= double(INT32_MAX - range.count))) return;
    const auto first = static_cast<int32_t>(at);
    // The highest index is written first, so the destination reaches its full size on the first
    // write. first + k cannot overflow because of the limit above.
    for (int32_t k = range.count - 1; k >= 0; --k)
        WriteElement(&args[0], &source->items[Array_WalkIndex(range, k)], self, first + k);
}

void array_resize(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc < 2) return;
    RefDynamicArrayOfRValue* array = Value_GetArgArray(args, 0, true);
    if (array) array->Resize(Value_GetArgInt32(args, 1));
}

void array_push(RValue&, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    RefDynamicArrayOfRValue* array = argc > 0 ? Value_GetArgArray(args, 0, true) : nullptr;
    if (!array) return;
    // The length is taken before the first write changes it. Pushing two values onto three items
    // writes index 4, then 3, so the array grows once.
    const int32_t length = array->length;
    for (int i = argc - 2; i >= 0; --i) WriteElement(&args[0], &args[1 + i], self, length + i);
}

// Removes the item at index from the array, answering it.
void Remove(RValue& result, RefDynamicArrayOfRValue* array, int32_t index) {
    // Needs 0 <= index < length. The value is copied into the result before its slot is freed. For
    // index 0 of {a,b,c} the byte move gives {b,c,c}; the last slot is then zeroed, because it
    // duplicates a value now owned by its neighbour, and the resize must not release that value a
    // second time.
    Value_Assign(&result, &array->items[index]);
    Value_Free(&array->items[index]);
    RValue* items = array->items;
    std::memmove(&items[index], &items[index + 1], sizeof(RValue) * size_t(array->length - index - 1));
    std::memset(static_cast<void*>(&items[array->length - 1]), 0, sizeof(RValue));
    array->ItemsMoved();
    array->Resize(array->length - 1);
}

template <bool Last>
void RemoveEnd(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    RefDynamicArrayOfRValue* array = argc > 0 ? Value_GetArgArray(args, 0, true) : nullptr;
    // Last tells array_pop from array_shift. An empty array is left alone, and so is the result.
    if (array && array->length > 0) Remove(result, array, Last ? array->length - 1 : 0);
}

template <bool Last>
void ReadEnd(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const RefDynamicArrayOfRValue* array = argc > 0 ? Value_GetArgArray(args, 0, false) : nullptr;
    // array_first and array_last share this code. The array is requested as not mutable, and an
    // empty one leaves the result untouched.
    if (array && array->length > 0) Value_Assign(&result, &array->items[Last ? array->length - 1 : 0]);
}

void array_insert(RValue&, TVObjectBase* self, TVObjectBase*, int argc, RValue* args) {
    if (argc < 3) {
        Error_Report("array_insert :: takes at least 3 arguments");
        return;
    }
    RefDynamicArrayOfRValue* array = Value_GetArgArray(args, 0, true);
    if (!array) return;
    const int32_t length = array->length;
    const int32_t added = argc - 2;
    int32_t index = Value_GetArgInt32(args, 1);
    // A negative index counts from the end and stops at the first item: with length 4, -1 inserts
    // before the last item and -9 at the front. The limit on large indexes keeps index + added
    // within an int32.
    if (index < -length) index = -length;
    if (index < 0) index += length;
    if (index > INT32_MAX - added) return;
    array->Resize(length + added);
    // If the array did not reach the new length, moving the tail would run past its storage.
    if (array->length != length + added) return;
    // Opens a gap by moving raw slots. Inserting two values at 1 into {a,b,c,d} first gives
    // {a,b,c,b,c,d}; slots 1 and 2 are then zeroed, so the writes below do not release values that
    // now belong to slots 3 and 4. An index at or past the end needs no gap, and the writes grow
    // the array if necessary.
    if (index < length) {
        RValue* items = array->items;
        std::memmove(&items[index + added], &items[index], sizeof(RValue) * size_t(length - index));
        std::memset(static_cast<void*>(&items[index]), 0, sizeof(RValue) * size_t(added));
        array->ItemsMoved();
    }
    for (int i = added - 1; i >= 0; --i) WriteElement(&args[0], &args[2 + i], self, index + i);
}

void array_delete(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc < 3) {
        Error_Report("array_delete :: takes 3 arguments.");
        return;
    }
    RefDynamicArrayOfRValue* array = Value_GetArgArray(args, 0, true);
    if (!array) return;
    const int32_t length = array->length;
    const ArrayRange range = ArrayRange_Make(Value_GetArgReal(args, 1), Value_GetArgReal(args, 2), length);
    // Turns the walk into a block that starts at its lowest index. A downward walk of two items
    // from index 3 covers 3 and 2, so the block starts at 2.
    const int32_t first = range.step > 0 ? range.start : range.start - range.count + 1;
    const int32_t count = range.count < length - first ? range.count : length - first;
    if (count <= 0) return;
    RValue* items = array->items;
    // The deleted values are freed before the tail is moved over them. Deleting two items at 1
    // from {a,b,c,d,e} moves d and e down to give {a,d,e,d,e}; the last two slots are zeroed so
    // that shrinking to 3 does not release d and e.
    for (int32_t i = first; i < first + count; ++i) Value_Free(&items[i]);
    std::memmove(&items[first], &items[first + count], sizeof(RValue) * size_t(length - first - count));
    std::memset(static_cast<void*>(&items[length - count]), 0, sizeof(RValue) * size_t(count));
    array->ItemsMoved();
    array->Resize(length - count);
}

void array_concat(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // The result is an array from the start, so a bad argument or a failed resize still answers
    // one.
    Result_NewArray(result, 0);
    if (argc < 2) {
        Error_Report("array_concat :: needs at least 2 arguments to operate on");
        return;
    }
    std::vector<const RefDynamicArrayOfRValue*> sources;
    // The sum is kept in 64 bits because several int32 lengths together can exceed an int32; a
    // total that does not fit leaves the result empty.
    int64_t total = 0;
    for (int i = 0; i < argc; ++i) {
        const RefDynamicArrayOfRValue* source = Value_GetArgArray(args, i, false);
        if (!source) return;
        sources.push_back(source);
        total += source->length;
    }
    if (total > INT32_MAX) return;
    RefDynamicArrayOfRValue* joined = result.array;
    joined->Resize(static_cast<int32_t>(total));
    if (joined->length != total) return;
    GCOwnerScope container(joined);
    // Filled from the back, with at moving down from the total length. For {1,2} and {3}, the 3
    // goes to slot 2, then 2 to slot 1 and 1 to slot 0, which ends with at at 0.
    int32_t at = joined->length;
    for (auto source = sources.rbegin(); source != sources.rend(); ++source)
        for (int32_t i = (*source)->length - 1; i >= 0; --i) Value_Assign(&joined->items[--at], &(*source)->items[i]);
}

// The comparators of the sorts under way, innermost last: a comparator may sort in turn.
struct SortComparator {
    const RValue* function;  // null for the plain order
    // Used only when function is null; a script comparator decides the direction itself.
    bool ascending;
    TVObjectBase* self;
    TVObjectBase* other;
};

std::vector<SortComparator>& SortComparators() {
    static std::vector<SortComparator> comparators;
    return comparators;
}

int CompareForSort(const void* left, const void* right) {
    // Copied, not referenced: a comparator that sorts in turn pushes onto the vector, which may
    // move its entries. A SortScope must be open, since back() needs an entry.
    const SortComparator comparator = SortComparators().back();
    const auto* a = static_cast<const RValue*>(left);
    const auto* b = static_cast<const RValue*>(right);
    if (!comparator.function) {
        const int order = Value_Compare(a, b, Math_GetEpsilon(), false);
        return comparator.ascending ? order : -order;
    }
    // The elements are lent to the call, not copied.
    RValue pair[2] = {*a, *b};
    ScopedValue answer;
    Value_CallMethod(comparator.self, comparator.other, answer.get(), comparator.function, 2, pair);
    // The sign follows the rule of qsort: negative puts left first, positive puts right first,
    // zero treats them as equal.
    return Value_ToInt32(answer.get());
}

// Pushes a comparator for the length of one sort and pops it on every way out. Copying is disabled
// because a second destructor would pop an outer sort's entry.
class SortScope {
public:
    explicit SortScope(const SortComparator& comparator) { SortComparators().push_back(comparator); }
    ~SortScope() { SortComparators().pop_back(); }
    SortScope(const SortScope&) = delete;
    SortScope& operator=(const SortScope&) = delete;
};

void array_sort(RValue&, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    if (argc < 2) return;
    RefDynamicArrayOfRValue* array = Value_GetArgArray(args, 0, true);
    if (!array) return;
    SortComparator comparator{nullptr, true, self, other};
    // Only a value of boolean kind picks the plain order, true for ascending; anything else has to
    // resolve to a function, or the array stays unsorted.
    if (Value_Kind(&args[1]) == VALUE_BOOL) {
        comparator.ascending = args[1].real != 0.0;
    } else {
        comparator.function = Value_GetArgMethod(args, 1, self, other);
        if (!comparator.function) return;
    }
    if (array->length < 2) return;
    SortScope scope(comparator);
    // qsort moves the slots as raw bytes, so values change place without being copied or released.
    // It promises no order among elements that compare equal.
    std::qsort(array->items, size_t(array->length), sizeof(RValue), CompareForSort);
    array->ItemsMoved();
}

// The walk as a run of items in array order: its first index and count.
std::pair<int32_t, int32_t> WalkSpan(const ArrayRange& range) {
    // A downward walk from index 4 over three items visits 4, 3, 2 and becomes first index 2,
    // count 3.
    return {range.step > 0 ? range.start : range.start - range.count + 1, range.count};
}

void Shuffle(RValue* items, int32_t count) {
    // Makes eight random swaps per item, so 3 items take 24 swaps and 48 random numbers. The
    // counter is 64-bit because eight times a large count would overflow an int32. With a count of
    // 0 the loop does not run, and no random number below 0 is requested.
    for (int64_t n = 8 * int64_t(count); n > 0; --n) {
        const uint32_t i = Random_IntBelow(count);
        const uint32_t j = Random_IntBelow(count);
        std::swap(items[i], items[j]);
    }
}

void array_shuffle(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const RefDynamicArrayOfRValue* array = argc > 0 ? Value_GetArgArray(args, 0, false) : nullptr;
    if (!array) return;
    const auto [first, count] = WalkSpan(Array_Walk(args, argc, 1, array->length));
    // The span is copied in array order into a new array and only the copy is shuffled, so the
    // argument keeps its order.
    WalkCopy(result, array, ArrayRange{first, count, 1}, false);
    Shuffle(result.array->items, count);
}

void array_shuffle_ext(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    RefDynamicArrayOfRValue* array = argc > 0 ? Value_GetArgArray(args, 0, true) : nullptr;
    if (!array) return;
    const auto [first, count] = WalkSpan(Array_Walk(args, argc, 1, array->length));
    // Items outside the span keep their places.
    Shuffle(array->items + first, count);
    array->ItemsMoved();
}

void array_reverse(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Result_NewArray(result, 0);
    const RefDynamicArrayOfRValue* array = argc > 0 ? Value_GetArgArray(args, 0, false) : nullptr;
    // Reverses the walk rather than the array: a downward walk over 4, 3, 2 gives items 2, 3, 4.
    if (array) WalkCopy(result, array, Array_Walk(args, argc, 1, array->length), true);
}

void array_reverse_ext(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    RefDynamicArrayOfRValue* array = argc > 0 ? Value_GetArgArray(args, 0, true) : nullptr;
    if (!array) return;
    const ArrayRange range = Array_Walk(args, argc, 1, array->length);
    // Swaps the ends of the walk inwards. Five items swap 0 with 4 and 1 with 3, and the middle
    // one stays; the result is the number of items walked.
    for (int32_t k = 0; k < range.count / 2; ++k)
        std::swap(array->items[Array_WalkIndex(range, k)], array->items[Array_WalkIndex(range, range.count - 1 - k)]);
    array->ItemsMoved();
    Value_SetReal(&result, range.count);
}

// Builtins that differ in one choice share a template: array_pop and array_shift are RemoveEnd,
// array_first and array_last are ReadEnd. array_length_1d is a second name for array_length.
constexpr BuiltinFunctionRecord kArrayBuiltins[] = {
    {"array_create", array_create, -1},
    {"array_create_ext", array_create_ext, 2},
    {"array_length", array_length, 1},
    {"array_length_1d", array_length, 1},
    {"array_length_2d", array_length_2d, 2},
    {"array_height_2d", array_height_2d, 1},
    {"array_get", array_get, 2},
    {"array_set", ArraySet<kSet, SetAnswer::None>, 3},
    {"array_set_pre", ArraySet<kSetPre, SetAnswer::NewValue>, 3},
    {"array_set_post", ArraySet<kSetPost, SetAnswer::OldValue>, 3},
    {"array_get_2D", array_get_2D, 2},
    {"array_set_2D", ArraySet2D<kSet2D, SetAnswer::None>, 3},
    {"array_set_2D_pre", ArraySet2D<kSet2DPre, SetAnswer::NewValue>, 3},
    {"array_set_2D_post", ArraySet2D<kSet2DPost, SetAnswer::OldValue>, 3},
    {"@@array_set_owner@@", array_set_owner, 1},
    {"array_equals", array_equals, 2},
    {"array_copy", array_copy, 5},
    {"array_resize", array_resize, 2},
    {"array_push", array_push, -1},
    {"array_pop", RemoveEnd<true>, 1},
    {"array_shift", RemoveEnd<false>, 1},
    {"array_insert", array_insert, -1},
    {"array_delete", array_delete, 3},
    {"array_first", ReadEnd<false>, 1},
    {"array_last", ReadEnd<true>, 1},
    {"array_concat", array_concat, -1},
    {"array_sort", array_sort, 2},
    {"array_shuffle", array_shuffle, -1},
    {"array_shuffle_ext", array_shuffle_ext, -1},
    {"array_reverse", array_reverse, -1},
    {"array_reverse_ext", array_reverse_ext, -1},
};

}  // namespace

// Also callable from outside this file. A value that holds no array leaves the result untouched
// and reports nothing, so callers wanting a message must check first, as array_get does. An index
// out of range is reported and leaves undefined in the result.
void Math_ArrayGet(RValue& result, RValue* value, int32_t index, bool asReference) {
    RValue* cell = IndexedCell(value);
    if (!HoldsArray(cell)) return;
    if (!ReadElement(result, cell, nullptr, index, asReference, false))
        Error_Report("array_get :: Index [%d] out of range [%d]", index, Array_IndexError.length);
}

const std::span<const BuiltinFunctionRecord> Math_ArrayBuiltins{kArrayBuiltins};
