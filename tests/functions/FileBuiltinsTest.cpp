/*
 * Runs the file, folder, ini, name and parameter builtins by name against real folders on disk: a
 * game folder, a save area and a place outside both. Most tests put files in place directly, call
 * builtins through the fixture's helpers, and then check three things: the answer, what lies on
 * disk afterwards, and the messages. Reports beginning with ERROR!!! land in a ReportCapture while
 * one is alive and in console.text otherwise. Open handles and the current ini are state shared by
 * successive calls, so the order of the calls within a test matters.
 */
#include "functions/FileBuiltins.h"

#include "data/files/Parameters.h"

#include "BuiltinCalls.h"
#include "CallArgs.h"
#include "data/SandboxFixture.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class FileBuiltins : public BuiltinCalls, protected SandboxWorld {
protected:
    void SetUp() override {
        BuiltinCalls::SetUp();
        EnterWorld();
        File_Init();
    }
    // Closing can still write: File_CloseAll stores binary files and ini_close stores a changed
    // ini. Both therefore run while the sandbox exists, and before the next test can meet leftover
    // handles. Calling ini_close with no ini open just answers an empty text.
    void TearDown() override {
        File_CloseAll();
        Call("ini_close", {});
        LeaveWorld();
        BuiltinCalls::TearDown();
    }

    // Takes strings and numbers mixed, as CallArgs; calls with plain numbers alone go straight to
    // Call.
    const RValue& With(const char* name, CallArgs&& args) { return Call(name, args.values); }

    std::string Text(const char* name, CallArgs&& args) {
        const RValue& answer = With(name, std::move(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_STRING) << name;
        return Value_Kind(&answer) == VALUE_STRING && answer.str->text ? answer.str->text : "";
    }

    // The number or truth a call answers; NaN for other kinds.
    double Number(const char* name, CallArgs&& args) {
        const RValue& answer = With(name, std::move(args));
        const uint32_t kind = Value_Kind(&answer);
        // NaN is unequal to every number, itself included, so an EXPECT_EQ on the result fails
        // when the builtin answered undefined or a string.
        return kind == VALUE_REAL || kind == VALUE_BOOL ? answer.real : std::nan("");
    }

    // Serves the openers with one argument and answers the handle, or -1 on failure. For
    // file_text_open_from_string the argument is the content itself, not a file name.
    double Open(const char* builtin, const char* name) { return Number(builtin, {StringValue(name)}); }
};

TEST_F(FileBuiltins, EveryNameIsRegisteredOnceWithItsCount) {
    const Registration expected[] = {
        {"file_bin_open", 2}, {"file_bin_rewrite", 1}, {"file_bin_close", 1}, {"file_bin_position", 1},
        {"file_bin_size", 1}, {"file_bin_seek", 2}, {"file_bin_read_byte", 1}, {"file_bin_write_byte", 2},
        {"file_text_open_read", 1}, {"file_text_open_write", 1}, {"file_text_open_append", 1},
        {"file_text_open_from_string", 1}, {"file_text_close", 1}, {"file_text_read_string", 1},
        {"file_text_read_real", 1}, {"file_text_readln", 1}, {"file_text_eof", 1}, {"file_text_eoln", 1},
        {"file_text_write_string", 2}, {"file_text_write_real", 2}, {"file_text_writeln", 1},
        {"file_exists", 1}, {"file_delete", 1}, {"file_rename", 2}, {"file_copy", 2}, {"directory_exists", 1},
        {"directory_create", 1}, {"directory_destroy", 1}, {"file_find_first", 2}, {"file_find_next", 0},
        {"file_find_close", 0}, {"file_attributes", 2}, {"filename_name", 1}, {"filename_path", 1},
        {"filename_dir", 1}, {"filename_drive", 1}, {"filename_ext", 1}, {"filename_change_ext", 2},
        {"parameter_count", 0}, {"parameter_string", 1}, {"environment_get_variable", 1}, {"load_csv", 1},
        {"ini_open", 1}, {"ini_open_from_string", 1}, {"ini_close", 0}, {"ini_read_string", 3},
        {"ini_read_real", 3}, {"ini_write_string", 3}, {"ini_write_real", 3}, {"ini_key_exists", 2},
        {"ini_section_exists", 1}, {"ini_key_delete", 2}, {"ini_section_delete", 1},
        {"http_post_string", 2}, {"http_get", 1}, {"http_get_file", 2}, {"http_request", 4},
        {"http_get_request_crossorigin", 0}, {"http_set_request_crossorigin", 1},
        {"json_encode", -1}, {"json_decode", 1}, {"json_stringify", -1}, {"json_parse", 1},
        {"zip_unzip", 2}, {"zip_unzip_async", 2}, {"zip_create", -1}, {"zip_add_file", 3}, {"zip_save", 2},
    };
    ExpectRegisteredOnceInOrder(expected);
    // The total is compared as well, so a builtin added to the registration without a row above
    // makes the test fail.
    EXPECT_EQ(Builtin_Count(), int32_t(std::size(expected)));
}

TEST_F(FileBuiltins, ThirtyOneFilesOfEachKindAtATime) {
    WriteText(game / "a.txt", "x");
    // Handles count up from 1, and one file may be open many times. ASSERT stops at the first
    // wrong handle, since the checks below need a completely full table.
    for (int i = 1; i <= 31; ++i) ASSERT_EQ(Open("file_text_open_read", "a.txt"), i);
    ReportCapture capture;
    EXPECT_EQ(Open("file_text_open_read", "a.txt"), -1);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: Cannot open another file (maximum exceeded).\n"});
    EXPECT_EQ(Number("file_bin_open", {StringValue("a.txt"), RealValue(0)}), 1) << "the binary table is apart";
    // Freeing a handle in the middle of the full table shows that the slot itself is reused. Text
    // files and files made from a string share this table.
    Call("file_text_close", {7});
    EXPECT_EQ(Open("file_text_open_from_string", "x"), 7) << "the lowest free handle";
    for (int i = 1; i <= 31; ++i) Call("file_text_close", {double(i)});
}

TEST_F(FileBuiltins, LinesAreReadWithAndWithoutTheirEnds) {
    // read_string stops in front of a line end and does not step over it, so a second call answers
    // nothing until readln has taken the "\r\n". readln answers the rest of the line with its end,
    // which is why it gives only "\r\n" after "first" but the whole of "last", a line that has no
    // end.
    WriteText(game / "lines.txt", "first\r\nsecond\r\nlast");
    const double f = Open("file_text_open_read", "lines.txt");
    EXPECT_EQ(Text("file_text_read_string", {RealValue(f)}), "first");
    EXPECT_EQ(Number("file_text_eoln", {RealValue(f)}), 1);
    EXPECT_EQ(Text("file_text_read_string", {RealValue(f)}), "") << "the line end stays";
    EXPECT_EQ(Text("file_text_readln", {RealValue(f)}), "\r\n");
    EXPECT_EQ(Text("file_text_read_string", {RealValue(f)}), "second");
    EXPECT_EQ(Text("file_text_readln", {RealValue(f)}), "\r\n");
    EXPECT_EQ(Text("file_text_readln", {RealValue(f)}), "last");
    EXPECT_EQ(Number("file_text_eof", {RealValue(f)}), 1);
    EXPECT_EQ(Text("file_text_readln", {RealValue(f)}), "");

    // The leading blank is skipped and 2.5 is read; what remains is " x", which holds no number
    // and reads as 0.
    const double numbers = Open("file_text_open_from_string", " 2.5 x");
    EXPECT_EQ(Number("file_text_read_real", {RealValue(numbers)}), 2.5);
    EXPECT_EQ(Number("file_text_read_real", {RealValue(numbers)}), 0);
    EXPECT_EQ(Open("file_text_open_read", "missing.txt"), -1);
    EXPECT_EQ(console.text, "ERROR!!! :: Failed to open file: missing.txt\n");
    // The console text gathers over the whole test, so it is emptied to let the next message be
    // compared exactly.
    console.text.clear();
    EXPECT_EQ(Number("file_text_open_from_string", {RealValue(3)}), -1);
    EXPECT_EQ(console.text, "ERROR!!! :: wrong type for filename\n");
}

TEST_F(FileBuiltins, WritesReachTheSaveAreaAtCloseWithTheirLineEnds) {
    const double f = Open("file_text_open_write", "notes/out.txt");
    // A lone "\n" inside a written string becomes "\r\n", so "a\nb" is stored as "a\r\nb".
    With("file_text_write_string", {RealValue(f), StringValue("a\nb")});
    Call("file_text_writeln", {f});
    // write_real keeps six significant digits and adds a blank after each number: 0.1 gives "0.1 "
    // and 1234567 gives "1.23457e+06 ". The same kind of value passed to write_string takes the
    // two-decimal form instead, so 2.5 becomes "2.50" with no blank.
    Call("file_text_write_real", {f, 0.1});
    Call("file_text_write_real", {f, 1234567});
    With("file_text_write_string", {RealValue(f), RealValue(2.5)});
    // Text is held back until the close, so neither the file nor its content can be seen on disk
    // yet.
    EXPECT_FALSE(fs::exists(fs::path(save) / "notes/out.txt"));
    Call("file_text_close", {f});
    EXPECT_EQ(ReadText(fs::path(save) / "notes/out.txt"), "a\r\nb\r\n0.1 1.23457e+06 2.50");

    WriteText(game / "log.txt", "from the game\r\n");
    const double log = Open("file_text_open_append", "log.txt");
    // Opening for append already puts the game's content into the save area, before anything is
    // written. The additions then go to that copy, and the game's own file keeps its old content.
    EXPECT_EQ(ReadText(fs::path(save) / "log.txt"), "from the game\r\n") << "copied into the save area first";
    With("file_text_write_string", {RealValue(log), StringValue("more")});
    Call("file_text_close", {log});
    EXPECT_EQ(ReadText(fs::path(save) / "log.txt"), "from the game\r\nmore");
    EXPECT_EQ(ReadText(game / "log.txt"), "from the game\r\n");
}

TEST_F(FileBuiltins, HandlesInTheWrongStateAreReported) {
    const double reading = Open("file_text_open_from_string", "x");
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* report;
    };
    // The rows cover different wrong states: a handle open for the other direction, numbers in
    // range with nothing open (5 and 3), and numbers outside the range 1 to 31 (0, 32 and 40).
    const Case cases[] = {
        {"file_text_writeln", {reading}, "File not opened for writing."},
        {"file_text_read_string", {5}, "File is not opened for reading."},
        {"file_text_eof", {40}, "File is not opened for reading."},
        {"file_text_close", {0}, "Trying to close text file that has not been opened."},
        {"file_bin_close", {3}, "Trying to close unopened file."},
        {"file_bin_rewrite", {3}, "Trying to rewrite unopened file."},
        {"file_bin_position", {32}, "File is not opened."},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args;
        for (double arg : c.args) args.push_back(RealValue(arg));
        // A new capture for each row keeps one row's report out of the next comparison.
        ReportCapture capture;
        Call(c.name, args);
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{std::string("ERROR!!! :: ") + c.report + "\n"}) << c.name;
    }
    ReportCapture capture;
    // Handle 9 is in range but not open, and text files pass over that without a word. Binary
    // files differ: closing the unopened handle 3 above is reported.
    Call("file_text_close", {9});
    EXPECT_TRUE(capture.Lines().empty()) << "a closed handle in range is closed silently";
}

TEST_F(FileBuiltins, BinaryFilesByMode) {
    WriteText(game / "data.bin", "abc");
    const double read = Number("file_bin_open", {StringValue("data.bin"), RealValue(0)});
    EXPECT_EQ(Number("file_bin_size", {RealValue(read)}), 3);
    EXPECT_EQ(Number("file_bin_read_byte", {RealValue(read)}), 'a');
    EXPECT_EQ(Number("file_bin_position", {RealValue(read)}), 1);
    // Mode 0 is for reading, so this byte must not reach the disk; the missing save copy checked
    // after the close proves it.
    Call("file_bin_write_byte", {read, 'z'});
    // Position 3 is the end of the three bytes. A read there answers 0 and reports, so the answer
    // alone cannot tell the end of the file from a stored zero byte.
    Call("file_bin_seek", {read, 3});
    ReportCapture capture;
    EXPECT_EQ(Number("file_bin_read_byte", {RealValue(read)}), 0);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: Error reading byte.\n"});
    Call("file_bin_close", {read});
    EXPECT_FALSE(fs::exists(fs::path(save) / "data.bin")) << "a file opened for reading is never written";

    // Mode 2 starts from the existing content, here the game's "abc", and allows changes in place.
    // Only the byte at position 1 is replaced: 300 - 256 = 44, which is a comma. The result is
    // stored in the save area.
    const double both = Number("file_bin_open", {StringValue("data.bin"), RealValue(2)});
    Call("file_bin_seek", {both, 1});
    Call("file_bin_write_byte", {both, 300});
    Call("file_bin_close", {both});
    EXPECT_EQ(ReadText(fs::path(save) / "data.bin"), "a,c") << "300 keeps its low byte, 44";

    const double fresh = Number("file_bin_open", {StringValue("data.bin"), RealValue(1)});
    // Closing without a single write still replaces the earlier "a,c" with an empty file.
    Call("file_bin_close", {fresh});
    EXPECT_EQ(ReadText(fs::path(save) / "data.bin"), "") << "mode 1 starts empty";
    EXPECT_EQ(Number("file_bin_open", {StringValue("missing.bin"), RealValue(0)}), -1);
    // This message goes to the console although a capture is alive. The exact comparison also
    // shows that the write to the handle in mode 0 printed nothing there.
    EXPECT_EQ(console.text, "Error opening binary file missing.bin\n");
}

TEST_F(FileBuiltins, AtShutdownBinaryFilesAreWrittenAndTextFilesAreNot) {
    const double binary = Number("file_bin_open", {StringValue("kept.bin"), RealValue(1)});
    Call("file_bin_write_byte", {binary, 'k'});
    const double text = Open("file_text_open_write", "lost.txt");
    With("file_text_write_string", {RealValue(text), StringValue("lost")});
    // Called here in place of the two close builtins, as at shutdown. TearDown calls it once more,
    // by then with nothing left open.
    File_CloseAll();
    EXPECT_EQ(ReadText(fs::path(save) / "kept.bin"), "k");
    EXPECT_FALSE(fs::exists(fs::path(save) / "lost.txt"));
}

TEST_F(FileBuiltins, WholeFilesAreTestedEverywhereAndChangedOnlyInTheSaveArea) {
    fs::create_directories(game / "folder");
    WriteText(game / "game.txt", "g");
    // The file is put in place directly and not through a builtin, so the save folder has to be
    // made first.
    fs::create_directories(save);
    WriteText(fs::path(save) / "mine.txt", "m");
    EXPECT_EQ(Number("file_exists", {StringValue("folder")}), 0) << "folders do not count";
    EXPECT_EQ(Number("directory_exists", {StringValue("folder")}), 1);
    EXPECT_EQ(Number("file_exists", {StringValue("game.txt")}), 1);
    // The game's file can be found but not removed: the delete answers 0 and the file stays.
    // Renaming it answers undefined, which differs from the 0 given below when the target already
    // exists.
    EXPECT_EQ(Number("file_delete", {StringValue("game.txt")}), 0);
    EXPECT_TRUE(fs::exists(game / "game.txt"));
    EXPECT_EQ(Value_Kind(&With("file_rename", {StringValue("game.txt"), StringValue("x.txt")})), VALUE_UNDEFINED);

    // For file_copy 0 means success and -1 a source that cannot be opened, unlike delete and
    // rename, where 1 is success. The copy reads from the game folder, writes to the save area and
    // makes the folder "copies" on the way.
    EXPECT_EQ(Number("file_copy", {StringValue("game.txt"), StringValue("copies/game.txt")}), 0);
    EXPECT_EQ(ReadText(fs::path(save) / "copies/game.txt"), "g");
    EXPECT_EQ(Number("file_copy", {StringValue("none.txt"), StringValue("x.txt")}), -1);
    EXPECT_EQ(console.text, "Unable to open source file none.txt\n");

    // Needs the copy made above as the existing target. Since the refusal leaves mine.txt where it
    // was, the next rename can still succeed.
    EXPECT_EQ(Number("file_rename", {StringValue("mine.txt"), StringValue("copies/game.txt")}), 0)
        << "an existing file is never replaced";
    EXPECT_EQ(Number("file_rename", {StringValue("mine.txt"), StringValue("renamed.txt")}), 1);
    EXPECT_EQ(ReadText(fs::path(save) / "renamed.txt"), "m");
    EXPECT_EQ(Number("file_delete", {StringValue("renamed.txt")}), 1);
    EXPECT_FALSE(fs::exists(fs::path(save) / "renamed.txt"));
    EXPECT_EQ(Number("file_attributes", {StringValue("folder"), RealValue(255)}), 16);
}

// A file to write needs a place in the save area: names the sandbox refuses give no handle, so a
// script never writes into a file that is silently dropped at close.
TEST_F(FileBuiltins, FilesToWriteWithRefusedNamesAreNotOpened) {
    const std::string refused = (outside / "x.bin").string();
    // Modes 1 and 2 and the text writer are tried with each name. Mode 0 is left out because it
    // never writes and so needs no place in the save area.
    for (const std::string& name : {refused, std::string()}) {
        EXPECT_EQ(Number("file_bin_open", {StringValue(name.c_str()), RealValue(1)}), -1) << name;
        EXPECT_EQ(Number("file_bin_open", {StringValue(name.c_str()), RealValue(2)}), -1) << name;
        EXPECT_EQ(Open("file_text_open_write", name.c_str()), -1) << name;
    }
    EXPECT_FALSE(fs::exists(outside / "x.bin"));
}

TEST_F(FileBuiltins, FoldersAreMadeAndRemovedInsideTheSaveAreaOnly) {
    EXPECT_EQ(Number("directory_create", {StringValue("a/b/c")}), 1);
    EXPECT_TRUE(fs::is_directory(fs::path(save) / "a/b/c"));
    std::string deep;
    // Gives 200000 characters, 100000 folders deep. The check for "d" afterwards shows that the
    // refusal comes before the first folder is made, not partway down.
    for (int i = 0; i < 100000; ++i) deep += "d/";
    EXPECT_EQ(Number("directory_create", {StringValue(deep.c_str())}), 0) << "longer than any path";
    EXPECT_FALSE(fs::exists(fs::path(save) / "d"));
    EXPECT_EQ(Number("directory_create", {StringValue((outside / "x").c_str())}), 0);
    // The message is searched for and not compared whole, so the rest of the console text does not
    // matter.
    EXPECT_NE(console.text.find("Error! not allowing file operation with filename"), std::string::npos);
    EXPECT_FALSE(fs::exists(outside / "x"));

    WriteText(outside / "precious", "keep");
    // The link sits inside the folder about to be destroyed and leads to a real folder outside.
    // Removal has to delete the link itself; going through it would delete "precious".
    fs::create_directory_symlink(outside, fs::path(save) / "a/escape");
    With("directory_destroy", {StringValue("a")});
    EXPECT_FALSE(fs::exists(fs::path(save) / "a"));
    EXPECT_EQ(ReadText(outside / "precious"), "keep") << "links inside are never followed";

    WriteText(fs::path(save) / "slot1.sav", "progress");
    const std::string parent = save + "..";
    // These names lead to the save area itself or to its parent. Destroying either would take
    // every saved file with it, so slot1.sav has to survive all the calls.
    for (const char* name : {".", "", "./", parent.c_str()}) With("directory_destroy", {StringValue(name)});
    EXPECT_EQ(ReadText(fs::path(save) / "slot1.sav"), "progress") << "the save area itself is never destroyed";
}

TEST_F(FileBuiltins, SearchesStepThroughTheirNames) {
    WriteText(game / "a.sav", "");
    WriteText(game / "b.sav", "");
    const std::string first = Text("file_find_first", {StringValue("*.sav"), RealValue(0)});
    const std::string second = Text("file_find_next", {});
    // The order in which a folder lists its files is not fixed. When a.sav comes first the second
    // answer has to be b.sav; otherwise the first one has to be.
    EXPECT_EQ(first == "a.sav" ? second : first, "b.sav");
    EXPECT_EQ(Text("file_find_next", {}), "");
    // A finished search keeps answering an empty text, and so does one that has been closed, so a
    // script may ask once too often.
    EXPECT_EQ(Text("file_find_next", {}), "");
    Call("file_find_close", {});
    EXPECT_EQ(Text("file_find_next", {}), "");
    EXPECT_EQ(Text("file_find_first", {StringValue("*.none"), RealValue(0)}), "");
}

TEST_F(FileBuiltins, FileNamesAreTakenApart) {
    struct Case {
        const char* builtin;
        const char* name;
        const char* expected;
    };
    // Both "/" and "\\" separate folders. The extension runs from the last dot of the whole text,
    // even when that dot belongs to a folder, hence ".c/file". filename_path keeps the final
    // separator, filename_dir drops it, and a bare name gives nothing from either unless such a
    // file exists, as tested below.
    const Case cases[] = {
        {"filename_name", "C:\\a\\b.txt", "b.txt"},       {"filename_name", "saves/slot.sav", "slot.sav"},
        {"filename_name", "plain", "plain"},              {"filename_ext", "a/b.c/file", ".c/file"},
        {"filename_ext", "archive.tar.gz", ".gz"},       {"filename_ext", "none", ""},
        {"filename_path", "C:\\a\\b.txt", "C:\\a\\"},     {"filename_dir", "C:\\a\\b.txt", "C:\\a"},
        {"filename_path", "nowhere.txt", ""},             {"filename_dir", "nowhere.txt", ""},
        {"filename_drive", "C:\\a\\b.txt", "C:"},         {"filename_drive", "/a/b", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.builtin, {StringValue(c.name)}), c.expected) << c.builtin << " " << c.name;

    // With the file in place, a bare name is answered with the folder it was found in, here the
    // game folder.
    WriteText(game / "here.txt", "");
    EXPECT_EQ(Text("filename_path", {StringValue("here.txt")}), game.string() + "/");
    EXPECT_EQ(Text("filename_dir", {StringValue("here.txt")}), game.string());
    ReportCapture capture;
    EXPECT_EQ(Text("filename_path", {RealValue(1)}), "");
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: null string passed to filename_path\n"});

    // In each row the first pair is the name and the new extension, and the second pair holds the
    // expected name. An old extension is cut together with its dot and the new one is added as
    // given, so "a.txt" with "png" becomes "apng". A name without a dot gets one when the new
    // extension lacks it, and an empty extension leaves it alone.
    const std::pair<const char*, const char*> changes[][2] = {
        {{"a.txt", ".png"}, {"a.png", nullptr}},   {{"a.txt", "png"}, {"apng", nullptr}},
        {{"readme", "png"}, {"readme.png", nullptr}}, {{"readme", ".png"}, {"readme.png", nullptr}},
        {{"readme", ""}, {"readme", nullptr}},
    };
    for (const auto& change : changes) {
        EXPECT_EQ(Text("filename_change_ext", {StringValue(change[0].first), StringValue(change[0].second)}),
                  change[1].first)
            << change[0].first << " " << change[0].second;
    }
}

TEST_F(FileBuiltins, ParametersAndEnvironment) {
    Parameter_SetAll({"runner", "-game", "data.win"});
    // The program name at index 0 is counted, so three entries have the indexes 0 to 2, and 3 is
    // the first one past the end.
    EXPECT_EQ(Number("parameter_count", {}), 3);
    EXPECT_EQ(Text("parameter_string", {RealValue(1)}), "-game");
    EXPECT_EQ(Text("parameter_string", {RealValue(-1)}), "");
    EXPECT_EQ(Text("parameter_string", {RealValue(3)}), "");
    // The list is set outside the fixture, so it is emptied here to keep it from reaching later
    // tests.
    Parameter_SetAll({});
    setenv("RUNNER_TEST_VARIABLE", "set", 1);
    EXPECT_EQ(Text("environment_get_variable", {StringValue("RUNNER_TEST_VARIABLE")}), "set");
    unsetenv("RUNNER_TEST_VARIABLE");
    EXPECT_EQ(Text("environment_get_variable", {StringValue("RUNNER_TEST_VARIABLE")}), "");

    ReportCapture capture;
    EXPECT_EQ(Number("load_csv", {RealValue(4)}), -1);
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: load_csv - parameter should be a filename\n"});
}

// The ini examples: what is kept, what is dropped, and the text forms of values.
TEST_F(FileBuiltins, IniFilesRoundTripThroughTheSaveArea) {
    // Blanks around a value and anything from ";" on are dropped, so y reads "2". Quotes protect
    // the ";" inside z, and the text after the closing quote is ignored. A key with nothing after
    // "=" is not kept at all.
    WriteText(game / "settings.ini",
              "; written by hand\r\n[a]\r\nx=1\r\ny= 2 ; note\r\nz= 'q;r'  junk\r\nlost=\r\n[b]\r\nn=12abc\r\nw=abc\r\n");
    With("ini_open", {StringValue("settings.ini")});
    EXPECT_EQ(Text("ini_read_string", {StringValue("a"), StringValue("z"), StringValue("")}), "q;r");
    EXPECT_EQ(Text("ini_read_string", {StringValue("a"), StringValue("y"), StringValue("")}), "2");
    EXPECT_EQ(Number("ini_key_exists", {StringValue("a"), StringValue("lost")}), 0);
    // The default is for missing keys, not for bad numbers: "12abc" gives its leading 12, "abc"
    // gives 0, and only the absent key gives 9.
    EXPECT_EQ(Number("ini_read_real", {StringValue("b"), StringValue("n"), RealValue(9)}), 12);
    EXPECT_EQ(Number("ini_read_real", {StringValue("b"), StringValue("w"), RealValue(9)}), 0);
    EXPECT_EQ(Number("ini_read_real", {StringValue("b"), StringValue("none"), RealValue(9)}), 9);
    EXPECT_EQ(Text("ini_read_string", {StringValue("a"), StringValue("none"), RealValue(3)}), "3");
    EXPECT_EQ(Text("ini_read_string", {StringValue("a"), StringValue("none"), RealValue(2.5)}), "2.50");
    // Deleting a key that is not there does not count as a change, so the close below writes no
    // file.
    With("ini_key_delete", {StringValue("a"), StringValue("missing")});
    const std::string unchanged = Text("ini_close", {});
    // ini_close answers the whole ini as text, with the latest section and the latest key first;
    // that is why [b] precedes [a] and z precedes x.
    EXPECT_EQ(unchanged, "[b]\r\nw=\"abc\"\r\nn=\"12abc\"\r\n[a]\r\nz=\"q;r\"\r\ny=\"2\"\r\nx=\"1\"\r\n");
    EXPECT_FALSE(fs::exists(fs::path(save) / "settings.ini")) << "nothing changed, nothing written";

    With("ini_open", {StringValue("settings.ini")});
    // The numbers take different forms: ini_write_real stores 1 with six decimals, while
    // ini_write_string turns 2.5 into "2.50".
    With("ini_write_real", {StringValue("video"), StringValue("scale"), RealValue(1)});
    With("ini_write_string", {StringValue("video"), StringValue("name"), RealValue(2.5)});
    With("ini_section_delete", {StringValue("b")});
    EXPECT_EQ(Number("ini_section_exists", {StringValue("b")}), 0);
    const std::string written = Text("ini_close", {});
    EXPECT_EQ(written, "[video]\r\nname=\"2.50\"\r\nscale=\"1.000000\"\r\n[a]\r\nz=\"q;r\"\r\ny=\"2\"\r\nx=\"1\"\r\n");
    EXPECT_EQ(ReadText(fs::path(save) / "settings.ini"), written);

    With("ini_open", {StringValue("settings.ini")});
    EXPECT_EQ(Text("ini_read_string", {StringValue("video"), StringValue("scale"), StringValue("")}), "1.000000");
    // This section, key and value together act as a command: the ini is written to disk at once,
    // while still open, and nothing is stored under that section. The file is rewritten although
    // no other value changed after the opening, which the reversed order shows.
    With("ini_write_string", {StringValue("SYSTEM_COMMAND"), StringValue("INI_FILE_FLUSH"), StringValue("NOW")});
    EXPECT_EQ(ReadText(fs::path(save) / "settings.ini"),
              "[a]\r\nx=\"1\"\r\ny=\"2\"\r\nz=\"q;r\"\r\n[video]\r\nscale=\"1.000000\"\r\nname=\"2.50\"\r\n")
        << "read back and written again, the first order returns";
    EXPECT_EQ(Number("ini_section_exists", {StringValue("SYSTEM_COMMAND")}), 0);
}

TEST_F(FileBuiltins, IniBuiltinsWithoutAnIniReport) {
    struct Case {
        const char* name;
        const char* report;
        uint32_t kind;
    };
    const Case cases[] = {
        {"ini_read_string", "Trying to read from undefined INI file", VALUE_UNDEFINED},
        {"ini_read_real", "Trying to read from undefined INI file", VALUE_REAL},
        {"ini_key_exists", "Trying to read from undefined INI file", VALUE_UNDEFINED},
        {"ini_section_exists", "Trying to read from undefined INI file", VALUE_UNDEFINED},
        {"ini_write_string", "Trying to write to undefined INI file", VALUE_UNDEFINED},
        {"ini_write_real", "Trying to write to undefined INI file", VALUE_UNDEFINED},
        {"ini_key_delete", "Trying to change undefined INI file", VALUE_UNDEFINED},
        {"ini_section_delete", "Trying to change undefined INI file", VALUE_UNDEFINED},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        // The same three arguments go to every builtin, including those registered with one or
        // two. ini_read_real is the one that still answers a number, the default 4 passed as its
        // third argument.
        const RValue& answer = With(c.name, {StringValue("s"), StringValue("k"), RealValue(4)});
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{std::string("ERROR!!! :: ") + c.report + "\n"}) << c.name;
        EXPECT_EQ(Value_Kind(&answer), c.kind) << c.name;
    }
    {
        ReportCapture capture;
        EXPECT_EQ(Number("ini_read_real", {StringValue("s"), StringValue("k"), RealValue(4)}), 4) << "the default";
    }
    EXPECT_EQ(Text("ini_close", {}), "");

    With("ini_open_from_string", {StringValue("[s]\nk=v\n")});
    With("ini_write_string", {StringValue("s"), StringValue("k"), StringValue("w")});
    EXPECT_EQ(Text("ini_close", {}), "[s]\r\nk=\"w\"\r\n");
    // Counting everything under the home folder would reveal a file written under any name, even
    // though the value was changed before the close.
    EXPECT_EQ(CountEntries(root / "home"), 0u) << "an ini made from a text is never written";
}

}  // namespace
