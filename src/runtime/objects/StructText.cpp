/*
 * Writes a struct as text: Struct_ToString walks the member map and passes each set member to
 * AppendMember, which adds name and value to the same output.
 */
#include "runtime/objects/StructText.h"

#include "runtime/values/Array.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/values/Value.h"
#include "runtime/values/ValueText.h"
#include "runtime/code/VariableNames.h"

namespace {

void AppendMember(TextOutput* output, TVObjectBase* self, int id, RValue* member) {
    Text_AppendChecked(output, Variable_GetName(-1, id));
    Text_AppendChecked(output, " : ");
    if (Value_Kind(member) == VALUE_UNDEFINED) return Text_AppendChecked(output, "undefined");
    // Without this test a struct that holds itself would recurse without end.
    if (Value_Kind(member) == VALUE_OBJECT && member->object && Value_TextVisited_Contains(member->object))
        return Text_AppendChecked(output, "\"Warning: recursive struct found\"");
    RValue value;
    Value_InitUnset(&value);
    // With no index given, a property member runs its getter on self, and other values are
    // assigned to the temporary.
    Array_GetElement(&value, member, self, ARRAY_NO_INDEX, false, false);
    Value_AppendContainedText(output, &value);
    Value_Free(&value);
}

}  // namespace

void Struct_ToString(RValue& result, TVObjectBase* self, TVObjectBase*, int, RValue*) {
    OwnedTextOutput output;
    Text_AppendChecked(&output.text, "{ ");
    // A null self or a missing member map gives "{  }", with two spaces.
    if (self && self->members) {
        bool first = true;
        self->members->ForEach([&](TVObjectBase::MemberMap::Element& element) {
            if (Value_Kind(element.value) == VALUE_UNSET) return;
            if (!first) Text_AppendChecked(&output.text, ", ");
            // Cleared only after the unset test, so members unset, 1, 2 give no leading comma.
            first = false;
            AppendMember(&output.text, self, element.key, element.value);
        });
    }
    Text_AppendChecked(&output.text, " }");
    Value_SetString(&result, output.text.start);
}

TVObjectBase* Struct_NewToStringMethod() { return Method_CreateNative(Struct_ToString, 0, false); }
