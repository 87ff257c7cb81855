/*
 * Carries data between script values, the map and list tables, and JSON text, with a json-c tree
 * as the middle step in both directions. Going out, Value_ToJSON picks a converter by mark and
 * kind and recurses into containers, while the shared s_inProgress list turns a container met
 * inside itself into null. Coming in, parsed text becomes either structs and arrays through
 * JSON_ToValue, or maps and lists through JSON_FillDsMap and JSON_FillDsList, which call each
 * other for nesting. The map and list functions take DsMutex again at nested levels, so it has to
 * be re-entrant.
 */
#include "data/encodings/JSONConversion.h"

#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DsMutex.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Value.h"
#include "runtime/values/ValueText.h"
#include "runtime/code/VariableNames.h"

#include <json-c/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kNaN = "@@nan$$";
constexpr const char* kInfinity = "@@infinity$$";
constexpr const char* kNegativeInfinity = "@@-infinity$$";
// Prefix and suffix must stay equally long: StringToValue measures the prefix and uses that length
// for both. Int64ToJSON repeats the two texts in its format string, so a change here has to be
// made there too.
constexpr const char* kInt64Prefix = "@i64@";
constexpr const char* kInt64Suffix = "$i64$";

// Containers whose children are being converted; meeting one again is a cycle.
std::vector<const void*> s_inProgress;

// Enters a container for the scope, unless it is already being converted.
class InProgress {
public:
    explicit InProgress(const void* container) : container_(container) {
        entered_ = std::find(s_inProgress.begin(), s_inProgress.end(), container) == s_inProgress.end();
        if (entered_) s_inProgress.push_back(container);
    }
    // A guard that was refused must leave the list alone, because the entry it found belongs to an
    // outer scope that is still converting the container.
    ~InProgress() {
        if (!entered_) return;
        s_inProgress.erase(std::find(s_inProgress.begin(), s_inProgress.end(), container_));
    }
    InProgress(const InProgress&) = delete;
    InProgress& operator=(const InProgress&) = delete;
    bool Entered() const { return entered_; }
    // Tests without entering, for MapToJSON, where CDS_Map::ToJSON does the entering itself.
    static bool Contains(const void* container) {
        return std::find(s_inProgress.begin(), s_inProgress.end(), container) != s_inProgress.end();
    }

private:
    const void* container_;
    bool entered_;
};

// Takes the first form that holds the number exactly: an int, a double, or a marked hex string. 5
// goes out as an int and 3000000000 as a double, but 2^53 + 1 rounds to 2^53 as a double, fails
// the comparison and becomes "@i64@20000000000001$i64$".
json_object* Int64ToJSON(int64_t number) {
    if (number >= -2147483647 && number <= 2147483646) return json_object_new_int(static_cast<int32_t>(number));
    const double asDouble = static_cast<double>(number);
    // 2^63 is the one double past the int64 range that an int64 can round to.
    if (asDouble < 9223372036854775808.0 && static_cast<int64_t>(asDouble) == number) return json_object_new_double(asDouble);
    char text[48];
    // Negative numbers are written as their two's complement, so -1 - 2^53 gives ffdfffffffffffff.
    // At most 16 digits and two affixes of 5 bytes are written, 27 bytes with the terminator.
    std::snprintf(text, sizeof text, "@i64@%llx$i64$", static_cast<unsigned long long>(number));
    return json_object_new_string(text);
}

json_object* RealToJSON(double real) {
    if (std::isnan(real)) return json_object_new_string(kNaN);
    if (std::isinf(real)) return json_object_new_string(real > 0 ? kInfinity : kNegativeInfinity);
    return json_object_new_double(real);
}

// A missing array gives an empty JSON array, while one that is already being converted gives null.
// The guard lasts only for this call, so an array held twice side by side is written out twice; an
// array holding itself gives [null].
json_object* ArrayToJSON(RefDynamicArrayOfRValue* array) {
    if (!array) return json_object_new_array();
    InProgress guard(array);
    if (!guard.Entered()) return nullptr;
    json_object* out = json_object_new_array();
    // The new array takes over the reference to the child, so releasing the root later releases
    // the whole tree. A null child is stored as JSON null.
    for (int32_t i = 0; i < array->Length(); ++i) json_object_array_add(out, Value_ToJSON(array->ItemAt(i)));
    return out;
}

json_object* ListToJSON(int32_t handle) {
    // Held until the return, so that the lookup and the walk over the items happen under one lock.
    DsMutexLock lock;
    CDS_List* list = DS_ListTable.Get(handle);
    if (!list) return nullptr;
    InProgress guard(list);
    if (!guard.Entered()) return nullptr;
    json_object* out = json_object_new_array();
    for (int32_t i = 0; i < list->Size(); ++i) json_object_array_add(out, Value_ToJSON(list->GetItem(i)));
    return out;
}

json_object* MapToJSON(int32_t handle) {
    DsMutexLock lock;
    CDS_Map* map = DS_MapTable.Get(handle);
    // CDS_Map::ToJSON does not check whether its own guard entered, so this test is what stops a
    // map that is reached again through its own values.
    if (!map || InProgress::Contains(map)) return nullptr;
    return map->ToJSON();
}

// The digits after the prefix, up to the first byte that is not one; wraps like the two's
// complement it was written from.
int64_t ReadHex64(const char* text) {
    // Unsigned, so that digits past the sixteenth push the highest ones out instead of overflowing
    // a signed number.
    uint64_t number = 0;
    for (;; ++text) {
        const char c = *text;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // The shift leaves the low four bits zero for the new digit: "1f" gives 1, then 16 | 15 =
        // 31.
        number = (number << 4) | uint64_t(digit);
    }
    return static_cast<int64_t>(number);
}

// A string value, or the number one of the special encodings stands for.
void StringToValue(RValue* out, const char* text) {
    const size_t length = std::strlen(text);
    const size_t affixes = std::strlen(kInt64Prefix);
    if (std::strcmp(text, kNaN) == 0) return Value_InitReal(out, std::nan(""));
    if (std::strcmp(text, kInfinity) == 0) return Value_InitReal(out, INFINITY);
    if (std::strcmp(text, kNegativeInfinity) == 0) return Value_InitReal(out, -INFINITY);
    // Needs at least one byte between the two 5-byte affixes, so "@i64@$i64$" stays a plain
    // string. ReadHex64 stops by itself at the suffix, whose first byte is no hex digit.
    if (length > 10 && std::strncmp(text, kInt64Prefix, affixes) == 0 &&
        std::strcmp(text + length - affixes, kInt64Suffix) == 0)
        return Value_InitInt64(out, ReadHex64(text + affixes));
    Value_InitString(out, text);
}

// Overwrites without freeing, so the storage must not hold a value that still needs releasing.
void InitUndefined(RValue* out) {
    out->v64 = 0;
    out->flags = 0;
    out->kind = VALUE_UNDEFINED;
}

// A handle travels as a real with a mark added to its kind, which is the form Value_ToJSON looks
// for. The mark has to follow the init, which sets the kind.
void InitMarked(RValue* out, int32_t handle, uint32_t mark) {
    Value_InitReal(out, handle);
    out->kind |= mark;
}

// Releases a json-c value at scope end, also while a report unwinds.
struct JSONHolder {
    json_object* json;
    explicit JSONHolder(json_object* parsed) : json(parsed) {}
    // json_object_put accepts null, so a failed parse or a JSON null needs no special case.
    ~JSONHolder() { json_object_put(json); }
    JSONHolder(const JSONHolder&) = delete;
    JSONHolder& operator=(const JSONHolder&) = delete;
};

int WriteFlags(bool pretty) { return pretty ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN; }

// Covers the space and the codes 9 to 13: tab, line feed, vertical tab, form feed and carriage
// return.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

json_object* CDS_Map::ToJSON() const {
    DsMutexLock lock;
    // Registers the map for its children; the result is not checked here, since MapToJSON has
    // already refused a map in progress.
    InProgress guard(this);
    json_object* out = json_object_new_object();
    ForEachEntry([out](DS_MapEntry* entry) {
        const RValue* key = &entry->key;
        const bool textKey = Value_Kind(key) == VALUE_STRING && key->str && key->str->text;
        if (textKey) return (void)json_object_object_add(out, key->str->text, Value_ToJSON(&entry->value));
        // Keys that are not strings are rendered as text. json-c copies the member name, so the
        // rendered text may go at the end of this call. Keys that render alike share one member,
        // and the one visited last wins.
        OwnedTextOutput name;
        Value_AppendText(&name.text, key);
        json_object_object_add(out, name.text.start ? name.text.start : "", Value_ToJSON(&entry->value));
    });
    return out;
}

json_object* Value_ToJSON(const RValue* value) {
    // The marks are tested before the kind, because a marked value is otherwise an ordinary number
    // and its handle would be written in place of the container's contents.
    if (value->kind & DS_MARK_MAP) return MapToJSON(Value_ToInt32(value));
    if (value->kind & DS_MARK_LIST) return ListToJSON(Value_ToInt32(value));
    switch (Value_Kind(value)) {
    case VALUE_INT32:
    case VALUE_REF:
        return json_object_new_int(value->v32);
    case VALUE_REAL:
        return RealToJSON(value->real);
    case VALUE_STRING:
        return json_object_new_string(value->str && value->str->text ? value->str->text : "");
    case VALUE_ARRAY:
        return ArrayToJSON(value->array);
    case VALUE_PTR: {
        // A pointer that is not null goes out as its printed address and therefore reads back as a
        // string, not as a pointer.
        if (!value->ptr) return nullptr;
        char text[32];
        std::snprintf(text, sizeof text, "%p", value->ptr);
        return json_object_new_string(text);
    }
    case VALUE_OBJECT: {
        if (!value->object) return nullptr;
        // The object is entered here and not in Struct_ToJSONObject, so calling that function
        // directly does not register its top object.
        InProgress guard(value->object);
        return guard.Entered() ? Struct_ToJSONObject(value->object) : nullptr;
    }
    case VALUE_INT64:
        return Int64ToJSON(value->v64);
    case VALUE_BOOL:
        return json_object_new_boolean(value->real != 0.0);
    default:
        return nullptr;
    }
}

json_object* Struct_ToJSONObject(TVObjectBase* object) {
    json_object* out = json_object_new_object();
    for (TVObjectBase* level = object; level; level = level->prototype) {
        if (!level->members) continue;
        level->members->ForEach([out](TVObjectBase::MemberMap::Element& element) {
            const RValue* member = element.value;
            // Unset members are dropped, but undefined ones go on to Value_ToJSON and appear as
            // null.
            if (Value_Kind(member) == VALUE_UNSET) return;
            const bool method = Value_Kind(member) == VALUE_OBJECT && member->object &&
                                member->object->objectKind == OBJECT_KIND_METHOD;
            if (method) return;
            json_object_object_add(out, Variable_GetName(-1, element.key), Value_ToJSON(member));
        });
    }
    return out;
}

void JSON_ToValue(RValue* out, json_object* json) {
    // json-c represents JSON null by a null pointer, so the type may only be asked for after this
    // test.
    switch (json ? json_object_get_type(json) : json_type_null) {
    case json_type_object: {
        Value_InitObject(out, TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false));
        Struct_InitPlainObject(out);
        out->object->className = "___struct___";
        for (lh_entry* entry = json_object_get_object(json)->head; entry; entry = entry->next) {
            RValue member;
            JSON_ToValue(&member, static_cast<json_object*>(lh_entry_v(entry)));
            out->object->AddValue(static_cast<const char*>(lh_entry_k(entry)), &member, 0);
            Value_Free(&member);
        }
        return;
    }
    case json_type_array: {
        Value_InitArray(out, Array_Create());
        // From the end down, so that the first store gives the array its full length.
        for (size_t i = json_object_array_length(json); i-- > 0;) {
            // The loop test has already lowered i: for a length of 3 the body sees 2, 1 and 0, and
            // an empty array never gets here.
            RValue element;
            JSON_ToValue(&element, json_object_array_get_idx(json, i));
            Array_SetElement(out, &element, nullptr, static_cast<int32_t>(i));
            Value_Free(&element);
        }
        return;
    }
    case json_type_int: {
        const int64_t number = json_object_get_int64(json);
        // Integers from -2147483647 to 2147483647 become reals, so 5 reads back as 5.0, while
        // 3000000000 and also -2147483648 become int64.
        if (number > 2147483647 || number < -2147483647)
            Value_InitInt64(out, number);
        else
            Value_InitReal(out, static_cast<double>(number));
        return;
    }
    default:
        JSON_ScalarToValue(json, out);
        return;
    }
}

void JSON_ScalarToValue(json_object* json, RValue* out) {
    switch (json ? json_object_get_type(json) : json_type_null) {
    case json_type_null:
        return Value_InitPointer(out, nullptr);
    case json_type_boolean:
        return Value_InitReal(out, json_object_get_boolean(json) ? 1.0 : 0.0);
    case json_type_double:
        return Value_InitReal(out, json_object_get_double(json));
    case json_type_int:
        // Beyond 2^53 this is the nearest double, so 9007199254740993 arrives as 9007199254740992.
        return Value_InitReal(out, static_cast<double>(json_object_get_int64(json)));
    case json_type_string:
        return StringToValue(out, json_object_get_string(json));
    // Leaves out unwritten, so callers must sort out objects and arrays first, as the three in
    // this file do.
    default:
        return;
    }
}

int32_t JSON_ToDsMap(json_object* object) {
    DsMutexLock lock;
    auto* map = new CDS_Map();
    // The map is filled before it is added to the table, so nested maps and lists receive their
    // handles before the one that holds them.
    JSON_FillDsMap(object, map);
    return DS_MapTable.Add(map);
}

// The json-c value must be an object, since its table is used without a check. Entries already in
// the map are not cleared first.
void JSON_FillDsMap(json_object* object, CDS_Map* map) {
    DsMutexLock lock;
    for (lh_entry* entry = json_object_get_object(object)->head; entry; entry = entry->next) {
        const char* name = static_cast<const char*>(lh_entry_k(entry));
        auto* member = static_cast<json_object*>(lh_entry_v(entry));
        RValue key, value;
        Value_InitString(&key, name);
        switch (member ? json_object_get_type(member) : json_type_null) {
        case json_type_object:
            InitMarked(&value, JSON_ToDsMap(member), DS_MARK_MAP);
            break;
        case json_type_array:
            // Passes the parent and the name, and JSON_FillDsList looks the member up again.
            InitMarked(&value, JSON_ToDsList(object, name), DS_MARK_LIST);
            break;
        default:
            JSON_ScalarToValue(member, &value);
            break;
        }
        map->Add(&key, &value);
        Value_Free(&key);
        Value_Free(&value);
    }
}

int32_t JSON_ToDsList(json_object* json, const char* memberName) {
    DsMutexLock lock;
    auto* list = new CDS_List();
    JSON_FillDsList(json, memberName, list);
    return DS_ListTable.Add(list);
}

void JSON_FillDsList(json_object* json, const char* memberName, CDS_List* list) {
    DsMutexLock lock;
    // A missing member sets json to null, which is not of array type, so the next line returns and
    // the list stays as it was.
    if (memberName) json_object_object_get_ex(json, memberName, &json);
    if (!json_object_is_type(json, json_type_array)) return;
    const size_t length = json_object_array_length(json);
    for (size_t i = 0; i < length; ++i) {
        json_object* element = json_object_array_get_idx(json, i);
        RValue value;
        switch (element ? json_object_get_type(element) : json_type_null) {
        case json_type_null:
            // Null elements of a list become undefined, unlike null members of a map, which become
            // null pointer values.
            InitUndefined(&value);
            break;
        case json_type_array:
            InitMarked(&value, JSON_ToDsList(element, nullptr), DS_MARK_LIST);
            break;
        case json_type_object:
            InitMarked(&value, JSON_ToDsMap(element), DS_MARK_MAP);
            break;
        default:
            JSON_ScalarToValue(element, &value);
            break;
        }
        list->Add(&value);
        Value_Free(&value);
    }
}

bool JSON_ParseToValue(RValue* out, const char* text) {
    JSONHolder parsed(json_tokener_parse(text));
    if (!parsed.json) {
        // Gives out a defined state on failure too, so the caller can treat it as a value either
        // way.
        InitUndefined(out);
        return false;
    }
    JSON_ToValue(out, parsed.json);
    return true;
}

int32_t JSON_TextToDsMap(const char* text, int32_t mapIndex) {
    JSONHolder parsed(json_tokener_parse(text));
    // A failed parse leaves a null pointer, which this test also rejects.
    if (!json_object_is_type(parsed.json, json_type_object)) return -1;
    if (mapIndex < 0) return JSON_ToDsMap(parsed.json);
    DsMutexLock lock;
    // Adds to what the map already holds. An index without a map changes nothing and gives the
    // same answer.
    if (CDS_Map* map = DS_MapTable.Get(mapIndex)) JSON_FillDsMap(parsed.json, map);
    return -1;
}

void JSON_DsMapToText(int32_t mapIndex, char** text) {
    DsMutexLock lock;
    CDS_Map* map = DS_MapTable.Get(mapIndex);
    if (!map) return;
    JSONHolder json(map->ToJSON());
    // The text belongs to the json-c value and goes with it at the end of the scope, hence the
    // copy.
    const char* written = json_object_to_json_string(json.json);
    const size_t size = std::strlen(written) + 1;
    char* copy = static_cast<char*>(MemoryManager_Alloc(size, __FILE__, __LINE__, false));
    std::memcpy(copy, written, size);
    MemoryManager_Free(*text);
    *text = copy;
}

int32_t JSON_DecodeToDsMap(const char* text) {
    // Skips a UTF-8 byte order mark; the comparison stops at the terminator, so shorter texts are
    // fine.
    if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) text += 3;
    // The blanks are skipped only to find the outermost characters, and the text itself is passed
    // on untrimmed. A blank or empty text leaves both characters zero and is wrapped as a string.
    // A bare 42 becomes { "default" : "42" }, a string and not a number.
    const char* first = text;
    while (*first && IsBlank(*first)) ++first;
    const char* last = text + std::strlen(text);
    while (last > first && IsBlank(last[-1])) --last;
    const char opening = first < last ? *first : '\0';
    const char closing = first < last ? last[-1] : '\0';
    std::string source;
    if (opening == '{' && closing == '}')
        source = text;
    else if (opening == '[' && closing == ']')
        source = std::string("{ \"default\" : ") + text + " }";
    else
        source = std::string("{ \"default\" : \"") + text + "\" }";
    JSONHolder parsed(json_tokener_parse(source.c_str()));
    // Text that merely looked like an object gets a second chance as a string: {abc} does not
    // parse, so it becomes { "default" : "{abc}" }. The holder is null here, so assigning to it
    // loses nothing.
    if (!parsed.json) {
        source = "{ \"default\" : \"" + source + "\" }";
        parsed.json = json_tokener_parse(source.c_str());
    }
    if (!json_object_is_type(parsed.json, json_type_object)) return -1;
    return JSON_ToDsMap(parsed.json);
}

std::string JSON_StringifyValue(const RValue* value, bool pretty) {
    JSONHolder json(Value_ToJSON(value));
    // The returned string is built before the holder releases the json-c value that owns the
    // characters.
    return json_object_to_json_string_ext(json.json, WriteFlags(pretty));
}

bool JSON_EncodeDsMap(int32_t mapIndex, bool pretty, std::string* text) {
    DsMutexLock lock;
    CDS_Map* map = DS_MapTable.Get(mapIndex);
    if (!map) return false;
    JSONHolder json(map->ToJSON());
    *text = json_object_to_json_string_ext(json.json, WriteFlags(pretty));
    return true;
}
