/*
 * Calls the four JSON builtins by name through the function table and checks the values, texts,
 * map handles and error reports they give. The fixture adds JSON_Builtins to the table before a
 * test and empties it afterwards, and small helpers wrap the calls. json_parse and json_stringify
 * work on struct and array values, while json_decode and json_encode work on handles into
 * DS_MapTable and DS_ListTable, so those tests follow nested data from one handle to the next. The
 * last test skips the table and calls the C++ functions for map text and parsing directly.
 */
#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "data/encodings/JSONConversion.h"
#include "functions/JSONBuiltins.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/ReportCapture.h"
#include "runtime/code/VMCall.h"

#include "DSBuiltinCalls.h"

#include "BuiltinCalls.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

using namespace ds_test;

namespace {

class JSONBuiltins : public DSBuiltinCalls {
protected:
    // The base set-up runs before the builtins are added, and TearDown mirrors that order: the
    // function table is emptied first, then the base is torn down.
    void SetUp() override {
        DSBuiltinCalls::SetUp();
        for (const BuiltinFunctionRecord& record : JSON_Builtins)
            Code_Function_Add(record.name, record.function, record.argumentCount);
    }
    void TearDown() override {
        Code_Function_FreeAll();
        DSBuiltinCalls::TearDown();
    }
    std::string Stringify(const RValue& value) { return TextOf(Call("json_stringify", {value})); }
    RValue Parse(const char* text) { return Call("json_parse", {S(text)}); }
    // The map handle comes back as a real and is cut to an integer here. EXPECT does not stop the
    // test on a wrong kind, so callers check the handle themselves; -1 means that nothing was
    // decoded.
    int32_t Decode(const RValue& argument) {
        const RValue answer = Call("json_decode", {argument});
        EXPECT_EQ(answer.kind, VALUE_REAL);
        return int32_t(answer.real);
    }

    // The struct's member of that name, null when it has none.
    static RValue True() {
        RValue value;
        Value_InitBool(&value, 1);
        return value;
    }
    // Answers null for a value that is no object or lacks the name. The kind is tested first
    // because the object pointer means nothing for other kinds, and the name is tested before the
    // lookup so that a missing member shows up as null.
    static RValue* Member(const RValue& object, const char* name) {
        if (Value_Kind(&object) != VALUE_OBJECT || !object.object->HasMemberByName(name)) return nullptr;
        return object.object->FindMemberByName(name);
    }
    // Looks the key up with a temporary string that is freed before returning. The answer points
    // into the map's own entry, so it must not be used once that entry is deleted.
    static RValue* MapValue(int32_t handle, const char* key) {
        CDS_Map* map = DS_MapTable.Get(handle);
        if (!map) return nullptr;
        RValue name = Str(key);
        DS_MapEntry* entry = map->Find(&name);
        Value_Free(&name);
        return entry ? &entry->value : nullptr;
    }
};

TEST_F(JSONBuiltins, RegistersTheFourBuiltinsInOrderWithTheirCounts) {
    // A count of -1 stands for a variable number of arguments: json_encode is called below with
    // one and with two, json_stringify with none and with one.
    const Registration expected[] = {
        {"json_encode", -1}, {"json_decode", 1}, {"json_stringify", -1}, {"json_parse", 1}};
    EXPECT_EQ(JSON_Builtins.size(), 4u);
    ExpectRegisteredOnceInOrder(expected);
}

TEST_F(JSONBuiltins, StringifyWritesEveryKindWithTheSpecialEncodings) {
    // An int64 is written in three ways. -2147483647 stays a bare integer, the two int32 limits
    // get a decimal point like a double, and values past 2^53 become tagged hex text, because a
    // double cannot hold 2^53 + 1 exactly. For the negative case, -(2^53) - 1 is ffdfffffffffffff
    // in two's complement. NaN and the infinities have no JSON number form, so they travel as
    // tagged strings.
    const struct {
        const char* name;
        RValue value;
        const char* text;
    } cases[] = {
        {"double with 17 digits", Real(0.1), "0.10000000000000001"},
        {"whole double keeps its point", Real(3), "3.0"},
        {"int32 as integer", Raw(VALUE_INT32, 3), "3"},
        {"instance reference as its id", Raw(VALUE_REF, 0x7FF8000000000000 | 100001), "100001"},
        {"nan", Real(std::nan("")), "\"@@nan$$\""},
        {"infinity", Real(INFINITY), "\"@@infinity$$\""},
        {"negative infinity", Real(-INFINITY), "\"@@-infinity$$\""},
        {"small int64 as integer", Raw(VALUE_INT64, -2147483647), "-2147483647"},
        {"int64 int32 maximum is a double", Raw(VALUE_INT64, 2147483647), "2147483647.0"},
        {"int64 int32 minimum is a double", Raw(VALUE_INT64, -2147483648LL), "-2147483648.0"},
        {"int64 past doubles as hex", Raw(VALUE_INT64, (1LL << 53) + 1), "\"@i64@20000000000001$i64$\""},
        {"negative int64 as two's complement", Raw(VALUE_INT64, -(1LL << 53) - 1), "\"@i64@ffdfffffffffffff$i64$\""},
        {"int64 maximum as hex", Raw(VALUE_INT64, INT64_MAX), "\"@i64@7fffffffffffffff$i64$\""},
        {"bool", Raw(VALUE_BOOL, 0), "false"},
        {"undefined", Undefined(), "null"},
        {"null pointer", Raw(VALUE_PTR, 0), "null"},
        {"vec3", Raw(VALUE_VEC3, 0), "null"},
        {"empty string", Raw(VALUE_STRING, 0), "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Stringify(c.value), c.text) << c.name;

    // Changing the kind after the value is set gives a bool that holds NaN. It has to print as
    // true, which a test such as value > 0.5 would miss, since ordered comparisons with NaN are
    // false.
    RValue nanBool = Real(std::nan(""));
    nanBool.kind = VALUE_BOOL;
    EXPECT_EQ(Stringify(nanBool), "true");
    EXPECT_EQ(Stringify(S("a/b\"c\\d\n\x01\xC3\xA9")), "\"a\\/b\\\"c\\\\d\\n\\u0001\xC3\xA9\"");
    // Only the opening quote is checked, which leaves the text for a non-null pointer open apart
    // from its being a string.
    EXPECT_EQ(Stringify(Raw(VALUE_PTR, 0x1234)).front(), '"');
}

TEST_F(JSONBuiltins, ParseReadsTheSpecialEncodingsBack) {
    const RValue nan = Parse("\"@@nan$$\"");
    EXPECT_TRUE(nan.kind == VALUE_REAL && std::isnan(nan.real));
    EXPECT_TRUE(IsReal(Parse("\"@@infinity$$\""), INFINITY));
    EXPECT_TRUE(IsReal(Parse("\"@@-infinity$$\""), -INFINITY));

    // Whole numbers without a point come back as int64 when they lie outside what is read as a
    // real: 3000000000 and -2147483648 do, while 2147483647 further down is still a real. Tagged
    // hex gives an int64 even for a value as small as 1.
    const struct {
        const char* text;
        int64_t number;
    } int64s[] = {
        {"\"@i64@20000000000001$i64$\"", (1LL << 53) + 1},
        {"\"@i64@ffdfffffffffffff$i64$\"", -(1LL << 53) - 1},
        {"\"@i64@1$i64$\"", 1},
        {"\"@i64@0x10$i64$\"", 0},  // reading stops at the first byte that is no hex digit
        {"3000000000", 3000000000LL},
        {"-2147483648", -2147483648LL},
    };
    for (const auto& c : int64s) {
        const RValue value = Parse(c.text);
        EXPECT_EQ(value.kind, VALUE_INT64) << c.text;
        EXPECT_EQ(value.v64, c.number) << c.text;
    }
    // These only resemble the special encodings: no digits, no closing tag, no closing $$, or an
    // unknown word. They must stay ordinary strings and come back unchanged.
    for (const char* text : {"\"@i64@$i64$\"", "\"@i64@12\"", "\"@@nan\"", "\"@word\""}) {
        // Drops the two JSON quotes to get the expected text: the 7 characters of the quoted @word
        // leave 5.
        const std::string expected(text + 1, std::string(text).size() - 2);
        EXPECT_EQ(TextOf(Parse(text)), expected) << text;
    }
    EXPECT_TRUE(IsReal(Parse("2147483647"), 2147483647.0));
    EXPECT_TRUE(IsReal(Parse("true"), 1.0));
    EXPECT_TRUE(IsReal(Parse("false"), 0.0));
}

TEST_F(JSONBuiltins, StringifyAndParseRoundTrip) {
    for (const RValue& value : {Real(0.1), Real(-1e300), Raw(VALUE_INT64, (1LL << 53) + 1), Raw(VALUE_INT64, INT64_MIN + 1)}) {
        const RValue back = Parse(Stringify(value).c_str());
        EXPECT_EQ(back.kind, value.kind);
        // Compares the raw 64 bits for the reals as well, so a double that is off in its last
        // digit fails here.
        EXPECT_EQ(back.v64, value.v64);
    }
    EXPECT_EQ(TextOf(Parse(Stringify(S("line\n\"quoted\" /path\\")).c_str())), "line\n\"quoted\" /path\\");

    const RValue parsed = Parse("{\"list\":[1,\"two\",[true,null]],\"inner\":{\"x\":-0.5},\"none\":null}");
    ASSERT_EQ(parsed.kind, VALUE_OBJECT);
    EXPECT_STREQ(parsed.object->className, "___struct___");
    const RValue* list = Member(parsed, "list");
    ASSERT_TRUE(list && list->kind == VALUE_ARRAY);
    // Numbers and booleans inside an array are read as reals, so 1 and true both print as 1.0 and
    // the original spelling is not kept.
    EXPECT_EQ(Stringify(*list), "[1.0,\"two\",[1.0,null]]");
    const RValue* inner = Member(parsed, "inner");
    ASSERT_TRUE(inner);
    EXPECT_EQ(Stringify(*inner), "{\"x\":-0.5}");
    // A null member exists and holds a null pointer value, unlike a top-level null, for which
    // json_parse gives undefined.
    const RValue* none = Member(parsed, "none");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->kind, VALUE_PTR);
    EXPECT_EQ(none->ptr, nullptr);
    EXPECT_EQ(Stringify(Parse("[]")), "[]");
    EXPECT_EQ(Stringify(Parse("{}")), "{}");
}

TEST_F(JSONBuiltins, StructsLeaveOutMethodsAndUnsetMembersAndCyclesBecomeNull) {
    RValue self = Parse("{\"a\":1}");
    // Storing the struct in itself makes a cycle. Writing it must end with null at the inner
    // occurrence instead of recursing forever.
    self.object->AddValue("self", &self, 0);
    const std::string text = Stringify(self);
    EXPECT_NE(text.find("\"self\":null"), std::string::npos) << text;
    EXPECT_NE(text.find("\"a\":1.0"), std::string::npos) << text;
    EXPECT_EQ(text.find("toString"), std::string::npos) << text;

    // A member added by name but never assigned has the unset kind. It is left out of the text
    // altogether, not written as null.
    RValue* unset = self.object->GetOrAddMemberByName("later");
    EXPECT_EQ(Value_Kind(unset), VALUE_UNSET);
    EXPECT_EQ(Stringify(self).find("later"), std::string::npos);

    // The same struct twice side by side is no cycle.
    const RValue pair = Parse("{\"x\":{\"y\":2}}");
    RValue* x = Member(pair, "x");
    // Parsing [0,0] is a short way to get an array with two slots, which are then both pointed at
    // the same struct. Cycle detection must look only at the structs currently being written: one
    // that remembered all structs seen so far would turn the second item into null.
    RValue twice = Parse("[0,0]");
    Value_Assign(twice.array->ItemAt(0), x);
    Value_Assign(twice.array->ItemAt(1), x);
    EXPECT_EQ(Stringify(twice), "[{\"y\":2.0},{\"y\":2.0}]");
}

TEST_F(JSONBuiltins, ParseAndStringifyReportMisuse) {
    ReportCapture capture;
    // A bare null is valid JSON, yet it is reported as a parse error just like the broken text
    // after it.
    EXPECT_EQ(Parse("null").kind, VALUE_UNDEFINED);
    EXPECT_EQ(Parse("{\"open\":").kind, VALUE_UNDEFINED);
    EXPECT_EQ(Call("json_parse", {Real(5)}).kind, VALUE_UNDEFINED);
    EXPECT_EQ(Call("json_stringify", {}).kind, VALUE_UNDEFINED);
    const std::vector<std::string> expected = {"ERROR!!! :: JSON parse error\n", "ERROR!!! :: JSON parse error\n",
                                               "ERROR!!! :: json_parse : expects a string argument\n",
                                               "ERROR!!! :: json_stringify expects a parameter\n"};
    EXPECT_EQ(capture.Lines(), expected);
    // Empty text also answers undefined but reports nothing, so the number of captured lines stays
    // at four.
    EXPECT_EQ(Parse("").kind, VALUE_UNDEFINED);
    EXPECT_EQ(capture.Lines().size(), expected.size());
}

TEST_F(JSONBuiltins, DecodeBuildsNestedMapsAndLists) {
    const int32_t map = Decode(S("{\"a\":{\"b\":[1,{\"c\":null},null,[2]]},\"n\":3000000000,\"z\":null,\"t\":true}"));
    ASSERT_GE(map, 0);
    // json_decode gives a real here, where json_parse gives an int64 for the same digits.
    EXPECT_TRUE(IsReal(MapValue(map, "n"), 3000000000.0));
    EXPECT_TRUE(IsReal(MapValue(map, "t"), 1.0));
    const RValue* z = MapValue(map, "z");
    ASSERT_TRUE(z);
    EXPECT_EQ(z->kind, VALUE_PTR);

    const RValue* a = MapValue(map, "a");
    ASSERT_TRUE(a);
    // A nested container is stored as a real holding its handle, with a mark added to the kind
    // that tells a map from a list. The marks say which table the handle belongs to, so the number
    // alone is not enough.
    EXPECT_EQ(a->kind, VALUE_REAL | DS_MARK_MAP);
    const RValue* b = MapValue(int32_t(a->real), "b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->kind, VALUE_REAL | DS_MARK_LIST);
    CDS_List* list = DS_ListTable.Get(int32_t(b->real));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Size(), 4);
    EXPECT_TRUE(IsReal(list->GetItem(0), 1.0));
    EXPECT_EQ(list->GetItem(1)->kind, VALUE_REAL | DS_MARK_MAP);
    // A null in a list becomes undefined, whereas a null in a map, such as z above and c below,
    // becomes a null pointer value.
    EXPECT_EQ(list->GetItem(2)->kind, VALUE_UNDEFINED);
    EXPECT_EQ(list->GetItem(3)->kind, VALUE_REAL | DS_MARK_LIST);
    const RValue* c = MapValue(int32_t(list->GetItem(1)->real), "c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, VALUE_PTR);

    EXPECT_EQ(TextOf(Call("json_encode", {Real(int32_t(a->real))})), "{\"b\":[1.0,{\"c\":null},null,[2.0]]}");
    // Passing true as the second argument asks for text spread over lines. Only a line break and a
    // successful parse are required, so the exact layout is free to change.
    const std::string pretty = TextOf(Call("json_encode", {Real(int32_t(a->real)), True()}));
    EXPECT_NE(pretty.find('\n'), std::string::npos);
    EXPECT_EQ(Parse(pretty.c_str()).kind, VALUE_OBJECT);
}

TEST_F(JSONBuiltins, EncodeGivesEmptyTextForMissingMapsAndNullForStaleMarks) {
    // Must stay ahead of the Add calls below: handle 0 has to be unused for the empty answer, and
    // a map added earlier could occupy it.
    for (double handle : {-1.0, 0.0, 40.0}) EXPECT_EQ(TextOf(Call("json_encode", {Real(handle)})), "") << handle;
    auto* map = new CDS_Map();
    RValue key = Str("gone"), stale = Real(7), number = Real(2.5);
    // Marks the 7 as a list handle although this test creates no list, so encoding finds nothing
    // behind it and writes null.
    stale.kind |= DS_MARK_LIST;
    map->Add(&key, &stale);
    Value_Free(&key);
    const int32_t handle = DS_MapTable.Add(map);
    EXPECT_EQ(TextOf(Call("json_encode", {Real(handle)})), "{\"gone\":null}");

    auto* numbers = new CDS_Map();
    // The same real serves as key and value to show that they are formatted differently: the key
    // becomes the text 2.50, the value the number 2.5.
    numbers->Add(&number, &number);
    const int32_t numberHandle = DS_MapTable.Add(numbers);
    EXPECT_EQ(TextOf(Call("json_encode", {Real(numberHandle)})), "{\"2.50\":2.5}");

    // A map that holds itself is written once, its inner mark as null.
    RValue self = Real(handle);
    self.kind |= DS_MARK_MAP;
    RValue loopKey = Str("loop");
    map->Add(&loopKey, &self);
    Value_Free(&loopKey);
    const std::string text = TextOf(Call("json_encode", {Real(handle)}));
    EXPECT_NE(text.find("\"loop\":null"), std::string::npos) << text;
    // The earlier key string has been freed, so a new one is built for the lookup. Deleting the
    // entry ends the map's reference to itself before the test finishes.
    loopKey = Str("loop");
    map->Delete(&loopKey);
    Value_Free(&loopKey);
}

TEST_F(JSONBuiltins, DecodeWrapsTextsThatAreNoObject) {
    // Text that is no object is stored under the key default, as a string or, for square brackets,
    // as a list. The rows that do hold an object use default as their own key, so one lookup
    // serves all rows. If that object were wrapped by mistake, the whole text would come back
    // instead of x or bom.
    const struct {
        const char* name;
        const char* text;
        const char* defaultText;  // null: "default" holds a list
    } cases[] = {
        {"plain word", "hello", "hello"},
        {"blank around an object is looked past", " \t{\"default\":\"x\"}\n", "x"},
        {"byte-order mark", "\xEF\xBB\xBF{\"default\":\"bom\"}", "bom"},
        {"braces that do not parse are wrapped again", "{abc}", "{abc}"},
        {"square brackets", "  [1, 2]  ", nullptr},
    };
    for (const auto& c : cases) {
        const int32_t map = Decode(S(c.text));
        ASSERT_GE(map, 0) << c.name;
        const RValue* value = MapValue(map, "default");
        ASSERT_TRUE(value) << c.name;
        if (c.defaultText) {
            EXPECT_EQ(TextOf(value), c.defaultText) << c.name;
        } else {
            ASSERT_EQ(value->kind, VALUE_REAL | DS_MARK_LIST) << c.name;
            EXPECT_EQ(DS_ListTable.Get(int32_t(value->real))->Size(), 2) << c.name;
        }
    }
    // A number argument is first turned into text with two decimals and then wrapped as a string,
    // so the entry reads 5.00 and is not a real.
    EXPECT_EQ(TextOf(MapValue(Decode(Real(5)), "default")), "5.00");
    EXPECT_EQ(TextOf(MapValue(Decode(Real(-1e20)), "default")), "-100000000000000000000.00");
    EXPECT_EQ(Decode(S("")), -1);
    // Unlike {abc} above, these two texts contain double quotes and are not valid objects; they
    // are not wrapped and give -1.
    EXPECT_EQ(Decode(S("say \"hi")), -1);
    EXPECT_EQ(Decode(S("{\"x\":}")), -1);
}

TEST_F(JSONBuiltins, MapTextServicesOfTheSecureSave) {
    const int32_t map = JSON_TextToDsMap("{\"k\":\"v\"}", -1);
    ASSERT_GE(map, 0);
    EXPECT_EQ(TextOf(MapValue(map, "k")), "v");
    // Given an existing handle, the function adds to that map and answers -1 even though it
    // worked, as the next line shows. Only with -1 as the second argument does the answer tell
    // success from failure.
    EXPECT_EQ(JSON_TextToDsMap("{\"more\":1}", map), -1);
    EXPECT_TRUE(IsReal(MapValue(map, "more"), 1.0));
    // Nothing is wrapped under default here: an array or plain words simply fail, in contrast to
    // json_decode.
    EXPECT_EQ(JSON_TextToDsMap("[1]", -1), -1);
    EXPECT_EQ(JSON_TextToDsMap("nonsense", -1), -1);

    // Uses a fresh map with a single entry, since the first one now holds two and its text would
    // depend on their order.
    const int32_t single = JSON_TextToDsMap("{\"k\":\"v\"}", -1);
    char* text = nullptr;
    JSON_DsMapToText(single, &text);
    EXPECT_EQ(Taken(text), "{ \"k\": \"v\" }");
    char* kept = nullptr;
    // No map has handle 99, so the output pointer keeps the null it started with.
    JSON_DsMapToText(99, &kept);
    EXPECT_EQ(kept, nullptr);

    RValue parsed;
    EXPECT_FALSE(JSON_ParseToValue(&parsed, "null"));
    EXPECT_EQ(parsed.kind, VALUE_UNDEFINED);
    ASSERT_TRUE(JSON_ParseToValue(&parsed, "\"s\""));
    EXPECT_EQ(TextOf(parsed), "s");
    // A successful parse hands the string to the caller, who has to free it.
    Value_Free(&parsed);
}

}  // namespace
