/*
 * Checks the text a struct gives of itself. One helper calls Struct_ToString directly. The other
 * writes a whole value as text, for structs whose prototype carries that same function as
 * toString. The last test checks that the object services hand out a method wrapping it.
 */
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ObjectServices.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/StructText.h"
#include "runtime/values/ValueText.h"
#include "runtime/code/VariableNames.h"

#include "runtime/ObjectTestSupport.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StructText : public ObjectTest {
protected:
    std::string ToString(TVObjectBase* self) {
        RValue result;
        Value_InitUnset(&result);
        Struct_ToString(result, self, nullptr, 0, nullptr);
        // Copied into a std::string before the free, because the result holds a counted string
        // whose characters may go away with it.
        std::string text = result.str->text;
        Value_Free(&result);
        return text;
    }

    std::string Text(const RValue& value) {
        OwnedTextOutput output;
        Value_AppendText(&output.text, &value);
        // The start pointer can be null when nothing was written, and a std::string must not be
        // built from null.
        return output.text.start ? output.text.start : "";
    }

    // A prototype whose toString is the struct text, as the shared Object prototype has it.
    TVObjectBase* ObjectPrototype() {
        TVObjectBase* prototype = NewStruct();
        prototype->AddObject("toString", Keep(Method_CreateNative(Struct_ToString, 0, false)), 6);
        return prototype;
    }
};

// A real with a fraction prints two decimals, so 2.5 gives 2.50, while the whole number 1 inside
// the array prints as 1. An unset member is left out, which leaves the same two blanks between the
// braces as a struct with no members.
TEST_F(StructText, OneMemberOfEachKind) {
    auto* array = Make<RefDynamicArrayOfRValue>();
    FillArray(array, {RealValue(1), StringValue("y")});
    const struct {
        RValue value;
        const char* text;
    } cases[] = {
        {RealValue(2.5), "{ member : 2.50 }"},
        {StringValue("x"), "{ member : \"x\" }"},
        {RawValue(VALUE_UNDEFINED, 0), "{ member : undefined }"},
        {ArrayValue(array), "{ member : [ 1,\"y\" ] }"},
        {RawValue(VALUE_UNSET, 0), "{  }"},
    };
    for (const auto& c : cases) {
        TVObjectBase* object = NewStruct();
        object->AddValue("member", &c.value, 7);
        EXPECT_EQ(ToString(object), c.text);
    }
    RValue text = cases[1].value;  // the struct took its own reference
    ReleaseBuilt(&text);
    EXPECT_EQ(ToString(NewStruct()), "{  }");
}

TEST_F(StructText, MembersAreSeparatedByCommas) {
    TVObjectBase* object = NewStruct();
    object->AddReal("a", 1, 7);
    object->AddReal("b", 2, 7);
    const std::string text = ToString(object);
    // Either order passes, so the test does not depend on how the struct enumerates its members.
    EXPECT_TRUE(text == "{ a : 1, b : 2 }" || text == "{ b : 2, a : 1 }") << text;
}

TEST_F(StructText, AStructHoldingItselfWarnsForTheInnerReference) {
    TVObjectBase* object = NewStruct();
    object->prototype = ObjectPrototype();
    // The struct is still being written when its own member is reached, so the inner reference
    // becomes a quoted warning instead of endless nesting.
    object->AddObject("self", object, 7);
    EXPECT_EQ(Text(ObjectValue(object)), "{ self : \"Warning: recursive struct found\" }");
    // Nested structs that are no recursion write their own text.
    TVObjectBase* outer = NewStruct();
    outer->prototype = object->prototype;
    TVObjectBase* inner = NewStruct();
    inner->prototype = object->prototype;
    inner->AddString("name", "in", 7);
    outer->AddObject("first", inner, 7);
    EXPECT_EQ(Text(ObjectValue(outer)), "{ first : { name : \"in\" } }");
}

TEST_F(StructText, TheSharedObjectPrototypeGetsItAsToString) {
    // Asserted rather than expected, because the next line calls through this pointer.
    ASSERT_EQ(g_ObjectServices.createObjectToString, Struct_NewToStringMethod);
    auto* method = static_cast<CScriptRef*>(Keep(g_ObjectServices.createObjectToString()));
    EXPECT_EQ(method->objectKind, OBJECT_KIND_METHOD);
    EXPECT_EQ(method->nativeFunction, Struct_ToString);
    EXPECT_STREQ(method->className, "Function");
    EXPECT_TRUE(method->IsExtensible());
    const RValue* length = method->FindMember(Variable_Find("length"));
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->real, 0.0);
}

}  // namespace
