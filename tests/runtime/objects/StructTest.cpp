/*
 * Checks plain script structs: how they are set up, what text they give, and how native properties
 * take part in both reading and text. The fixture's ToString follows the path of a script call: it
 * looks up toString through the prototype chain, checks that it is callable and runs it with
 * Method_Call. Expected texts are whole strings, so where a struct has several members they are
 * put together in the order of its map.
 */
#include "runtime/objects/JSConversions.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/objects/Method.h"
#include "runtime/objects/PropertyObject.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/objects/Struct.h"
#include "runtime/objects/StructText.h"
#include "runtime/values/ValueText.h"
#include "runtime/code/VariableNames.h"

#include "runtime/ObjectTestSupport.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Structs : public ObjectTest {
protected:
    // The shared Object prototype that earlier tests of the same process made may have been
    // collected or reset since: each test here has it made afresh.
    void SetUp() override { g_SharedPrototypes.object = nullptr; }

    // Struct_Create puts the new struct into the value it is given, so the object is taken from
    // there and passed to Keep.
    TVObjectBase* NewPlain() {
        RValue value = RawValue(VALUE_UNDEFINED, 0);
        Struct_Create(&value);
        return Keep(value.object);
    }

    // The struct's text as its toString method gives it.
    static std::string ToString(TVObjectBase* object) {
        RValue method;
        JS_GetProperty(object, &method, "toString");
        if (!JS_IsCallable(&method)) return "<no toString>";
        RValue result = RawValue(VALUE_UNDEFINED, 0);
        EXPECT_EQ(Method_Call(object, object, &result, static_cast<CScriptRef*>(method.object), 0, nullptr), 0);
        // The text is copied into a std::string before Value_Free releases the result that owns
        // it.
        std::string text = Value_Kind(&result) == VALUE_STRING ? result.str->text : "<not a string>";
        Value_Free(&result);
        return text;
    }

    // The names of the struct's own members in map order.
    static std::vector<std::string> MapOrder(TVObjectBase* object) {
        std::vector<std::string> names;
        // The map's order need not be the order of insertion, so tests take it from this walk
        // instead of assuming it.
        object->members->ForEach(
            [&names](TVObjectBase::MemberMap::Element& element) { names.emplace_back(Variable_GetName(-1, element.key)); });
        return names;
    }
};

TEST_F(Structs, CreatedStructsArePlainScriptObjects) {
    TVObjectBase* object = NewPlain();
    EXPECT_STREQ(object->className, "Object");
    EXPECT_TRUE(object->IsExtensible());
    EXPECT_EQ(object->getOwnProperty, JS_GetOwnProperty);
    EXPECT_EQ(object->deleteProperty, JS_Delete);
    EXPECT_EQ(object->defineOwnProperty, JS_DefineOwnProperty);
    // SetUp cleared the shared prototype, so Struct_Create must have made it again and linked the
    // struct to it.
    ASSERT_EQ(object->prototype, g_SharedPrototypes.object);

    RValue toString;
    JS_GetProperty(object, &toString, "toString");
    ASSERT_TRUE(Value_Kind(&toString) == VALUE_OBJECT && TVObjectBase::IsMethod(toString.object));
    const auto* method = static_cast<const CScriptRef*>(toString.object);
    EXPECT_EQ(toString.flags, PROPERTY_METHOD_FLAGS);
    EXPECT_STREQ(method->className, "Function");
    EXPECT_EQ(method->nativeFunction, Struct_ToString);
    EXPECT_EQ(method->hasInstance, Method_HasInstance);

    // The base has no prototype and holds toString as its own member, so its text lists it. A
    // struct made by NewPlain only inherits toString, and its text leaves it out.
    TVObjectBase* base = Keep(Struct_CreateBase());
    EXPECT_EQ(base->prototype, nullptr);
    EXPECT_STREQ(base->className, "Object");
    const RValue* own = base->FindMember(Variable_Find("toString"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->flags, PROPERTY_METHOD_FLAGS);
    EXPECT_EQ(ToString(base), "{ toString : function }");
}

TEST_F(Structs, TextListsTheOwnMembersInMapOrder) {
    TVObjectBase* object = NewPlain();
    // The opening "{ " and the closing " }" are written even with nothing between them, hence the
    // two spaces.
    EXPECT_EQ(ToString(object), "{  }");
    RValue text = StringValue("hi");
    const char* names[] = {"struct_a", "struct_b", "struct_c", "struct_d", "struct_e", "struct_f"};
    object->AddReal(names[0], 1.5, 7);
    object->AddValue(names[1], &text, 7);
    object->AddReal(names[2], 2, 7);
    const RValue undefined = RawValue(VALUE_UNDEFINED, 0);
    object->AddValue(names[3], &undefined, 7);
    object->AddObject(names[4], NewPlain(), 7);
    object->AddReal(names[5], 0, 7);
    RValue deleted = RawValue(VALUE_UNDEFINED, 0);
    JS_Delete(object, &deleted, names[5], false);  // leaves an unset member behind, not shown
    Value_Free(&text);

    // Fractions show two decimals, so 1.5 becomes "1.50", while the whole number 2 stays "2".
    // Strings are quoted and a nested struct uses its own text. struct_f has no entry because it
    // was deleted.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"struct_a", "1.50"}, {"struct_b", "\"hi\""}, {"struct_c", "2"}, {"struct_d", "undefined"}, {"struct_e", "{  }"}};
    std::string expected = "{ ";
    bool first = true;
    for (const std::string& name : MapOrder(object)) {
        for (const auto& [member, shown] : texts) {
            if (member != name) continue;
            if (!first) expected += ", ";
            first = false;
            expected += member + " : " + shown;
        }
    }
    expected += " }";
    EXPECT_EQ(ToString(object), expected);
}

TEST_F(Structs, StructsHoldingEachOtherShowTheRecursionWarningOnce) {
    TVObjectBase* left = NewPlain();
    TVObjectBase* right = NewPlain();
    left->AddObject("peer", right, 7);
    right->AddObject("peer", left, 7);
    TextOutput output = {};
    // The walk opens left, then right, and meets left again while it is still being written. The
    // warning takes its place there, which is what ends the recursion.
    const RValue value = ObjectValue(left);
    Value_AppendText(&output, &value);
    EXPECT_STREQ(output.start, "{ peer : { peer : \"Warning: recursive struct found\" } }");
    // The output starts out empty and Value_AppendText allocates its buffer, so the test has to
    // free it.
    VM_Free(output.start);
}

void ReadSeven(TVObjectBase*, RValue* value, int32_t) { Value_InitReal(value, 7); }

TEST_F(Structs, NativePropertiesShowTheirGetterValue) {
    TVObjectBase* object = NewPlain();
    // The member holds a property object, yet both the text and GetMemberRef give the getter's 7.
    object->AddObject("width", Keep(Property_Create(nullptr, ReadSeven, nullptr)), 0);
    EXPECT_EQ(ToString(object), "{ width : 7 }");
    EXPECT_EQ(object->GetMemberRef(Variable_Find("width"))->real, 7.0);

    // Capturing starts before the two failing reads so that their reports end up in Lines().
    ReportCapture capture;
    TVObjectBase* noGetter = Keep(Property_Create(nullptr, nullptr, nullptr));
    RValue cell = ObjectValue(noGetter);
    EXPECT_EQ(Value_Kind(Property_Read(object, &cell)), VALUE_UNDEFINED);
    // The same property without a getter now reports the missing self instead, so self is checked
    // before the getter. Either way the reader gets an undefined value.
    EXPECT_EQ(Value_Kind(Property_Read(nullptr, &cell)), VALUE_UNDEFINED);
    const std::vector<std::string> expected = {"ERROR!!! :: Unable to get property\n",
                                               "ERROR!!! :: Dynamically bound property called with NULL self\n"};
    EXPECT_EQ(capture.Lines(), expected);
}

}  // namespace
