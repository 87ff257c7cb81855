/*
 * Turns a runtime value into text at the end of a growing buffer. Value_AppendText switches on the
 * value's kind; arrays and structs lead back into it, arrays element by element and structs
 * through a toString call that may ask for text again. One file-wide state is shared by these
 * nested calls: the set of containers now being written, which gives the recursion warnings, and
 * two depths, which decide when the set is emptied and when strings are quoted. The state has no
 * lock, so calls must not overlap on several threads.
 */
#include "runtime/values/ValueText.h"

#include "runtime/values/Array.h"
#include "runtime/memory/CodeMemory.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/values/Conversions.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/JSConversions.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/code/Script.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"
#include "runtime/code/ValueCall.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/code/VariableNames.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The recursion guard of Value_AppendText.
struct TextVisited {
    const void** items;
    int count;
    int capacity;
    int callDepth;       // nested Value_AppendText calls; the outermost empties the set
    int containerDepth;  // elements and members being written; strings among them are quoted
};

TextVisited s_visited;

// The used length is taken before the block may move, because position points into the old block.
// The text must not lie in the output's own block, which the reallocation may free before the
// copy. From an empty output, 3 characters make the capacity 4; one more character then needs 5
// bytes and doubles it to 8.
void Append(TextOutput* output, const char* text, size_t length) {
    const size_t used = output->start ? static_cast<size_t>(output->position - output->start) : 0;
    const size_t needed = used + length;
    if (needed + 1 > output->capacity) {
        output->capacity = std::max(output->capacity * 2, needed + 1);
        output->start = static_cast<char*>(Code_Realloc(output->start, output->capacity));
        output->position = output->start + used;
    }
    std::memcpy(output->position, text, length);
    output->position += length;
    *output->position = '\0';
}

void AppendRange(TextOutput* output, const char* first, const char* last) {
    Append(output, first, static_cast<size_t>(last - first));
}

// Whole reals as integers, the rest with two decimals; the C locale's forms whatever the user's.
void AppendReal(TextOutput* output, double real) {
    if (std::isnan(real)) return Text_AppendChecked(output, "NaN");
    if (std::isinf(real)) return Text_AppendChecked(output, real < 0.0 ? "-inf" : "inf");
    // Wide enough for "%.2f" of the largest double.
    char text[330];
    // 2.5 truncates to 2, differs from it and prints as 2.50; 3.0 prints as 3. Negative zero
    // compares equal to the whole 0 and so loses its sign.
    const int64_t whole = Double_TruncToInt64(real);
    const std::to_chars_result written = static_cast<double>(whole) == real
                                             ? std::to_chars(text, text + sizeof text, whole)
                                             : std::to_chars(text, text + sizeof text, real, std::chars_format::fixed, 2);
    AppendRange(output, text, written.ptr);
}

template <typename Integer>
void AppendInteger(TextOutput* output, Integer number) {
    // The longest int64, the minimum, takes 20 characters. to_chars writes no terminator, so the
    // text is passed on as a range.
    char text[24];
    AppendRange(output, text, std::to_chars(text, text + sizeof text, number).ptr);
}

// Quotes inside the text are copied as they are, without escaping.
void AppendQuoted(TextOutput* output, const char* text) {
    Text_AppendChecked(output, "\"");
    Text_AppendChecked(output, text);
    Text_AppendChecked(output, "\"");
}

void AppendArray(TextOutput* output, const RValue* value) {
    const RefDynamicArrayOfRValue* array = value->array;
    if (!array || Value_TextVisited_Contains(array)) return AppendQuoted(output, "Warning: recursive array found");
    // Containers nested in this one may shift its entry, but they are taken out again before the
    // loop ends, so the position fits at the removal.
    const int position = Value_TextVisited_Add(array);
    Text_AppendChecked(output, "[ ");
    if (array->items) {
        for (int32_t i = 0; i < array->length; ++i) {
            if (i > 0) Text_AppendChecked(output, ",");
            Value_AppendContainedText(output, &array->items[i]);
        }
    }
    Text_AppendChecked(output, " ]");
    Value_TextVisited_Remove(position, array);
}

// Counts one level of a depth counter for a scope, also when a report unwinds through it.
class DepthScope {
public:
    explicit DepthScope(int& depth) : depth_(++depth) {}
    ~DepthScope() { --depth_; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int& depth_;
};

// A struct's text is what its toString method (its own or its prototype's) answers.
void AppendObject(TextOutput* output, TVObjectBase* object) {
    if (!object) return Text_AppendChecked(output, "null");
    if (object->objectKind == OBJECT_KIND_METHOD) return Method_ToString(output, object);
    if (Value_TextVisited_Contains(object)) return AppendQuoted(output, "Warning: recursive struct found");
    // The struct enters the set before its toString runs, so a toString that asks for the text of
    // its own struct gets the warning instead of recursing without end.
    const int position = Value_TextVisited_Add(object);
    RValue toString;
    Value_InitUnset(&toString);
    Variable_GetValue(object, Variable_FindOrAdd("toString"), ARRAY_NO_INDEX, &toString, false, false);
    // Without a callable toString, or with an answer that is not a string, the struct adds nothing
    // to the text.
    if (JS_IsCallable(&toString)) {
        RValue text;
        Value_InitUnset(&text);
        Value_CallMethodOnSelf(object, &text, &toString, 0, nullptr);
        if (Value_Kind(&text) == VALUE_STRING && text.str && text.str->text) Text_AppendChecked(output, text.str->text);
        Value_Free(&text);
    }
    Value_Free(&toString);
    Value_TextVisited_Remove(position, object);
}

// The first slot whose address is not below the container's: where it is, or where it has to go to
// keep the order.
int LowerBound(const void* container) {
    return static_cast<int>(std::lower_bound(s_visited.items, s_visited.items + s_visited.count, container) -
                            s_visited.items);
}

}  // namespace

void Text_AppendChecked(TextOutput* output, const char* text) { Append(output, text, std::strlen(text)); }

void Value_AppendText(TextOutput* output, const RValue* value) {
    const DepthScope call(s_visited.callDepth);
    // An exception can skip a removal and leave entries behind. Once it has left the outermost
    // call the depth is 0 again, so the next call starts from an empty set.
    if (s_visited.callDepth == 1) s_visited.count = 0;
    switch (Value_Kind(value)) {
    case VALUE_REAL: AppendReal(output, value->real); break;
    case VALUE_STRING:
        // A string without a text adds nothing, not even quotes.
        if (value->str && value->str->text) {
            if (s_visited.containerDepth > 0)
                AppendQuoted(output, value->str->text);
            else
                Text_AppendChecked(output, value->str->text);
        }
        break;
    case VALUE_ARRAY: AppendArray(output, value); break;
    case VALUE_OBJECT: AppendObject(output, value->object); break;
    case VALUE_PTR:
        if (value->ptr) {
            char text[32];
            std::snprintf(text, sizeof text, "%p", value->ptr);
            Text_AppendChecked(output, text);
        } else {
            Text_AppendChecked(output, "null");
        }
        break;
    case VALUE_UNDEFINED: Text_AppendChecked(output, "undefined"); break;
    case VALUE_INT32: AppendInteger(output, value->v32); break;
    case VALUE_INT64: AppendInteger(output, value->v64); break;
    // NaN is not 0.0, so it reads as true.
    case VALUE_BOOL: Text_AppendChecked(output, value->real != 0.0 ? "1" : "0"); break;
    case VALUE_REF:
        Text_AppendChecked(output, "ref ");
        AppendInteger(output, value->v32);
        break;
    case VALUE_UNSET: Error_Report("STRING argument is unset"); break;
    default: break;
    }
}

// The depth stays raised for the whole call, so an array of 1 and the string a reads [ 1,"a" ],
// while the string alone reads a.
void Value_AppendContainedText(TextOutput* output, const RValue* value) {
    const DepthScope container(s_visited.containerDepth);
    Value_AppendText(output, value);
}

void Method_ToString(TextOutput* output, const TVObjectBase* method) {
    Text_AppendChecked(output, "function");
    // The cast needs an object of the method kind; AppendObject checks that before it calls.
    const auto* ref = static_cast<const CScriptRef*>(method);
    const CScript* script = ref->script;
    if (!script && ref->compiledFunction) script = Script_FindByFunction(ref->compiledFunction);
    if (script && script->name && script->name[0]) {
        Text_AppendChecked(output, " ");
        Text_AppendChecked(output, script->name);
    }
}

int Value_TextVisited_Add(const void* container) {
    if (s_visited.count == s_visited.capacity) {
        // The capacity goes from 0 to 10 and then grows by half: 15, 22, 33.
        s_visited.capacity = s_visited.capacity < 10 ? 10 : s_visited.capacity + s_visited.capacity / 2;
        s_visited.items = static_cast<const void**>(
            Code_Realloc(s_visited.items, sizeof(const void*) * static_cast<size_t>(s_visited.capacity)));
    }
    // Duplicates are not looked for here; the callers above ask Value_TextVisited_Contains first.
    const int position = LowerBound(container);
    std::copy_backward(s_visited.items + position, s_visited.items + s_visited.count,
                       s_visited.items + s_visited.count + 1);
    s_visited.items[position] = container;
    ++s_visited.count;
    return position;
}

bool Value_TextVisited_Contains(const void* container) {
    const int position = LowerBound(container);
    return position < s_visited.count && s_visited.items[position] == container;
}

void Value_TextVisited_Remove(int position, const void* container) {
    // The position is the one Add gave and fits only when later additions are already gone; on a
    // mismatch the set stays as it is.
    if (position < 0 || position >= s_visited.count || s_visited.items[position] != container) {
        g_DebugConsole->Output("This should not happen\n");
        return;
    }
    std::copy(s_visited.items + position + 1, s_visited.items + s_visited.count, s_visited.items + position);
    --s_visited.count;
}
