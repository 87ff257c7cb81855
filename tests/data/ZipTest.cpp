/*
 * Exercises the zip built-ins from the call to the files on disk: building and saving an archive,
 * and extracting one at once or as an asynchronous task. Test archives are made in memory by
 * MakeArchive, then altered by Patched or WithDeclaredSize where a damaged one is wanted. A direct
 * unzip answers with the number of entries, or 0 on failure; a save or an asynchronous unzip
 * answers with an id, and pump.Run() later gives an event with that id and 0 or -1. The extraction
 * limits are global, so the fixture puts the defaults back after each test.
 */
#include "data/buffers/AsyncSaveLoad.h"
#include "data/zip/ZipBuiltins.h"
#include "data/zip/ZipExtract.h"
#include "data/zip/ZipFile.h"
#include "data/zip/ZipLimits.h"

#include "data/AsyncBuiltinCalls.h"
#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <set>
#include <string>
#include <vector>

namespace {

const std::string kError = "ERROR!!! :: ";

struct ArchiveEntry {
    std::string name;
    std::string content;
    // For a Link, `content` is the path it points to; for a Folder it is not used.
    enum Kind { File, Folder, Link } kind = File;
};

// An archive made by the library itself, in memory; stored entries skip the compressor, whose set-up
// per entry dominates an archive of many tiny ones.
std::string MakeArchive(const std::vector<ArchiveEntry>& entries, bool stored = false) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty source that libzip grows as it writes, in place of a file on disk.
    zip_source_t* output = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(output, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    EXPECT_NE(archive, nullptr);
    if (!archive) return std::string();
    // The archive owns its source and releases it on close. This extra reference keeps the written
    // bytes readable afterwards, and zip_source_free below gives it up.
    zip_source_keep(output);
    for (const ArchiveEntry& entry : entries) {
        if (entry.kind == ArchiveEntry::Folder) {
            EXPECT_GE(zip_dir_add(archive, entry.name.c_str(), 0), 0) << entry.name;
            continue;
        }
        // The source points into the entry's own text without copying it, and the text is read
        // only by zip_close, so `entries` must stay alive and unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, 0);
        EXPECT_GE(index, 0) << entry.name;
        if (stored) zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        // A zip has no entry type for links: the upper 16 bits of the external attributes hold the
        // Unix mode, and 0120777 is the mode of a symbolic link.
        if (entry.kind == ArchiveEntry::Link)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, 0120777u << 16);
    }
    // Closing is what writes the archive into `output`; before this there is nothing to read back.
    EXPECT_EQ(zip_close(archive), 0);
    zip_stat_t stat;
    zip_source_stat(output, &stat);
    std::string bytes(stat.size, '\0');
    zip_source_open(output);
    zip_source_read(output, bytes.data(), stat.size);
    zip_source_close(output);
    zip_source_free(output);
    return bytes;
}

// Every byte value, so that no byte is lost or changed on the way.
std::string EveryByte(size_t length) {
    std::string bytes(length, '\0');
    // 7 shares no factor with 256, so 256 bytes in a row hold each value once: index 36 gives 252,
    // index 37 gives 259 % 256 = 3. A length below 256 would miss some.
    for (size_t i = 0; i < length; ++i) bytes[i] = char(i * 7 % 256);
    return bytes;
}

// Bytes that do not compress.
std::string Noise(size_t length) {
    std::string bytes(length, '\0');
    // The fixed start makes the same bytes on each run.
    uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // cycles.
        byte = char(state >> 24);
    }
    return bytes;
}

// Replaces every occurrence of the marker in the archive's bytes (its name in both headers).
std::string Patched(std::string bytes, const std::string& marker, const std::string& replacement) {
    // As many bytes are overwritten as the replacement has, so the archive keeps its length and
    // its stored offsets stay right. The replacement must be no longer than the marker.
    for (size_t at = bytes.find(marker); at != std::string::npos; at = bytes.find(marker, at + 1))
        bytes.replace(at, replacement.size(), replacement);
    return bytes;
}

// Sets the uncompressed size of the archive's single entry in its local and central headers.
std::string WithDeclaredSize(std::string bytes, uint32_t size) {
    const auto put = [&bytes](size_t at, uint32_t value) {
        // Zip headers store numbers with the lowest byte first: 10 is written as 0A 00 00 00.
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xff);
    };
    // The single entry's local header begins at byte 0, so its uncompressed size sits at offset 22
    // of the whole text. In the central header, found by its signature, the same field is at
    // offset 24. Both must change, or the two headers would contradict each other.
    put(22, size);  // local header
    const size_t central = bytes.find(std::string("PK\x01\x02", 4));
    EXPECT_NE(central, std::string::npos);
    if (central != std::string::npos) put(central + 24, size);
    return bytes;
}

class Zip : public AsyncBuiltinCalls {
protected:
    Zip() : AsyncBuiltinCalls(Zip_Builtins()) {}
    void TearDown() override {
        // Some tests lower the limits, and the tests that follow in the same process would inherit
        // them.
        Zip_SetLimits(ZipLimits{});
        AsyncBuiltinCalls::TearDown();
    }

    // A new zip, kept alive by the test.
    TVZipFile* Create() {
        const RValue& answer = Call("zip_create", {});
        TVZipFile* zip = TVZipFile::FromValue(&answer);
        EXPECT_NE(zip, nullptr);
        return zip;
    }
    // `name` is the path inside the archive and `source` the file on disk. The answer is 0 when
    // the file is added and -1 when it is refused.
    double AddFile(TVZipFile* zip, const char* name, const char* source) {
        RValue value;
        Value_InitObject(&value, zip);
        return RealWith("zip_add_file", {value, StringValue(name), StringValue(source)});
    }
    double SaveZip(TVZipFile* zip, const char* path) {
        RValue value;
        Value_InitObject(&value, zip);
        return RealWith("zip_save", {value, StringValue(path)});
    }
    double Unzip(const char* archive, const char* destination) {
        return RealWith("zip_unzip", {StringValue(archive), StringValue(destination)});
    }
    double UnzipAsync(const char* archive, const char* destination) {
        return RealWith("zip_unzip_async", {StringValue(archive), StringValue(destination)});
    }

    // Every file and folder under the test's world.
    std::set<std::string> World() const {
        // Only paths are collected, so comparing two of these sets shows entries that came or
        // went, not contents that changed.
        std::set<std::string> paths;
        for (const auto& entry : fs::recursive_directory_iterator(root)) paths.insert(entry.path().string());
        return paths;
    }
};

TEST_F(Zip, ASaveOfNothingPostsNothingAndASecondSaveWaitsForTheFirst) {
    TVZipFile* zip = Create();
    // A zip without entries is refused at the call, so there is no id and no event to wait for.
    EXPECT_EQ(SaveZip(zip, "empty.zip"), -1);
    EXPECT_TRUE(pump.Run().empty());

    WriteText(game / "a.txt", "a");
    EXPECT_EQ(AddFile(zip, "a.txt", "a.txt"), 0);
    const double id = SaveZip(zip, "out.zip");
    ASSERT_GE(id, 0);
    {
        // The pump has not run yet, so the first save is still pending. A second save and a new
        // file are both refused, since either would touch the zip while it is being saved.
        ReportCapture capture;
        EXPECT_EQ(SaveZip(zip, "out.zip"), -1);
        EXPECT_EQ(AddFile(zip, "b.txt", "a.txt"), -1);
        EXPECT_EQ(capture.Lines(),
                  (std::vector<std::string>{
                      kError +
                          "zip_save() - can't trigger save as a save of the specified zip file is currently in progress\n",
                      kError + "zip_add_file() - can't add new file as specified zip file is currently being saved\n"}));
    }
    // Exactly one event: the refused save posted none.
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(id), 0}}));
    const double again = SaveZip(zip, "out.zip");
    EXPECT_GT(again, id) << "a zip is saved again once its save has ended";
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(again), 0}}));
    int32_t highest = 0, capacity = 0;
    EXPECT_EQ(Buffer_Count(&highest, &capacity), 0) << "the save's buffers went with it";
}

TEST_F(Zip, ArgumentsAreCheckedInOrder) {
    TVZipFile* zip = Create();
    RValue value;
    Value_InitObject(&value, zip);
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* report;
    };
    CallArgs fewer{value, StringValue("a")};
    CallArgs notZip{RealValue(1), StringValue("a"), StringValue("b")};
    CallArgs nameNotText{value, RealValue(1), StringValue("b")};
    CallArgs sourceNotText{value, StringValue("a"), RealValue(1)};
    CallArgs saveNotZip{RealValue(1), StringValue("a")};
    CallArgs saveNotText{value, RealValue(1)};
    // The case that gives zip_save three arguments, the first of them no zip, expects the report
    // about the number: the count is checked before any type.
    const Case cases[] = {
        {"zip_add_file", fewer.values, "zip_add_file() - wrong number of arguments passed to function"},
        {"zip_add_file", notZip.values, "zip_add_file() - first argument should be zip file object"},
        {"zip_add_file", nameNotText.values,
         "zip_add_file() - second argument should be path to destination location in zip file"},
        {"zip_add_file", sourceNotText.values, "zip_add_file() - third argument should be path to source file"},
        {"zip_save", notZip.values, "zip_save() - wrong number of arguments passed to function"},
        {"zip_save", saveNotZip.values, "zip_save() - first argument should be zip file object"},
        {"zip_save", saveNotText.values, "zip_save() - second argument should be output path"},
    };
    for (const Case& c : cases) {
        ReportCapture capture;
        std::vector<RValue> args = c.args;
        EXPECT_EQ(Call(c.name, args).real, -1) << c.report;
        EXPECT_EQ(capture.Lines(), std::vector<std::string>{kError + c.report + "\n"});
    }
    // Within a group both calls are refused. The zip is empty and in.zip was never written, yet
    // the reports name the group.
    Buffer_GroupBegin("g");
    ReportCapture capture;
    EXPECT_EQ(SaveZip(zip, "out.zip"), -1);
    EXPECT_EQ(UnzipAsync("in.zip", "dest"), -1);
    // Closes the group before the checks below, so that it does not reach into later work.
    Buffer_ResetGroup();
    EXPECT_EQ(capture.Lines(),
              (std::vector<std::string>{
                  kError + "zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block\n",
                  kError +
                      "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() "
                      "block\n"}));
    EXPECT_TRUE(pump.Run().empty());
}

TEST_F(Zip, AMissingSourceFailsTheSaveAndWritesNoArchive) {
    WriteText(game / "here.txt", "here");
    TVZipFile* zip = Create();
    AddFile(zip, "here.txt", "here.txt");
    AddFile(zip, "gone.txt", "gone.txt");
    // The missing source does not stop the call itself. It is found while the save runs, and it
    // fails the whole save although here.txt could be read.
    const double id = SaveZip(zip, "out.zip");
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(id), -1}}));
    EXPECT_FALSE(fs::exists(save + "out.zip"));
    EXPECT_NE(console.text.find("Couldn't load file: gone.txt to add to zip: out.zip\n"), std::string::npos);
}

TEST_F(Zip, FilesPastTheByteLimitFailTheSave) {
    // The first number limits the entries, the second the bytes. Each file has 6 bytes and would
    // fit alone; together they make 12, past the 10 allowed.
    Zip_SetLimits({10'000, 10});
    WriteText(game / "a.txt", "123456");
    TVZipFile* zip = Create();
    AddFile(zip, "a.txt", "a.txt");
    AddFile(zip, "b.txt", "a.txt");
    const double id = SaveZip(zip, "out.zip");
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(id), -1}}));
    EXPECT_FALSE(fs::exists(save + "out.zip"));
    EXPECT_NE(console.text.find("its files pass 10 bytes"), std::string::npos) << console.text;
}

TEST_F(Zip, UnzipSkipsFoldersAndEmptyFilesButCountsThem) {
    fs::create_directories(save);
    WriteText(save + "in.zip", MakeArchive({{"dir", "", ArchiveEntry::Folder},
                                            {"a.txt", "alpha"},
                                            {"dir/b.txt", "beta"},
                                            {"empty.txt", ""}}));
    // The count takes in the folder and the empty file, so 4 is the number of entries and not of
    // files written.
    EXPECT_EQ(Unzip("in.zip", "dest"), 4);
    EXPECT_EQ(ReadText(save + "dest/a.txt"), "alpha");
    EXPECT_EQ(ReadText(save + "dest/dir/b.txt"), "beta");
    EXPECT_FALSE(fs::exists(save + "dest/empty.txt"));
    EXPECT_EQ(CountEntries(save + "dest"), 3u) << "two files and the folder of one of them";
}

TEST_F(Zip, AnAsyncUnzipOfAMissingArchivePostsItsIdWithAFailure) {
    const double id = UnzipAsync("missing.zip", "dest");
    // The call does not fail for a missing archive; the event is what tells.
    ASSERT_GE(id, 0);
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(id), -1}}));
    EXPECT_FALSE(fs::exists(save + "dest"));
}

TEST_F(Zip, ASavedArchiveGivesItsFilesBackByteForByte) {
    const std::string binary = EveryByte(300'000);
    WriteText(game / "bin.dat", binary);
    WriteText(game / "first.txt", "first");
    WriteText(game / "second.txt", "second");
    TVZipFile* zip = Create();
    AddFile(zip, "sub/deep/bin.dat", "bin.dat");
    // Two sources under one name: the zip object lists both, and after saving and extracting it is
    // the first one's text that comes back.
    AddFile(zip, "same.txt", "first.txt");
    AddFile(zip, "same.txt", "second.txt");
    EXPECT_EQ(zip->entries.size(), 3u) << "the same name is stored twice";
    const double saved = SaveZip(zip, "out.zip");
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(saved), 0}}));
    ASSERT_TRUE(fs::exists(save + "out.zip"));

    const double extracted = UnzipAsync("out.zip", "async");
    // The same archive is extracted a second time below by the direct call, into another folder,
    // so that both ways are held to the same bytes.
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(extracted), 0}}));
    EXPECT_EQ(Unzip("out.zip", "sync"), 2) << "the library keeps one entry of a name";
    for (const char* folder : {"async", "sync"}) {
        EXPECT_EQ(ReadText(save + folder + "/sub/deep/bin.dat"), binary) << folder;
        EXPECT_EQ(ReadText(save + folder + "/same.txt"), "first") << folder;
    }
}

TEST_F(Zip, HostileArchivesAreRefusedWholeAndWriteNothing) {
    // 2 MiB of one letter compress to very little, so the archives stay small and only the
    // inflated size can break a limit. With 1 << 20 allowed, one entry is already too big. With 3
    // << 20 allowed, the first takes 2097152 of 3145728 bytes and leaves 1048576 for the second,
    // which is why both cases expect the same number in the console.
    const std::string big(2 << 20, 'z');
    struct Case {
        const char* what;
        std::string archive;
        const char* line;  // in the console
        // Cases that give no limits run with the defaults.
        ZipLimits limits = {};
    };
    // The first archive puts a good entry before the bad one: nothing may be written for ok.txt
    // either, so names have to be checked before extraction starts. The truncated archive holds
    // noise, which does not shrink, so a cut at 2000 bytes surely loses the directory at its end.
    const Case cases[] = {
        {"a parent step", MakeArchive({{"ok.txt", "ok"}, {"../evil", "evil"}}), "steps out of its folder"},
        {"a parent step inside a name", MakeArchive({{"a/../../b", "evil"}}), "steps out of its folder"},
        {"a backslash parent step", MakeArchive({{"a\\..\\..\\b", "evil"}}), "steps out of its folder"},
        {"an absolute name", MakeArchive({{"/abs", "evil"}}), "its name is absolute"},
        {"a drive name", MakeArchive({{"C:\\x", "evil"}}), "begins with a drive"},
        {"a NUL in a name", Patched(MakeArchive({{"aQ../../evil", "evil"}}), "aQ", std::string("a\0", 2)),
         "steps out of its folder"},
        {"a symbolic link", MakeArchive({{"link", "../../outside", ArchiveEntry::Link}}), "symbolic link"},
        {"an entry inflating past the limit", MakeArchive({{"big", big}}), "within the 1048576 bytes left",
         {10'000, 1 << 20}},
        {"entries together past the limit", MakeArchive({{"a", big}, {"b", big}}), "within the 1048576 bytes left",
         {10'000, 3 << 20}},
        {"a declared size that is too small", WithDeclaredSize(MakeArchive({{"lie", EveryByte(5000)}}), 10),
         "its size is not the size it declares"},
        {"a declared size that is too large", WithDeclaredSize(MakeArchive({{"lie", EveryByte(5000)}}), 1u << 30),
         "its size is not the size it declares"},
        {"a truncated archive", MakeArchive({{"a.txt", Noise(4000)}}).substr(0, 2000), "Unable to open"},
        {"bytes that are no archive", "this is not an archive at all", "Unable to open"},
    };
    fs::create_directories(save);
    for (const Case& c : cases) {
        Zip_SetLimits(c.limits);
        WriteText(save + "hostile.zip", c.archive);
        // Taken after hostile.zip is written, so the archive itself is not seen as a change.
        const std::set<std::string> before = World();
        console.text.clear();
        EXPECT_EQ(Unzip("hostile.zip", "dest"), 0) << c.what;
        EXPECT_NE(console.text.find(c.line), std::string::npos) << c.what << ": " << console.text;
        // Emptied again so that the asynchronous unzip has to report the reason by itself.
        console.text.clear();
        const double id = UnzipAsync("hostile.zip", "dest");
        EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(id), -1}})) << c.what;
        EXPECT_NE(console.text.find(c.line), std::string::npos) << c.what << ": " << console.text;
        // Not even the folder "dest" may appear.
        EXPECT_EQ(World(), before) << c.what;
    }
}

// Calls the name check directly, without files: it returns null for an accepted name and something
// else for a refused one. A step that is exactly ".." is refused even where the path would stay
// inside, as in "a/..", while "..a" and "b.." are ordinary names. The backslash counts as a
// separator, and the name holding a NUL is built with its length so that it is not cut there.
TEST(ZipEntryNames, OnlyNamesThatStayInTheirFolderAreExtracted) {
    struct Case {
        std::string name;
        bool refused;
    };
    const Case cases[] = {
        {"a.txt", false},         {"sub/deep/a.txt", false}, {"..a/b..", false},       {"a/./b", false},
        {"", true},               {"..", true},              {"a/..", true},           {"a\\..\\b", true},
        {"/etc/passwd", true},    {"\\share\\x", true},      {"c:x", true},            {"Z:/x", true},
        {std::string("a\0b", 3), true},
    };
    for (const Case& c : cases) EXPECT_EQ(Zip_RefuseEntryName(c.name) != nullptr, c.refused) << c.name;
}

TEST_F(Zip, AnArchiveOfTooManyEntriesIsRefusedBeforeAnyIsRead) {
    std::vector<ArchiveEntry> entries(100'000);
    // Numbered names keep the entries apart, because libzip refuses to add a name twice unless
    // told to overwrite.
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = {std::to_string(i), "x"};
    fs::create_directories(save);
    WriteText(save + "many.zip", MakeArchive(entries, true));
    const std::set<std::string> before = World();
    EXPECT_EQ(Unzip("many.zip", "dest"), 0);
    const double id = UnzipAsync("many.zip", "dest");
    EXPECT_EQ(pump.Run(), (std::vector<SaveLoadEvent>{{int32_t(id), -1}}));
    EXPECT_EQ(World(), before);
    // The default limit of 10000 applies here, as the test sets none, and the archive holds ten
    // times as many.
    EXPECT_NE(console.text.find("many.zip holds more than 10000 entries"), std::string::npos);
}

}  // namespace
