#include "ExtensionTestSupport.h"

#include "network/extensions/LibraryDiagnosis.h"

#include <fstream>
#include <vector>

namespace {

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// Argument i carries the digit (i % 5) + 1, so the library's fold of them is known.
double ExpectedDigits(int count) {
    double total = 0, weight = 1;
    for (int i = 0; i < count; ++i, weight *= 10) total += (i % 5 + 1) * weight;
    return total;
}

// Arguments of the given shape: a text where textBits says so, else a number.
struct Arguments {
    Arguments(int count, uint32_t textBits) : values(size_t(count)) {
        for (int i = 0; i < count; ++i) {
            const int digit = i % 5 + 1;
            if ((textBits >> i) & 1) {
                Value_InitString(&values[size_t(i)], std::to_string(digit).c_str());
            } else {
                Value_InitReal(&values[size_t(i)], digit);
            }
        }
    }
    ~Arguments() {
        for (RValue& value : values) Value_Free(&value);
    }
    std::vector<RValue> values;
};

int32_t Define(const std::string& name, int count, uint32_t textBits, bool textResult,
               const char* file = "libfixture.so") {
    int32_t kinds[16] = {};
    for (int i = 0; i < count && i < 16; ++i) kinds[i] = int32_t((textBits >> i) & 1);
    return DLL_Define(file, name.c_str(), 1, count, kinds, textResult);
}

using ExternalFunctions = ExtensionTest;

// Every shape of up to four arguments, with both results, delivers each argument in its place.
TEST_F(ExternalFunctions, EveryShapeOfUpToFourArgumentsArrivesInPlace) {
    PlaceLibrary("libfixture.so");
    int shapes = 0;
    for (int count = 0; count <= 4; ++count) {
        for (uint32_t bits = 0; bits < (1u << count); ++bits) {
            for (bool text : {false, true}) {
                const std::string name =
                    "shape_" + std::to_string(count) + "_" + std::to_string(bits) + (text ? "_t" : "_n");
                const int32_t index = Define(name, count, bits, text);
                ASSERT_GE(index, 0) << name;
                Arguments args(count, bits);
                DLL_Call(nullptr, nullptr, index, count, args.values.data(), &result_);
                if (text) {
                    ASSERT_EQ(Value_Kind(&result_), VALUE_STRING) << name;
                    EXPECT_EQ(std::stod(result_.str->text), ExpectedDigits(count)) << name;
                } else {
                    ASSERT_EQ(Value_Kind(&result_), VALUE_REAL) << name;
                    EXPECT_EQ(result_.real, ExpectedDigits(count)) << name;
                }
                ++shapes;
            }
        }
    }
    EXPECT_EQ(shapes, 62);
}

TEST_F(ExternalFunctions, FiveAndSixteenNumbersArriveInOrder) {
    PlaceLibrary("libfixture.so");
    for (int count : {5, 16}) {
        const int32_t index = Define("numbers_" + std::to_string(count) + "_n", count, 0, false);
        ASSERT_GE(index, 0);
        Arguments args(count, 0);
        DLL_Call(nullptr, nullptr, index, count, args.values.data(), &result_);
        EXPECT_EQ(result_.real, ExpectedDigits(count)) << count;
    }
}

// A text result is copied at once: the library's buffer changes on the next call. A null text
// reads as the empty string.
TEST_F(ExternalFunctions, TextResultsAreCopiesAndNullIsEmpty) {
    PlaceLibrary("libfixture.so");
    const int32_t index = Define("shape_1_0_t", 1, 0, true);
    Arguments first(1, 0);
    DLL_Call(nullptr, nullptr, index, 1, first.values.data(), &result_);
    RValue kept;
    Value_InitCopy(&kept, &result_);
    RValue seven;
    Value_InitReal(&seven, 7);
    DLL_Call(nullptr, nullptr, index, 1, &seven, &result_);
    EXPECT_STREQ(kept.str->text, "1");
    EXPECT_STREQ(result_.str->text, "7");
    Value_Free(&kept);

    DLL_Call(nullptr, nullptr, Define("null_text", 0, 0, true), 0, nullptr, &result_);
    ASSERT_EQ(Value_Kind(&result_), VALUE_STRING);
    EXPECT_TRUE(result_.str == nullptr || result_.str->text == nullptr || result_.str->text[0] == '\0');
}

// Calls that must not reach the library: a count other than the definition's, "-ext", a freed
// library, an index nobody defined. Each leaves the real 0.
TEST_F(ExternalFunctions, CallsThatNeverReachTheLibraryLeaveZero) {
    PlaceLibrary("libfixture.so");
    const int32_t counter = Define("count_calls", 0, 0, false);
    ASSERT_GE(counter, 0);
    DLL_Call(nullptr, nullptr, counter, 0, nullptr, &result_);
    const double calls = result_.real;
    RValue extra;
    Value_InitReal(&extra, 1);
    DLL_Call(nullptr, nullptr, counter, 1, &extra, &result_);
    EXPECT_EQ(result_.real, 0);
    DLL_SetCallsDisabled(true);
    DLL_Call(nullptr, nullptr, counter, 0, nullptr, &result_);
    EXPECT_EQ(result_.real, 0);
    DLL_SetCallsDisabled(false);
    DLL_Call(nullptr, nullptr, 9999, 0, nullptr, &result_);
    EXPECT_EQ(result_.real, 0);
    DLL_Call(nullptr, nullptr, -1, 0, nullptr, &result_);
    EXPECT_EQ(result_.real, 0);
    DLL_Call(nullptr, nullptr, counter, 0, nullptr, &result_);
    EXPECT_EQ(result_.real, calls + 1) << "none of the refused calls ran";

    DLL_Free(DLL_GetFunction(counter)->path.c_str());
    DLL_Call(nullptr, nullptr, counter, 0, nullptr, &result_);
    EXPECT_EQ(result_.real, 0);
    // Defined again, the library is loaded anew (its counter starts over).
    EXPECT_EQ(Define("count_calls", 0, 0, false), counter);
    DLL_Call(nullptr, nullptr, counter, 0, nullptr, &result_);
    EXPECT_EQ(result_.real, 1);
}

TEST_F(ExternalFunctions, DefinitionsAreReusedAndRefusedWithReasons) {
    PlaceLibrary("libfixture.so");
    ReportCapture capture;
    const int32_t first = Define("shape_2_0_n", 2, 0, false);
    EXPECT_EQ(Define("shape_2_0_n", 2, 1, false), first);
    EXPECT_EQ(DLL_GetFunction(first)->argumentKinds[0], 1) << "the second definition's kinds replace the first's";
    EXPECT_EQ(Define("numbers_16_n", 17, 0, false), -1);
    EXPECT_TRUE(Contains(capture.Lines(), "function numbers_16_n has too many parameters (limit 16) - has 17"));
    EXPECT_EQ(Define("numbers_5_n", 5, 1u << 2, false), -1);
    EXPECT_TRUE(Contains(capture.Lines(), "function numbers_5_n has more than 4 parameters and they are not all numbers"));
    EXPECT_EQ(Define("absent", 2, 2, false), -1);
    EXPECT_TRUE(Contains(capture.Lines(), "Could not find function \"absent\" in \"" + (game_ / "libfixture.so").string() +
                                              "\" with argument types [0, 1]."));
}

TEST_F(ExternalFunctions, DefiningRegisterCallbacksHandsOverTheRunnersCallbacks) {
    PlaceLibrary("libfixture.so");
    const int32_t check = Define("callbacks_registered", 0, 0, false);
    DLL_Call(nullptr, nullptr, check, 0, nullptr, &result_);
    EXPECT_EQ(result_.real, 0);
    ASSERT_GE(Define("RegisterCallbacks", 4, 0xf, false), 0);
    DLL_Call(nullptr, nullptr, check, 0, nullptr, &result_);
    EXPECT_EQ(result_.real, 1);
}

// Libraries come from the game's folder alone, under the names a library of that stem takes here.
TEST_F(ExternalFunctions, LibrariesLoadFromTheGameFolderOnly) {
    ReportCapture capture;
    PlaceLibrary("mylib_x64.so");
    EXPECT_GE(Define("count_calls", 0, 0, false, "mylib.dll"), 0);

    // A library written to the save area would run as native code: it is never loaded.
    const std::filesystem::path save = root_ / "save";
    PlaceLibrary("saved.so", save);
    SavePaths_SetSavePrefix(save.string() + "/");
    EXPECT_EQ(Define("count_calls", 0, 0, false, "saved.so"), -1);
    SavePaths_SetSavePrefix("");
    EXPECT_EQ(Define("count_calls", 0, 0, false, "../save/saved.so"), -1);
    EXPECT_EQ(Define("count_calls", 0, 0, false, (save / "saved.so").c_str()), -1);

    // A file that is no library: the loader's reason and the diagnosis.
    std::ofstream(game_ / "broken.so") << std::string(100, 'x');
    EXPECT_EQ(Define("count_calls", 0, 0, false, "broken.so"), -1);
    EXPECT_TRUE(Contains(capture.Lines(), "dlopen(\"" + (game_ / "broken.so").string() +
                                              "\") for function \"count_calls\" failed (\""));
    EXPECT_TRUE(Contains(capture.Lines(), "\"). The file is not a valid DLL (expected a 0x5a4d signature, got 0x7878)."));
}

std::string ElfHead(uint8_t elfClass, uint16_t machine) {
    std::string bytes(128, '\0');
    bytes.replace(0, 4, "\x7f" "ELF");
    bytes[4] = char(elfClass);
    bytes[18] = char(machine & 0xff);
    bytes[19] = char(machine >> 8);
    return bytes;
}

std::string PortableHead(uint32_t peOffset, const std::string& at) {
    std::string bytes(256, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    for (int i = 0; i < 4; ++i) bytes[size_t(60 + i)] = char(peOffset >> (8 * i));
    if (peOffset + at.size() <= bytes.size()) bytes.replace(peOffset, at.size(), at);
    return bytes;
}

TEST_F(ExternalFunctions, DiagnosisTellsWhyAFileIsNoLibraryHere) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string diagnosis;
    };
    const std::vector<Case> cases = {
        {"empty", "", "The file is empty."},
        {"tiny", std::string(64, 'a'), "The file is too small to be a valid DLL."},
        {"64-bit x86 ELF", ElfHead(2, 62), ""},
        {"32-bit x86 ELF", ElfHead(1, 3), "Machine type mismatch - DLL is type 3 (x86/I386), game is type 62 (x64/AMD64)."},
        {"ARM ELF", ElfHead(1, 40), "Possible machine type mismatch - DLL is type 40 (ARM), game is type 62 (x64/AMD64)."},
        {"Mac binary", std::string("\xcf\xfa\xed\xfe", 4) + std::string(100, '\0'),
         "The file is not a valid DLL (expected a 0x5a4d signature, got 0xfacf). Looks like a Mac binary (DyLib)."},
        {"header past the end", PortableHead(250, ""),
         "The file is not a valid DLL (file size of 256B is too small to fit a PE header at reported offset 250)."},
        {"wrong header", PortableHead(128, "PX"),
         "The file is not a valid DLL (expected PE header at offset 128 to start with 0x00004550, got 0x00005850)."},
        {"32-bit Windows", PortableHead(128, std::string("PE\0\0\x4c\x01", 6)),
         "Machine type mismatch - DLL is type 332 (x86/I386), game is type 34404 (x64/AMD64)."},
    };
    for (const Case& c : cases) {
        const std::filesystem::path file = game_ / "probe.bin";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(DLL_DiagnoseFile(file.string()), c.diagnosis) << c.what;
    }
    EXPECT_EQ(DLL_DiagnoseFile((game_ / "absent").string()), "File doesn't exist.");
    EXPECT_EQ(DLL_DiagnoseFile(game_.string()), "Path points to a directory, not a file.");
}

TEST_F(ExternalFunctions, PreGraphicsHookCallsTheFirstLibraryFound) {
    PlaceLibrary("libfixture.so");
    EXPECT_EQ(DLL_RunPreGraphicsInit("absent.so||libfixture.so", "PreGraphicsInitialisation", "early"), 0);
    DLL_Call(nullptr, nullptr, Define("read_hook_argument", 0, 0, true), 0, nullptr, &result_);
    EXPECT_STREQ(result_.str->text, "early");

    ReportCapture capture;
    EXPECT_EQ(DLL_RunPreGraphicsInit("absent.so|../game/absent.so", "PreGraphicsInitialisation", ""), -1);
    EXPECT_TRUE(Contains(capture.Lines(), "Failed to initialized extension, tried files: absent.so|../game/absent.so.\n"));
}

}  // namespace
