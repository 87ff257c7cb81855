/*
 * Loads packages through the fixture and checks what the reader keeps of them and what calls by
 * id, lookups by name and options then answer. Function and Package build the definitions, Load
 * turns them into a chunk and reads it, and Call runs a function by its id and leaves the answer
 * in result_. The later tests damage or hand-write the chunk and expect it to be refused whole,
 * with no package left behind. What the library and instance callbacks record is kept in
 * file-level variables, outside the fixture.
 */
#include "ExtensionTestSupport.h"

#include "runtime/code/CompiledCode.h"
#include "runtime/code/ExtensionFunctions.h"
#include "runtime/code/VMCall.h"

#include <cstdarg>
#include <cstdio>

namespace {

using datafile::ExtensionFileDef;
using datafile::ExtensionFunctionDef;
using datafile::ExtensionOptionDef;
using datafile::ExtensionPackageDef;

// Kinds are 2 for a number and 1 for a string, in arguments and result alike. With no external
// name given, the script name is also the library's symbol.
ExtensionFunctionDef Function(const std::string& name, int32_t id, std::vector<int32_t> kinds = {}, int32_t result = 2,
                              const std::string& external = "") {
    ExtensionFunctionDef f;
    f.name = name;
    f.externalName = external.empty() ? name : external;
    f.id = id;
    f.resultKind = result;
    f.argumentKinds = std::move(kinds);
    return f;
}

ExtensionPackageDef Package(const std::string& name, std::vector<ExtensionFileDef> files, const std::string& tag = "") {
    ExtensionPackageDef p;
    p.name = name;
    p.tag = tag;
    p.version = "1.2.3";
    p.files = std::move(files);
    return p;
}

class ExtensionPackages : public ExtensionTest {
protected:
    // result_ isn't cleared first, so a call that runs nothing leaves the earlier answer in place,
    // which the "untouched" checks rely on. The id is shifted by CALLABLE_EXTENSION_BASE to form
    // the callable number.
    RValue& Call(int32_t id, std::vector<RValue*> args = {}) {
        VM_CallExtension(nullptr, nullptr, result_, int(args.size()), CALLABLE_EXTENSION_BASE + id, args.data());
        return result_;
    }
};

TEST_F(ExtensionPackages, ScriptsCallLibraryFunctionsByIdAndName) {
    PlaceLibrary("libfixture.so");
    // The script name and the library's symbol differ here. The second package gives the name
    // fold_two to id 2 with another symbol, so the id found tells which package won.
    ExtensionFileDef library{"libfixture.so", "", "", 1,
                             {Function("fold_two", 0, {2, 1}, 2, "shape_2_2_n"), Function("echo_text", 1, {2}, 1, "shape_1_0_t")}};
    ExtensionFileDef other{"libfixture.so", "", "", 1, {Function("fold_two", 2, {2, 2}, 2, "shape_2_0_n")}};
    ASSERT_TRUE(Load({Package("first", {library}), Package("second", {other})}));
    EXPECT_EQ(Extension_FindFunction("fold_two"), 0) << "the earlier package wins";
    EXPECT_EQ(Extension_FindFunction("echo_text"), 1);
    EXPECT_EQ(Extension_FindFunction("absent"), -1);
    RValue three, four;
    Value_InitReal(&three, 3);
    Value_InitString(&four, "4");
    EXPECT_EQ(Call(0, {&three, &four}).real, 43);
    EXPECT_STREQ(Call(1, {&three}).str->text, "3");
    Value_Free(&four);
}

// Functions without a library: the built-in package, script files, and a definition the library
// refuses (20 argument kinds keep 16, and 16 strings cannot be called). None calls anything, and an
// id past every library id stays inside the tables.
TEST_F(ExtensionPackages, FunctionsWithoutALibraryCallNothing) {
    PlaceLibrary("libfixture.so");
    // Names the same library and function as the last package, so a call that did get through
    // would raise that library's counter, and the final check for 1 would fail.
    ExtensionFileDef builtIn{"libfixture.so", "", "", 1, {Function("count_calls", 50)}};
    ExtensionFileDef scripts{"helpers.ovl", "", "", 1, {Function("count_calls", 60)}};
    ExtensionFileDef library{"libfixture.so", "", "", 1,
                             {Function("count_calls", 0), Function("wide", 1, std::vector<int32_t>(20, 1))}};
    ASSERT_TRUE(Load({Package("builtin", {builtIn}, "TaviGames"), Package("scripts", {scripts}), Package("lib", {library})}));
    const auto& packages = Extension_Packages();
    ASSERT_EQ(packages.size(), 3u);
    ASSERT_EQ(packages[2]->files[0].functions[1].argumentCount, 20);
    EXPECT_EQ(packages[2]->files[0].functions[1].argumentKinds[15], 1);

    // A marker tells "nothing ran" from "answered 0": ids 50, 60 and 1000000 leave it in place,
    // while the refused definition overwrites it with 0.
    Value_SetString(&result_, "untouched");
    Call(50);
    EXPECT_STREQ(result_.str->text, "untouched") << "the built-in package has no back-end";
    Call(60);
    EXPECT_STREQ(result_.str->text, "untouched") << "script files have no back-end";
    Call(1000000);
    EXPECT_STREQ(result_.str->text, "untouched");
    EXPECT_EQ(Call(1).real, 0) << "a refused definition answers the real 0";
    EXPECT_EQ(Call(0).real, 1) << "the library's counter ran once";
}

std::vector<std::string> s_lines;

void CollectLine(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    s_lines.push_back(text);
}

// The library receives the whole table for the length of its initialisation call: a copy works
// afterwards, the pointer it kept finds only nulls. Functions of the runner's shape are called by
// their C++ name with the values themselves.
TEST_F(ExtensionPackages, LibrariesReceiveTheTableForTheirInitialisationOnly) {
    PlaceLibrary("libfixture.so");
    // Has to be set before Load, because the library is initialised while loading. The table is
    // emptied first, so the entries not set here are null.
    fill_ = [](TVRunnerInterface* table) {
        *table = TVRunnerInterface{};
        table->DebugConsoleOutput = CollectLine;
        table->GetArgReal = [](RValue* args, int i) { return args[i].real; };
        table->PostMapEvent = [](int32_t, int32_t) -> HTTP_REQ_CONTEXT* { return nullptr; };
    };
    ExtensionFileDef library{"libfixture.so", "", "", 1,
                             {Function("table_size", 0), Function("kept_table_is_null", 1), Function("runner_sum", 2)}};
    ASSERT_TRUE(Load({Package("lib", {library})}));
    ASSERT_EQ(s_lines.size(), 1u);
    EXPECT_EQ(s_lines[0], "fixture initialised with 792 bytes");
    EXPECT_EQ(Call(0).real, 792);
    EXPECT_EQ(Call(1).real, 1);
    RValue two, five;
    Value_InitReal(&two, 2);
    Value_InitReal(&five, 5);
    EXPECT_EQ(Call(2, {&two, &five, &five}).real, 12) << "no argument count check for the runner's shape";
    // Once calls are disabled the function isn't run: the sum would be 2, but the answer is 0.
    DLL_SetCallsDisabled(true);
    EXPECT_EQ(Call(2, {&two}).real, 0);
}

int s_made = 0, s_released = 0;
// Makes a null instance and counts both directions, so an instance that is made but not released
// shows in the counters.
const ExtensionCallInstance kCountedInstance = {[]() -> CInstance* {
                                                    ++s_made;
                                                    return nullptr;
                                                },
                                                [](CInstance*) { ++s_released; }};

// Initialisation and finalisation functions run once per file that names one, each on an
// instance of its own; a name no function has stops the pass with its report.
TEST_F(ExtensionPackages, InitialisationAndFinalisationFunctionsRunPerFile) {
    PlaceLibrary("libfixture.so");
    ExtensionFileDef library{"libfixture.so", "count_calls", "absent_final", 1, {Function("count_calls", 0)}};
    ExtensionFileDef quiet{"libfixture.so", "", "", 1, {}};
    ASSERT_TRUE(Load({Package("lib", {library, quiet})}));
    s_made = s_released = 0;
    EXPECT_TRUE(Extension_CallInitFunctions(kCountedInstance));
    EXPECT_EQ(s_made, 1);
    EXPECT_EQ(s_released, 1);
    EXPECT_EQ(Call(0).real, 2) << "the initialisation function ran once before";
    ReportCapture capture;
    EXPECT_FALSE(Extension_CallFinalFunctions(kCountedInstance));
    // The count rises from 1 to 2 although the function was missing: the instance is released on
    // the failing path too.
    EXPECT_EQ(s_released, 2);
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_NE(capture.Lines().back().find("Could not locate finalization function absent_final"), std::string::npos);
}

TEST_F(ExtensionPackages, OptionsDecodeByType) {
    ExtensionPackageDef p = Package("options", {});
    p.options = {{"flag", Base64("True"), 0}, {"lower", Base64("true"), 0}, {"number", Base64("3.25abc"), 1},
                 {"tenth", Base64("0.1"), 1},  {"name", Base64("Player One"), 2}, {"odd", Base64("x"), 7}};
    ASSERT_TRUE(Load({p}));
    const int32_t package = Extension_FindPackage("options");
    ASSERT_EQ(package, 0);
    RValue value;
    Value_InitReal(&value, 0);
    struct Expect {
        const char* name;
        uint32_t kind;
        double real;
    };
    // Numbers pass through a float, hence double(0.1f) rather than 0.1, while 3.25 is exact either
    // way. Type 7 matches no known type and, like an absent name, answers undefined, replacing
    // what the previous round left in value.
    for (const Expect& e : {Expect{"flag", VALUE_BOOL, 1}, Expect{"lower", VALUE_BOOL, 0}, Expect{"number", VALUE_REAL, 3.25},
                            Expect{"tenth", VALUE_REAL, double(0.1f)}, Expect{"odd", VALUE_UNDEFINED, 0},
                            Expect{"absent", VALUE_UNDEFINED, 0}}) {
        Extension_GetOptionValue(package, e.name, &value);
        EXPECT_EQ(Value_Kind(&value), e.kind) << e.name;
        if (e.kind != VALUE_UNDEFINED) {
            EXPECT_EQ(value.real, e.real) << e.name;
        }
    }
    Extension_GetOptionValue(package, "name", &value);
    ASSERT_EQ(Value_Kind(&value), VALUE_STRING);
    EXPECT_STREQ(value.str->text, "Player One");
    Extension_GetOptionValue(7, "name", &value);
    EXPECT_EQ(Value_Kind(&value), VALUE_UNDEFINED);
    Value_Free(&value);
}

// Least significant byte first: 0x40000000 is stored as 00 00 00 40.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
    // The top byte is widened before the shift: as an int, a byte of 0x80 or more shifted by 24
    // would run into the sign bit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

// Damage at each level of the chunk: the reader refuses it and keeps no package.
TEST_F(ExtensionPackages, DamagedChunksAreRefused) {
    ExtensionFileDef file{"libfixture.so", "", "", 1, {Function("f", 0, {2, 2})}};
    ExtensionPackageDef package = Package("p", {file});
    package.options = {{"o", Base64("1"), 1}};
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&, uint32_t)> damage;
    };
    // Offsets of the first package, its file list, its first file and that file's first function.
    const auto packageAt = [](const std::vector<uint8_t>& b, uint32_t chunk) { return Get32(b, chunk + 4); };
    // Offsets in the chunk count from the start of the file, so a value read here indexes b
    // directly. A list is a count followed by its slots, so +4 skips the count. In a package
    // record +16 leads to the file list and +20 to the option list; in a file record +16 is the
    // function count and +20 the first function's slot.
    const auto filesAt = [&](const std::vector<uint8_t>& b, uint32_t chunk) { return Get32(b, packageAt(b, chunk) + 16); };
    const auto fileAt = [&](const std::vector<uint8_t>& b, uint32_t chunk) { return Get32(b, filesAt(b, chunk) + 4); };
    const auto functionAt = [&](const std::vector<uint8_t>& b, uint32_t chunk) { return Get32(b, fileAt(b, chunk) + 20); };
    // Some of these values wrap in 32-bit sums: 0x40000000 slots of 4 bytes make 2^32, which
    // becomes 0, and so does 0xfffffff0 + 16. A bounds check done in 32 bits would let them
    // through. The id 0xffffffff is -1 as a signed number.
    const std::vector<Case> cases = {
        {"absurd package count", [](auto& b, uint32_t c) { Put32(b, c, 0x40000000); }},
        {"package past the end", [](auto& b, uint32_t c) { Put32(b, c + 4, uint32_t(b.size())); }},
        {"file list past the end", [&](auto& b, uint32_t c) { Put32(b, packageAt(b, c) + 16, 0xfffffff0); }},
        {"absurd file count", [&](auto& b, uint32_t c) { Put32(b, filesAt(b, c), 0x3fffffff); }},
        {"absurd argument count", [&](auto& b, uint32_t c) { Put32(b, functionAt(b, c) + 20, 0x7fffffff); }},
        {"negative function id", [&](auto& b, uint32_t c) { Put32(b, functionAt(b, c) + 4, 0xffffffff); }},
        {"huge function id", [&](auto& b, uint32_t c) { Put32(b, functionAt(b, c) + 4, 0x7ffffff0); }},
        {"option name without an end", [&](auto& b, uint32_t c) {
             // The slot at options + 4 leads to the first option record, whose first word is the
             // offset of its name. That word is set to the file's size, the first position past
             // the end.
             const uint32_t options = Get32(b, packageAt(b, c) + 20);
             Put32(b, Get32(b, options + 4), uint32_t(b.size()));
         }},
    };
    for (const Case& c : cases) {
        // The package is written twice and the damage goes to the first, so the intact second one
        // must not be kept either.
        EXPECT_FALSE(Load({package, package}, c.damage)) << c.what;
        EXPECT_TRUE(Extension_Packages().empty()) << c.what;
        EXPECT_EQ(Extension_FindFunction("f"), -1) << c.what;
    }
    // The same definition loads undamaged, so the refusals above come from the damage.
    EXPECT_TRUE(Load({package}));
    EXPECT_EQ(Extension_Packages().size(), 1u);
}

// Records that share their lists: 64 package slots name one package whose 64 file slots name one
// file. Every read lies in the file, but the records made would outnumber its words many times
// over, so a small file could claim any amount of memory.
TEST_F(ExtensionPackages, SharedListsCannotMultiplyTheRecords) {
    // 64 package slots times 64 file slots would make 4096 file records, from a chunk of 65 + 6 +
    // 65 + 5 = 141 words.
    constexpr uint32_t kSlots = 64;
    const bool loaded = LoadWritten([](datafile::DataFileWriter& writer) {
        datafile::Chunk& c = writer.Add("EXTN");
        c.U32(kSlots);
        std::vector<uint32_t> packageSlots;
        for (uint32_t i = 0; i < kSlots; ++i) packageSlots.push_back(c.Reserve());
        const datafile::Ref package = c.Here();
        for (uint32_t slot : packageSlots) c.SetRef(slot, package);
        c.String("tag").String("p").String("1").U32(0);
        // The file list comes after the package record, so its offset is reserved here and set
        // once the record's last word is written.
        const uint32_t files = c.Reserve();
        c.U32(0);
        c.SetRef(files, c.Here());
        c.U32(kSlots);
        std::vector<uint32_t> fileSlots;
        for (uint32_t i = 0; i < kSlots; ++i) fileSlots.push_back(c.Reserve());
        const datafile::Ref file = c.Here();
        for (uint32_t slot : fileSlots) c.SetRef(slot, file);
        c.String("x.so").U32(0).U32(0).U32(1).U32(0);
    });
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(Extension_Packages().empty());
}

}  // namespace
