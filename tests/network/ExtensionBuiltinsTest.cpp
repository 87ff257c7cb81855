/*
 * Calls the extension builtins by name and compares their answers, written out as text, with
 * expected strings. SetUp registers the builtin tables and loads one package; a test then goes
 * through Call, which leaves the answer in the fixture's result_, and Describe turns that value
 * into text. Tests of refusals hold a ReportCapture open during the call, and Errors cuts the
 * error texts out of it. Since result_ is shared, an answer has to be read or copied before the
 * next Call.
 */
#include "ExtensionTestSupport.h"

#include "functions/BuiltinCalls.h"
#include "functions/CallArgs.h"
#include "network/extensions/ExtensionBuiltins.h"
#include "runtime/objects/ObjectBase.h"

#include <cstdio>

namespace {

using datafile::ExtensionOptionDef;
using datafile::ExtensionPackageDef;

// The extension builtins as start-up registers them, called by name, and one package with options
// of every type.
class ExtensionBuiltins : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        Code_Function_AddAll(Misc_ExternalCallBuiltins);
        Code_Function_AddAll(Misc_ExtensionBuiltins);
        // The number after an option's value is its type: 0 answers a bool, 1 a number, 2 a
        // string. The values probe the edges: a bool is true for "True" but not for "true", and
        // "3.25abc" still reads as 3.25.
        ExtensionPackageDef package;
        package.name = "present";
        package.version = "1.2.3";
        package.options = {{"flag", Base64("True"), 0},   {"lower", Base64("true"), 0},
                           {"number", Base64("3.25abc"), 1}, {"tenth", Base64("0.1"), 1},
                           {"name", Base64("Player One"), 2}};
        ASSERT_TRUE(Load({package}));
    }
    void TearDown() override {
        Code_Function_FreeAll();
        ExtensionTest::TearDown();
    }

    // The argument values live for the length of the call and are freed before the answer is
    // returned, so an answer must not lean on an argument's string.
    const RValue& Call(const char* name, const std::vector<ScriptArg>& args) {
        std::vector<RValue> values = ScriptArgValues(args);
        CallBuiltinByName(result_, name, values);
        for (RValue& value : values) Value_Free(&value);
        return result_;
    }

    // The answer as text: its kind and value, arrays and the options struct spelled out.
    static std::string Describe(const RValue& value) {
        char text[64];
        switch (Value_Kind(&value)) {
            // Fifteen significant digits keep float rounding visible: 0.1 held as a float prints
            // as 0.100000001490116, where a plain %g would show 0.1.
            case VALUE_REAL: std::snprintf(text, sizeof text, "real %.15g", value.real); return text;
            case VALUE_BOOL: return value.real != 0 ? "true" : "false";
            case VALUE_STRING: return "\"" + std::string(value.str->text) + "\"";
            case VALUE_UNDEFINED: return "undefined";
            case VALUE_ARRAY: {
                std::string items;
                for (int32_t i = 0; i < value.array->length; ++i) items += (i ? ", " : "") + Describe(value.array->items[i]);
                return "[" + items + "]";
            }
            case VALUE_OBJECT: {
                std::string members;
                // Members are looked up by name in this fixed order, so the text doesn't depend on
                // how the struct stores them. A member with another name wouldn't appear in it.
                for (const char* name : {"flag", "lower", "number", "tenth", "name"}) {
                    if (value.object->HasMemberByName(name))
                        members += std::string(members.empty() ? "" : ", ") + name + ": " + Describe(*value.object->FindMemberByName(name));
                }
                return "{" + members + "}";
            }
            default: return "kind " + std::to_string(Value_Kind(&value));
        }
    }

    // The lines of reported errors.
    static std::vector<std::string> Errors(const ReportCapture& capture) {
        std::vector<std::string> errors;
        for (const std::string& line : capture.Lines()) {
            // rfind with position 0 matches at the start of the line alone. The prefix is 12
            // characters long and one more is dropped from the end: a 33-character line gives
            // substr(12, 20), the bare 20-character text.
            if (line.rfind("ERROR!!! :: ", 0) == 0) errors.push_back(line.substr(12, line.size() - 13));
        }
        return errors;
    }
};

// For the missing package extension_exists answers the number 0, while the other queries answer
// undefined, so a missing package can be told from one with 0 options.
TEST_F(ExtensionBuiltins, PackageQueriesAnswerForAPresentPackageAndUndefinedOtherwise) {
    const struct {
        const char* builtin;
        std::vector<ScriptArg> args;
        const char* expected;
    } cases[] = {
        {"extension_exists", {"present"}, "real 1"},
        {"extension_exists", {"absent"}, "real 0"},
        {"extension_get_version", {"present"}, "\"1.2.3\""},
        {"extension_get_version", {"absent"}, "undefined"},
        {"extension_get_options", {"present"},
         "{flag: true, lower: false, number: real 3.25, tenth: real 0.100000001490116, name: \"Player One\"}"},
        {"extension_get_options", {"absent"}, "undefined"},
        {"extension_get_option_count", {"present"}, "real 5"},
        {"extension_get_option_count", {"absent"}, "undefined"},
        {"extension_get_option_names", {"present"}, "[\"flag\", \"lower\", \"number\", \"tenth\", \"name\"]"},
        {"extension_get_option_names", {"absent"}, "undefined"},
        {"extension_get_option_value", {"present", "flag"}, "true"},
        {"extension_get_option_value", {"present", "lower"}, "false"},
        {"extension_get_option_value", {"present", "number"}, "real 3.25"},
        {"extension_get_option_value", {"present", "tenth"}, "real 0.100000001490116"},
        {"extension_get_option_value", {"present", "name"}, "\"Player One\""},
        {"extension_get_option_value", {"present", "absent"}, "undefined"},
        {"extension_get_option_value", {"absent", "flag"}, "undefined"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Describe(Call(c.builtin, c.args)), c.expected) << c.builtin << " " << Describe(result_);
    }
}

// The whole list of errors is compared, so a second report for the same call fails the case just
// as a missing one does.
TEST_F(ExtensionBuiltins, PackageQueriesWithAnotherArgumentCountReportTheirTextAndGiveUndefined) {
    const struct {
        const char* builtin;
        std::vector<ScriptArg> args;
        const char* text;
    } cases[] = {
        {"extension_exists", {}, "extension_exists() - requires one argument to be passed in"},
        {"extension_get_version", {"present", "x"}, "extension_get_version() - requires one argument to be passed in"},
        {"extension_get_options", {}, "extension_get_options() - requires one argument to be passed in"},
        {"extension_get_option_count", {"present", 1.0}, "extension_get_option_count() - requires one argument to be passed in"},
        {"extension_get_option_names", {}, "extension_get_option_names() - requires one argument to be passed in"},
        {"extension_get_option_value", {"present"}, "extension_get_option_value() - requires two arguments to be passed in"},
    };
    for (const auto& c : cases) {
        ReportCapture capture;
        EXPECT_EQ(Describe(Call(c.builtin, c.args)), "undefined") << c.builtin;
        EXPECT_EQ(Errors(capture), std::vector<std::string>{c.text}) << c.builtin;
    }
}

// The arguments of external_define are the library, the function, two numbers, the argument count,
// and then one kind per argument, 0 for a number and 1 for a string. Three kinds after a count of
// 2 are therefore refused, as is a list that ends before the count.
TEST_F(ExtensionBuiltins, RefusedDefinitionsReportWhyAndGiveMinusOne) {
    // The libraries are really placed in the game's folder, the save area and outside both, so the
    // refusals by location come from where a library lies and not from a missing file.
    PlaceLibrary("libfixture.so");
    const std::filesystem::path save = root_ / "save";
    PlaceLibrary("saved.so", save);
    PlaceLibrary("outside.so", root_);
    const std::string absolute = (game_ / "libfixture.so").string();
    const std::vector<ScriptArg> sixteen(16, 0.0);
    const struct {
        const char* what;
        std::vector<ScriptArg> args;
        const char* text;
    } cases[] = {
        {"five arguments with a string", {"libfixture.so", "numbers_5", 0.0, 0.0, 5.0, 0.0, 0.0, 1.0, 0.0, 0.0},
         "DLL functions with more than 4 arguments cannot have string arguments"},
        {"seventeen arguments", {}, "DLL functions can have at most 16 arguments"},
        {"a count that the types do not match", {"libfixture.so", "shape_2_0_n", 0.0, 0.0, 2.0, 0.0, 0.0, 0.0},
         "Wrong number of arguments to external_define()"},
        {"no count at all", {"libfixture.so", "shape_0_0_n", 0.0, 0.0}, "Wrong number of arguments to external_define()"},
        {"numbers where the names belong", {1.0, 2.0, 0.0, 0.0, 0.0}, "Error defining an external function."},
        {"a library in the save area", {"saved.so", "count_calls", 0.0, 0.0, 0.0}, "Error defining an external function."},
        {"a library climbing out of the game's folder", {"../outside.so", "count_calls", 0.0, 0.0, 0.0},
         "Error defining an external function."},
        {"a library named by its absolute path", {absolute.c_str(), "count_calls", 0.0, 0.0, 0.0},
         "Error defining an external function."},
        {"a function the library lacks", {"libfixture.so", "absent", 0.0, 0.0, 0.0}, "Error defining an external function."},
    };
    SavePaths_SetSavePrefix(save.string() + "/");
    for (const auto& c : cases) {
        std::vector<ScriptArg> args = c.args;
        // An empty list stands for the 17-argument case: 5 leading values, then 16 + 1 zeros as
        // kinds, 22 values in total. Count and kinds agree at 17, so the limit of 16 is what
        // refuses it.
        if (args.empty()) {
            args = {"libfixture.so", "numbers_16", 0.0, 0.0, 17.0};
            args.insert(args.end(), sixteen.begin(), sixteen.end());
            args.push_back(0.0);
        }
        ReportCapture capture;
        EXPECT_EQ(Describe(Call("external_define", args)), "real -1") << c.what;
        EXPECT_EQ(Errors(capture), std::vector<std::string>{c.text}) << c.what;
    }
    // The loop uses EXPECT, not ASSERT, so a failing case still gets here and the prefix is reset.
    SavePaths_SetSavePrefix("");
}

// Define, call, free: the freed library's functions answer 0 and keep their index, and a name
// that resolves to nothing frees nothing. Neither a failed definition nor a second one of the same
// library keeps it loaded: once freed, the library starts over when defined again.
TEST_F(ExtensionBuiltins, DefinedFunctionsAreCalledByIndexUntilTheirLibraryIsFreed) {
    PlaceLibrary("libfixture.so");
    {
        // If this failed definition kept a hold on the library, the counter checks after
        // external_free would count on instead of starting at 1.
        ReportCapture capture;
        EXPECT_EQ(Call("external_define", {"libfixture.so", "absent", 0.0, 0.0, 0.0}).real, -1);
    }
    // Both indices are copied out at once, because the next Call overwrites result_.
    const double fold = Call("external_define", {"libfixture.so", "shape_2_2_n", 0.0, 0.0, 2.0, 0.0, 1.0}).real;
    const double counter = Call("external_define", {"libfixture.so", "count_calls", 1.0, 0.0, 0.0}).real;
    ASSERT_GE(fold, 0);
    ASSERT_GE(counter, 0);
    EXPECT_EQ(Describe(Call("external_call", {fold, 3.0, "4"})), "real 43");
    EXPECT_EQ(Describe(Call("external_call", {-1.0})), "real -1");
    EXPECT_EQ(Describe(Call("external_call", {})), "real -1");
    EXPECT_EQ(Describe(Call("external_call", {counter})), "real 1") << "the call of index -1 ran nothing";

    for (const char* nothing : {"absent.so", "../libfixture.so", ""}) {
        Call("external_free", {nothing});
        EXPECT_EQ(Describe(Call("external_call", {fold, 3.0, "4"})), "real 43") << nothing;
    }
    Call("external_free", {"libfixture.so"});
    EXPECT_EQ(Describe(Call("external_call", {fold, 3.0, "4"})), "real 0");
    EXPECT_EQ(Describe(Call("external_call", {counter})), "real 0");
    ASSERT_NE(DLL_GetFunction(int32_t(fold)), nullptr) << "the definition stays";
    // The table entry outlives the library: its module becomes null, and in that state a call
    // answers 0.
    EXPECT_EQ(DLL_GetFunction(int32_t(fold))->module, nullptr);
    EXPECT_EQ(Call("external_define", {"libfixture.so", "shape_2_2_n", 0.0, 0.0, 2.0, 0.0, 1.0}).real, fold)
        << "defining again keeps the index and loads the library anew";
    EXPECT_EQ(Describe(Call("external_call", {fold, 3.0, "4"})), "real 43");
    EXPECT_EQ(Call("external_define", {"libfixture.so", "count_calls", 1.0, 0.0, 0.0}).real, counter);
    // The count lives in the library, so a fresh load starts at 1; had the old one stayed in
    // memory, this second counted call would answer 2.
    EXPECT_EQ(Describe(Call("external_call", {counter})), "real 1") << "the library was unloaded";
    // Both definitions share the one library handle: a second free unloads it again.
    Call("external_free", {"libfixture.so"});
    Call("external_define", {"libfixture.so", "count_calls", 1.0, 0.0, 0.0});
    EXPECT_EQ(Describe(Call("external_call", {counter})), "real 1") << "the library was unloaded again";
}

}  // namespace
