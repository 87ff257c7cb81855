/*
 * Checks how tagged values are made, copied, assigned and released, with most of the weight on who
 * holds a string record or an array and when the last hold goes. Local helpers build values of
 * arbitrary kind and read the counts, so each test can follow a count through a sequence of calls.
 * The functions split into two groups: Init forms and copy construction write raw storage, while
 * Set forms and Value_Assign first give up what the target held. Shorter tests at the end cover
 * the text and memory helpers beside the value code.
 */
#include "runtime/code/CodeFrame.h"
#include "runtime/objects/OwnedObject.h"
#include "runtime/values/String.h"
#include "runtime/containers/Util.h"
#include "runtime/values/VMString.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <string>

namespace {

// Object kinds have no objects yet; the collector hooks only pass their addresses along.
TVObjectBase* FakeObject(int index) {
    // Static storage keeps the addresses the same from call to call, so FakeObject(0) can be
    // compared with itself later. Valid indexes are 0 to 3, and nothing may read through the
    // pointers.
    static char storage[4];
    return reinterpret_cast<TVObjectBase*>(&storage[index]);
}

// How many values hold the payload's record: string refs or array count, 0 for uncounted kinds.
int Holders(const RValue& value) {
    // Value_Kind drops marker bits; switching on the raw kind would report 0 for a marked string.
    switch (Value_Kind(&value)) {
    case VALUE_STRING: return value.str ? value.str->refs : 0;
    case VALUE_ARRAY: return value.array ? value.array->refCount : 0;
    default: return 0;
    }
}

// Stricter than comparing values: flags and marker bits must match as well.
bool SameBytes(const RValue& a, const RValue& b) { return std::memcmp(&a, &b, sizeof(RValue)) == 0; }

RValue Raw(uint32_t kind, int64_t payload, uint32_t flags = 0) {
    RValue value;
    // The full 64-bit payload is written first. A case that later sets only v32 therefore leaves
    // the other bytes defined, which the byte comparison needs.
    value.v64 = payload;
    value.flags = flags;
    value.kind = kind;
    return value;
}

struct KindCase {
    const char* name;
    // A std::function and not a function pointer, because some cases capture local objects. It
    // receives uninitialised storage and must fill the whole value.
    std::function<void(RValue*)> make;
};

// For a counted kind the count rises by one with the copy and again with the assignment, then
// falls back. The array case goes 1, 2, 3, then 1 after both releases and 0 after the source's
// own. For uncounted kinds and null records, counted is 0 and the same checks demand that nothing
// changes.
TEST(Value, CopyAssignAndReleaseOfEveryKind) {
    RefDynamicArrayOfRValue array;
    array.refCount = 1;
    int pointee = 0;
    const KindCase cases[] = {
        {"number", [](RValue* v) { Value_InitReal(v, 2.5); }},
        {"string", [](RValue* v) { Value_InitString(v, "text"); }},
        {"array", [&](RValue* v) { *v = Raw(VALUE_ARRAY, 0); v->array = &array; }},
        {"null array", [](RValue* v) { *v = Raw(VALUE_ARRAY, 0); }},
        {"null string", [](RValue* v) { *v = Raw(VALUE_STRING, 0); }},
        {"ptr", [&](RValue* v) { *v = Raw(VALUE_PTR, 0); v->ptr = &pointee; }},
        {"undefined", [](RValue* v) { *v = Raw(VALUE_UNDEFINED, 0); }},
        {"struct", [](RValue* v) { *v = Raw(VALUE_OBJECT, 0, 0x7); v->object = FakeObject(0); }},
        {"int32", [](RValue* v) { *v = Raw(VALUE_INT32, 0); v->v32 = -7; }},
        {"int64", [](RValue* v) { Value_InitInt64(v, int64_t{1} << 40); }},
        {"accessor", [](RValue* v) { *v = Raw(VALUE_ACCESSOR, 0); v->object = FakeObject(1); }},
        {"null", [](RValue* v) { *v = Raw(VALUE_NULL, 0); }},
        {"bool", [](RValue* v) { Value_InitBool(v, 1); }},
        {"ref", [](RValue* v) { *v = Raw(VALUE_REF, 42); }},
        {"unset", [](RValue* v) { Value_InitUnset(v); }},
        // A data structure's marker bits must not hide the string from the count.
        {"marked string", [](RValue* v) { Value_InitString(v, "in a list"); v->kind |= 0x40000000u; }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        RValue source;
        c.make(&source);
        const int counted = Holders(source) > 0 ? 1 : 0;
        const int before = Holders(source);

        RValue copy;
        EXPECT_EQ(Value_CopyConstruct(&copy, &source), &copy);
        EXPECT_TRUE(SameBytes(copy, source));
        EXPECT_EQ(Holders(source), before + counted);

        RValue assigned;
        // Value_Assign releases the old contents, so the target must be a valid value first.
        Value_InitReal(&assigned, 1.0);
        Value_Assign(&assigned, &source);
        EXPECT_TRUE(SameBytes(assigned, source));
        EXPECT_EQ(Holders(source), before + 2 * counted);

        Value_Destroy(&copy);
        Value_Destroy(&assigned);
        EXPECT_EQ(copy.kind, source.kind) << "release keeps the kind";
        EXPECT_EQ(Holders(source), before);
        Value_Destroy(&source);
    }
    EXPECT_EQ(array.refCount, 0) << "the source's own count went with it";
}

// The count goes from 2 to 1 when holder gives up the string. After that holder is undefined and
// has nothing to release.
TEST(Value, AssignOverAStringReleasesIt) {
    RValue shared, holder;
    const RValue undefined = Raw(VALUE_UNDEFINED, 0);
    Value_InitString(&shared, "shared");
    Value_InitCopy(&holder, &shared);
    Value_Assign(&holder, &undefined);
    EXPECT_EQ(shared.str->refs, 1);
    EXPECT_EQ(holder.kind, VALUE_UNDEFINED);
    Value_Destroy(&shared);
}

// The record has a single reference, so releasing the target before taking the new reference would
// free the text that is about to be assigned.
TEST(Value, AssignToItselfKeepsTheLastHolder) {
    RValue value;
    Value_InitString(&value, "only holder");
    CountedString* record = value.str;
    Value_Assign(&value, &value);
    // An assertion, because the next checks read through record and must not run if it was
    // replaced.
    ASSERT_EQ(value.str, record);
    EXPECT_EQ(record->refs, 1);
    EXPECT_STREQ(record->text, "only holder");
    Value_Destroy(&value);
}

// Two values hold the array before and after, so the added and the released reference must cancel
// out.
TEST(Value, AssigningTheSameArrayKeepsItsCount) {
    RefDynamicArrayOfRValue array;
    RValue a = Raw(VALUE_ARRAY, 0), b;
    a.array = &array;
    array.refCount = 1;
    Value_InitCopy(&b, &a);
    Value_Assign(&a, &b);
    EXPECT_EQ(a.array, &array);
    EXPECT_EQ(array.refCount, 2);
}

// Copying or releasing an array value sets an empty owner from Code_CurrentSelf, and an owner
// already present is kept.
TEST(Value, ArraysTakeTheCurrentSelfAsOwnerWhenTheyHaveNone) {
    RefDynamicArrayOfRValue unowned, owned;
    owned.owner = FakeObject(1);
    RValue a = Raw(VALUE_ARRAY, 0), b = Raw(VALUE_ARRAY, 0), copy;
    a.array = &unowned;
    b.array = &owned;
    Code_CurrentSelf = FakeObject(0);
    Value_InitCopy(&copy, &a);
    EXPECT_EQ(unowned.owner, FakeObject(0));
    Value_InitCopy(&copy, &b);
    EXPECT_EQ(owned.owner, FakeObject(1));

    // Cleared again so that a claim made by Value_Free can be told from the earlier one.
    unowned.owner = nullptr;
    Value_Free(&a);
    EXPECT_EQ(unowned.owner, FakeObject(0)) << "release claims as well";
    // The variable is global, so a fake address left in it would reach later tests.
    Code_CurrentSelf = nullptr;
}

TEST(Value, SetStringAcceptsTheValuesOwnText) {
    // Long enough that a freed block's first bytes (where allocators keep their links) would show.
    const std::string text(64, 'q');
    RValue value;
    Value_InitString(&value, text.c_str());
    // Set beforehand to show that Value_SetString clears the flags.
    value.flags = VALUE_FLAG_OWNED;
    // The argument points into the record that this call releases, so the text must be copied
    // before the old record goes.
    Value_SetString(&value, value.str->text);
    EXPECT_EQ(value.str->text, text);
    EXPECT_EQ(value.str->refs, 1);
    EXPECT_EQ(value.flags, 0u);
    Value_Destroy(&value);
}

// A builtin variable keeps one referenced record; values made from it must not share its fate.
class StringFromRecord : public ::testing::Test {
protected:
    void SetUp() override { Value_InitString(&variable, "caption"); }
    void TearDown() override { Value_Destroy(&variable); }
    RValue variable;
};

TEST_F(StringFromRecord, StaysValidAfterTheVariableChanges) {
    RValue value;
    // The target needs valid contents, as the Set form releases them.
    Value_InitReal(&value, 0);
    Value_SetStringFromRecord(&value, variable.str);
    Value_SetString(&variable, "changed");
    EXPECT_STREQ(value.str->text, "caption");
    Value_Destroy(&value);
}

TEST_F(StringFromRecord, ReleaseLeavesTheVariablesText) {
    RValue value;
    Value_InitReal(&value, 0);
    Value_SetStringFromRecord(&value, variable.str);
    Value_Destroy(&value);
    EXPECT_EQ(variable.str->refs, 1);
    EXPECT_STREQ(variable.str->text, "caption");
}

// Source and target are the same record with one reference; it must survive the call and end with
// one reference again.
TEST_F(StringFromRecord, RecordAlreadyHeldByTheValue) {
    Value_SetStringFromRecord(&variable, variable.str);
    EXPECT_EQ(variable.str->refs, 1);
    EXPECT_STREQ(variable.str->text, "caption");
}

TEST(Value, LiteralTextIsNeverFreed) {
    // Freeing a static array would abort the process.
    static char literal[] = "literal";
    RValue value, copy;
    value.flags = 0;
    Value_SetConstString(&value, literal);
    // Equal addresses, not just equal text, show that the literal is used in place and not copied.
    EXPECT_EQ(value.str->text, literal);
    // The LITERAL bit is kept inside the length field, so the raw field is not the text length for
    // such records: 7 characters are stored as 7 with that bit added.
    EXPECT_EQ(static_cast<uint32_t>(value.str->length), 7u | CountedString::LITERAL);
    Value_InitCopy(&copy, &value);
    Value_Destroy(&value);
    Value_Destroy(&copy);
    EXPECT_EQ(copy.str, nullptr);
    EXPECT_STREQ(literal, "literal");

    // A null text still gets a record, with length 0 and no LITERAL bit.
    Value_SetConstString(&value, nullptr);
    EXPECT_EQ(value.str->text, nullptr);
    EXPECT_EQ(value.str->length, 0);
    Value_Destroy(&value);
}

// Value_Free also clears the pointer in the value it releases. This is what makes a second release
// harmless, since it finds no record to count down.
TEST(Value, LastHolderOfACopiedStringFreesIt) {
    RValue first, second;
    Value_InitString(&first, "copied");
    CountedString* record = first.str;
    EXPECT_EQ(record->length, 6);
    Value_InitCopy(&second, &first);
    EXPECT_EQ(record->refs, 2);
    Value_Free(&first);
    EXPECT_EQ(first.str, nullptr);
    EXPECT_EQ(record->refs, 1);
    EXPECT_STREQ(second.str->text, "copied");
    Value_Free(&second);
    EXPECT_EQ(second.str, nullptr);
    Value_Free(&second);  // a released value may be released again
}

TEST(Value, RecordWithRoomForWriters) {
    RValue value;
    // A new record starts with one reference, which this value takes over without adding another.
    value.str = new CountedString(int32_t{5});
    value.kind = VALUE_STRING;
    // Six bytes are written for a length of 5, so the constructor must reserve room for the
    // terminator as well.
    std::memcpy(value.str->text, "abcde", 6);
    EXPECT_EQ(value.str->length, 5);
    EXPECT_EQ(value.str->refs, 1);
    Value_Destroy(&value);

    Value_InitString(&value, nullptr);
    EXPECT_EQ(value.str->text, nullptr);
    EXPECT_EQ(value.str->length, 0);
    Value_Destroy(&value);
}

// Counts its deletions in an int owned by the test, which can still be read once the object is
// gone.
struct Counted : OwnedObject {
    explicit Counted(int* deletions) : deletions_(deletions) {}
    ~Counted() override { ++*deletions_; }
    int* deletions_;
};

TEST(Value, OwnedPointerIsDeletedOnceAndOnlyWhenOwned) {
    // The flags 0x7 are nonzero but do not mark ownership, so only the owned bit may cause a
    // deletion.
    const struct {
        const char* name;
        uint32_t flags;
        int deletions;
    } cases[] = {{"not owned", 0x7, 0}, {"owned", VALUE_FLAG_OWNED, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int deletions = 0;
        Counted* object = new Counted(&deletions);
        RValue value = Raw(VALUE_PTR, 0, c.flags);
        value.ptr = object;
        Value_Free(&value);
        // The second call must find the pointer already given up; otherwise the owned object would
        // be deleted twice.
        Value_Free(&value);
        EXPECT_EQ(deletions, c.deletions);
        Value_Destroy(&value);  // uncounted: never releases
        EXPECT_EQ(deletions, c.deletions);
        // Without ownership the value left the object alive, so the test deletes it.
        if (!c.deletions) delete object;
    }
}

// Integers are stored as reals, so InitInt with -3 must hold the bits of -3.0. InitBool looks only
// at the low byte: 0x100 is false, 0x180 is true and stored as 1.0. SetFloat widens the float, so
// the payload is the double nearest to nothing but 0.1f itself, not the double 0.1.
TEST(Value, MakeForms) {
    const struct {
        const char* name;
        std::function<void(RValue*)> make;
        // True for Set forms, which must release earlier contents; false for Init forms, which
        // must not read them.
        bool releases;
        uint32_t kind;
        int64_t payload;  // bits
    } cases[] = {
        {"InitUnset", Value_InitUnset, false, VALUE_UNSET, 0},
        {"InitReal", [](RValue* v) { Value_InitReal(v, -0.5); }, false, VALUE_REAL, std::bit_cast<int64_t>(-0.5)},
        {"InitInt", [](RValue* v) { Value_InitInt(v, -3); }, false, VALUE_REAL, std::bit_cast<int64_t>(-3.0)},
        {"InitInt64", [](RValue* v) { Value_InitInt64(v, -(int64_t{1} << 60)); }, false, VALUE_INT64,
         -(int64_t{1} << 60)},
        {"InitBool low byte clear", [](RValue* v) { Value_InitBool(v, 0x100); }, false, VALUE_BOOL, 0},
        {"InitBool low byte set", [](RValue* v) { Value_InitBool(v, 0x180); }, false, VALUE_BOOL,
         std::bit_cast<int64_t>(1.0)},
        {"SetInt", [](RValue* v) { Value_SetInt(v, 9); }, true, VALUE_REAL, std::bit_cast<int64_t>(9.0)},
        {"SetReal", [](RValue* v) { Value_SetReal(v, 1e300); }, true, VALUE_REAL, std::bit_cast<int64_t>(1e300)},
        {"SetFloat", [](RValue* v) { Value_SetFloat(v, 0.1f); }, true, VALUE_REAL,
         std::bit_cast<int64_t>(static_cast<double>(0.1f))},
        {"SetBool", [](RValue* v) { Value_SetBool(v, true); }, true, VALUE_BOOL, std::bit_cast<int64_t>(1.0)},
    };
    RValue shared;
    Value_InitString(&shared, "shared");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RValue value;
        if (c.releases) {
            // Raises the shared count to 2, so a Set form that forgets to release leaves it there
            // and fails the last check.
            Value_InitCopy(&value, &shared);
        } else {
            std::memset(&value, 0xab, sizeof value);  // fresh storage: every field must be written
        }
        c.make(&value);
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_EQ(value.v64, c.payload);
        if (!c.releases) {
            EXPECT_EQ(value.flags, 0u);
        }
        EXPECT_EQ(shared.str->refs, 1);
    }
    Value_Destroy(&shared);
}

// Ties the kind numbers to their names. Numbers past 15 give "unknown", and 0x80000000 gives
// "number" because the marker bit is dropped and leaves 0.
TEST(Value, KindNames) {
    const struct {
        uint32_t kind;
        const char* name;
    } cases[] = {
        {0, "number"},  {1, "string"},   {2, "array"},     {3, "ptr"},       {4, "vec3"},
        {5, "undefined"}, {6, "struct"}, {7, "int32"},     {8, "vec4"},      {9, "vec44"},
        {10, "int64"},  {11, "accessor"}, {12, "null"},    {13, "bool"},     {14, "iterator"},
        {15, "ref"},    {16, "unknown"}, {0xffffff, "unknown"}, {0x80000000u, "number"},
    };
    for (const auto& c : cases) {
        const RValue value = Raw(c.kind, 0);
        EXPECT_STREQ(Value_KindName(&value), c.name) << "kind " << c.kind;
    }
}

// A null argument counts as empty text, but two nulls give null and not an empty string. Any other
// result is a new block, even when one side is null, so the caller can always pass it to VM_Free
// without touching the inputs.
TEST(VMString, DupAndConcat) {
    EXPECT_EQ(VM_StrDup(nullptr), nullptr);
    EXPECT_EQ(VM_StrConcat(nullptr, nullptr), nullptr);
    const struct {
        const char* a;
        const char* b;
        const char* joined;
    } cases[] = {{"ab", "cd", "abcd"}, {"ab", nullptr, "ab"}, {nullptr, "cd", "cd"}, {"", "", ""}};
    for (const auto& c : cases) {
        char* joined = VM_StrConcat(c.a, c.b);
        EXPECT_STREQ(joined, c.joined);
        EXPECT_NE(joined, c.a);
        EXPECT_NE(joined, c.b);
        VM_Free(joined);
    }
    char* copy = VM_StrDup("copy");
    EXPECT_STREQ(copy, "copy");
    VM_Free(copy);
}

// The limit bounds the reading as well as the answer: the first array has no terminator, so
// looking past its 4 characters would leave the array.
TEST(String, BoundedLength) {
    const char unterminated[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(String_BoundedLength(unterminated, 4), 4u);
    EXPECT_EQ(String_BoundedLength("ab\0cd", 5), 2u);
    EXPECT_EQ(String_BoundedLength("abc", 2), 2u);
    EXPECT_EQ(String_BoundedLength("", 0), 0u);
}

// Only radix 10 is shown with a sign; in radix 16, -1 appears as its unsigned bits, ffffffff.
// INT32_MIN is included because its positive counterpart does not fit an int. A radix outside 2 to
// 36 gives empty text.
TEST(String, FromInt) {
    const struct {
        int value;
        int radix;
        const char* text;
    } cases[] = {
        {0, 10, "0"},
        {-123, 10, "-123"},
        {INT32_MIN, 10, "-2147483648"},
        {-1, 16, "ffffffff"},
        {255, 16, "ff"},
        {5, 2, "101"},
        {35, 36, "z"},
        {7, 1, ""},
        {7, 37, ""},
    };
    for (const auto& c : cases) {
        // Radix 2 needs the most room: 32 digits and a terminator fit in 34 bytes.
        char buffer[34];
        EXPECT_STREQ(String_FromInt(c.value, buffer, c.radix), c.text) << c.value << " radix " << c.radix;
    }
}

// The second check compares addresses, so callers share one text and must not free or change it.
TEST(String, EmptyIsOneSharedText) {
    EXPECT_STREQ(String_Empty(), "");
    EXPECT_EQ(String_Empty(), String_Empty());
}

TEST(Util, FirstField) {
    struct Record {
        void* first;
        int second;
    } record{&record, 3};
    // The first member sits at the start of the struct and holds the record's own address, which
    // is the pointer expected back.
    EXPECT_EQ(Util_GetFirstField(&record), &record);
}

}  // namespace
