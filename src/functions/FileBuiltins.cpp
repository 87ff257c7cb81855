/*
 * Lets scripts work with binary and text files through small numbered handles, and registers these
 * builtins along with the related families. Each kind has its own slots and open states, so one
 * number can name a binary and a text file at the same time. Opening takes the lowest free slot;
 * later calls turn argument 0 back into that slot and report a handle that does not fit. File_Init
 * resets the slots and registers the functions, and File_CloseAll empties every slot that is still
 * open.
 */
#include "functions/FileBuiltins.h"

#include "data/files/Directory.h"
#include "data/files/LoadSave.h"
#include "data/files/LoadSaveFile.h"
#include "data/zip/ZipBuiltins.h"
#include "functions/FileSystemBuiltins.h"
#include "functions/HttpBuiltins.h"
#include "functions/IniBuiltins.h"
#include "functions/JSONBuiltins.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"

#include <cstdio>
#include <span>
#include <string>

namespace {

// Leaves handles 1 to 31, so at most 31 files of each kind are open at once.
constexpr int kSlots = 32;  // slot 0 is never used

// The read and write checks each refuse only the opposite mode named here, so any other number
// passes both.
enum BinaryMode : int32_t { BINARY_READ = 0, BINARY_WRITE = 1 };
// Files opened for appending count as TEXT_WRITING too. TextArg wants an exact match, so no text
// file can be both read and written through one handle.
enum TextState : int32_t { TEXT_CLOSED = 0, TEXT_READING = 1, TEXT_WRITING = 2 };

struct FileSlot {
    std::string path;  // resolved, or "FileFromString"
    // Text slots leave this at 0; their direction is held in s_textState.
    int32_t mode;      // binary files: 0 read, 1 write, 2 read and write
    LoadSaveFile* file;
};

FileSlot s_binary[kSlots];
// Whether a slot is in use is decided by this flag, and for text files by s_textState, not by the
// file pointer. Slot and state must therefore change together.
bool s_binaryOpen[kSlots];
FileSlot s_text[kSlots];
int32_t s_textState[kSlots];

// Handles come from scripts as any number, so this must be tested before a table is indexed with
// one.
bool InRange(int32_t handle) { return handle >= 1 && handle < kSlots; }

// The lowest free handle; otherwise reported and -1.
template <typename IsFree>
int32_t FreeHandle(IsFree isFree) {
    // Nothing is reserved: until the caller marks the slot as open, the next search returns the
    // same handle again.
    for (int32_t handle = 1; handle < kSlots; ++handle) {
        if (isFree(handle)) return handle;
    }
    Error_ReportText("Cannot open another file (maximum exceeded).");
    return -1;
}

// Closes the file and empties the slot, but leaves the open state to the caller, because the two
// tables keep it differently.
void CloseSlot(FileSlot& slot) {
    LoadSaveFile::Close(slot.file);
    slot = {std::string(), 0, nullptr};
}

// The open binary file of argument 0; otherwise reported and null.
FileSlot* BinaryArg(const RValue* args, const char* report) {
    const int32_t handle = Value_GetArgInt32(args, 0);
    if (InRange(handle) && s_binaryOpen[handle]) return &s_binary[handle];
    Error_ReportText(report);
    return nullptr;
}

constexpr const char* kNotOpened = "File is not opened.";

void file_bin_open(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Set first, so that each early return below gives the script -1.
    Value_SetReal(&result, -1);
    const int32_t handle = FreeHandle([](int32_t h) { return !s_binaryOpen[h]; });
    if (handle < 0) return;
    const char* name = Value_GetArgString(args, 0);
    const int32_t mode = Value_GetArgInt32(args, 1);
    // An existing file is opened where it is found; a name found nowhere is resolved to a path in
    // the save area.
    std::string path = LoadSave_ExistingPath(name);
    if (path.empty()) path = LoadSave_SavePath(name);
    if (mode != BINARY_READ) File_CreateDirectoryForFile(path.c_str());
    LoadSaveFile* file = LoadSaveFile::Open(path.c_str(), mode == BINARY_READ ? "rb" : mode == BINARY_WRITE ? "wb" : "rw");
    if (!file) {
        g_DebugConsole->Output("Error opening binary file %s\n", name);
        return;
    }
    // The slot is filled and marked only once the file is open, so a failed open uses up no
    // handle.
    s_binary[handle] = {std::move(path), mode, file};
    s_binaryOpen[handle] = true;
    Value_SetReal(&result, handle);
}

void file_bin_rewrite(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    FileSlot* slot = BinaryArg(args, "Trying to rewrite unopened file.");
    if (!slot) return;
    LoadSaveFile::Close(slot->file);
    // Reopens the path kept in the slot with a mode that empties the file, while the script's
    // handle stays the same. Since the mode becomes write, file_bin_read_byte refuses the file
    // from here on, even if it was opened for reading.
    slot->file = LoadSaveFile::Open(slot->path.c_str(), "wb+");
    slot->mode = BINARY_WRITE;
}

void file_bin_close(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    FileSlot* slot = BinaryArg(args, "Trying to close unopened file.");
    if (!slot) return;
    CloseSlot(*slot);
    // BinaryArg returns a pointer into s_binary, so the subtraction recovers the handle.
    s_binaryOpen[slot - s_binary] = false;
}

void file_bin_position(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (FileSlot* slot = BinaryArg(args, kNotOpened)) Value_SetReal(&result, slot->file->Tell());
}

void file_bin_size(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    FileSlot* slot = BinaryArg(args, kNotOpened);
    if (!slot) return;
    // The size is what Seek returns for the end of the file. The position is saved before and
    // restored after, so asking for the size does not disturb reading or writing.
    const int position = slot->file->Tell();
    Value_SetReal(&result, slot->file->Seek(0, 2));
    slot->file->Seek(position, 0);
}

void file_bin_seek(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (FileSlot* slot = BinaryArg(args, kNotOpened)) slot->file->Seek(Value_GetArgInt32(args, 1), 0);
}

void file_bin_read_byte(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    FileSlot* slot = BinaryArg(args, kNotOpened);
    if (!slot) return;
    // Stored before the read, so a failed read gives 0 besides the report. A handle that is not
    // open returns earlier and leaves the result untouched.
    Value_SetReal(&result, 0);
    uint8_t byte = 0;
    if (slot->mode == BINARY_WRITE || slot->file->ReadBytes(&byte, 1, 1) != 1) {
        Error_ReportText("Error reading byte.");
        return;
    }
    Value_SetReal(&result, byte);
}

void file_bin_write_byte(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    FileSlot* slot = BinaryArg(args, kNotOpened);
    // Writing to a file opened for reading is ignored without a report, whereas a handle that is
    // not open has been reported by BinaryArg.
    if (!slot || slot->mode == BINARY_READ) return;
    // Only the low 8 bits are kept: 257 writes 1, and -1 writes 255.
    const auto byte = uint8_t(Value_GetArgInt32(args, 1));
    slot->file->WriteBytes(&byte, 1, 1);
}

// Opens a text file into the lowest free handle: its handle, or -1.
template <typename Open>
void OpenText(RValue& result, TextState state, Open open) {
    Value_SetReal(&result, -1);
    const int32_t handle = FreeHandle([](int32_t h) { return s_textState[h] == TEXT_CLOSED; });
    // Tested before the callback runs, so that with no free handle no file or directory is
    // created.
    if (handle < 0) return;
    std::string path;
    // The callback supplies both the file and its path. It returns null on failure and logs the
    // cause itself, since nothing is reported here.
    LoadSaveFile* file = open(&path);
    if (!file) return;
    s_text[handle] = {std::move(path), 0, file};
    s_textState[handle] = state;
    Value_SetReal(&result, handle);
}

LoadSaveFile* OpenOrLog(const std::string& path, const char* mode) {
    LoadSaveFile* file = LoadSaveFile::Open(path.c_str(), mode);
    if (!file) g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
    return file;
}

void file_text_open_read(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    OpenText(result, TEXT_READING, [args](std::string* path) -> LoadSaveFile* {
        const char* name = Value_GetArgString(args, 0);
        *path = LoadSave_ExistingPath(name);
        // Logged here with the script's name for the file, because there is no resolved path that
        // OpenOrLog could show.
        if (path->empty()) {
            g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
            return nullptr;
        }
        return OpenOrLog(*path, "rt");
    });
}

void file_text_open_write(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    OpenText(result, TEXT_WRITING, [args](std::string* path) {
        *path = LoadSave_SavePath(Value_GetArgString(args, 0));
        // The directories must exist first: opening a file for writing does not create them.
        File_CreateDirectoryForFile(path->c_str());
        return OpenOrLog(*path, "w");
    });
}

void file_text_open_append(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    OpenText(result, TEXT_WRITING, [args](std::string* path) {
        const char* name = Value_GetArgString(args, 0);
        *path = LoadSave_SavePath(name);
        // A file that only the game has is first copied into the save area, and appended to there.
        if (!LoadSave_SaveFileExists(name) && LoadSave_BundleFileExists(name)) {
            int size = 0;
            // The buffer belongs to this function once read, so it is freed after the copy is
            // written. If nothing could be read, the append goes on without the game's content.
            if (char* bytes = LoadSave_ReadBundleFile(name, &size)) {
                LoadSave_WriteSaveFile(name, bytes, size);
                MemoryManager_Free(bytes);
            }
        }
        File_CreateDirectoryForFile(path->c_str());
        return OpenOrLog(*path, "a+");
    });
}

void file_text_open_from_string(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    OpenText(result, TEXT_READING, [args](std::string* path) -> LoadSaveFile* {
        // Other kinds are refused instead of being converted to text, so passing a number gives
        // -1.
        if (Value_Kind(&args[0]) != VALUE_STRING) {
            g_DebugConsole->Output("ERROR!!! :: wrong type for filename\n");
            return nullptr;
        }
        *path = "FileFromString";
        return LoadSaveFile::OpenFromText(Value_GetArgString(args, 0));
    });
}

void file_text_close(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t handle = Value_GetArgInt32(args, 0);
    if (!InRange(handle)) {
        Error_ReportText("Trying to close text file that has not been opened.");
        return;
    }
    // Closing an unused handle is silent, so a second close does nothing. If the handle has been
    // given out again in the meantime, the close hits the newer file.
    if (s_textState[handle] == TEXT_CLOSED) return;
    CloseSlot(s_text[handle]);
    s_textState[handle] = TEXT_CLOSED;
}

// The text file of argument 0 when it is in the state; otherwise reported and null.
LoadSaveFile* TextArg(const RValue* args, TextState state) {
    const int32_t handle = Value_GetArgInt32(args, 0);
    if (InRange(handle) && s_textState[handle] == state) return s_text[handle].file;
    Error_ReportText(state == TEXT_READING ? "File is not opened for reading." : "File not opened for writing.");
    return nullptr;
}

bool IsLineEnd(int c) { return c == '\r' || c == '\n'; }

void file_text_read_string(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    LoadSaveFile* file = TextArg(args, TEXT_READING);
    if (!file) return;
    std::string line;
    for (;;) {
        const int c = file->ReadChar();
        if (IsLineEnd(c)) {
            // The line end stays to be read by file_text_readln.
            file->Seek(-1, 1);
            break;
        }
        // Characters of value 255 are left out of the text. They do not end the loop; only a line
        // end or IsEof does.
        if (c != 255) line += char(c);
        if (file->IsEof()) break;
    }
    Value_SetString(&result, line.c_str());
}

void file_text_read_real(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    LoadSaveFile* file = TextArg(args, TEXT_READING);
    if (!file) return;
    // Stays 0 if ReadReal stores nothing, so the script then gets 0.
    double value = 0;
    file->ReadReal(&value);
    Value_SetReal(&result, value);
}

void file_text_readln(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    LoadSaveFile* file = TextArg(args, TEXT_READING);
    if (!file) return;
    std::string line;
    while (!file->IsEof()) {
        const int c = file->ReadChar();
        // The line end is part of the returned text. After file_text_read_string this gives just
        // what was left of the line, often only the line end.
        line += char(c);
        if (c == '\n') break;
    }
    Value_SetString(&result, line.c_str());
}

// One body for file_text_eof and file_text_eoln. Both need a file opened for reading; for one
// being written, TextArg reports and the result is untouched.
template <int (LoadSaveFile::*Test)() const>
void TextTest(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (LoadSaveFile* file = TextArg(args, TEXT_READING)) Value_SetReal(&result, (file->*Test)());
}

void file_text_write_string(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (LoadSaveFile* file = TextArg(args, TEXT_WRITING)) file->WriteText(Value_GetArgString(args, 1));
}

void file_text_write_real(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    LoadSaveFile* file = TextArg(args, TEXT_WRITING);
    if (!file) return;
    char text[64];
    // %g keeps six significant digits, so 1234567 is written as 1.23457e+06. The trailing space
    // separates it from a number written next.
    std::snprintf(text, sizeof text, "%g ", Value_GetArgReal(args, 1));
    file->WriteText(text);
}

void file_text_writeln(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Writes both characters on every platform. Reading back, file_text_read_string stops at the
    // first and file_text_readln ends after the second.
    if (LoadSaveFile* file = TextArg(args, TEXT_WRITING)) file->WriteText("\r\n");
}

constexpr BuiltinFunctionRecord kFileBuiltins[] = {
    {"file_bin_open", file_bin_open, 2},
    {"file_bin_rewrite", file_bin_rewrite, 1},
    {"file_bin_close", file_bin_close, 1},
    {"file_bin_position", file_bin_position, 1},
    {"file_bin_size", file_bin_size, 1},
    {"file_bin_seek", file_bin_seek, 2},
    {"file_bin_read_byte", file_bin_read_byte, 1},
    {"file_bin_write_byte", file_bin_write_byte, 2},
    {"file_text_open_read", file_text_open_read, 1},
    {"file_text_open_write", file_text_open_write, 1},
    {"file_text_open_append", file_text_open_append, 1},
    {"file_text_open_from_string", file_text_open_from_string, 1},
    {"file_text_close", file_text_close, 1},
    {"file_text_read_string", file_text_read_string, 1},
    {"file_text_read_real", file_text_read_real, 1},
    {"file_text_readln", file_text_readln, 1},
    {"file_text_eof", TextTest<&LoadSaveFile::IsEof>, 1},
    {"file_text_eoln", TextTest<&LoadSaveFile::IsEoln>, 1},
    {"file_text_write_string", file_text_write_string, 2},
    {"file_text_write_real", file_text_write_real, 2},
    {"file_text_writeln", file_text_writeln, 1},
};

}  // namespace

void File_Init() {
    for (int handle = 0; handle < kSlots; ++handle) {
        // Empties the slots without closing anything, so files still open must go through
        // File_CloseAll before this runs again.
        s_binary[handle] = s_text[handle] = {std::string(), 0, nullptr};
        s_binaryOpen[handle] = false;
        s_textState[handle] = TEXT_CLOSED;
    }
    FileSystem_EndSearch();
    const std::span<const BuiltinFunctionRecord> families[] = {kFileBuiltins, FileSystem_Builtins(), Ini_Builtins(), HTTP_Builtins,
                                                                JSON_Builtins, Zip_Builtins()};
    for (std::span<const BuiltinFunctionRecord> family : families) Code_Function_AddAll(family);
}

void File_CloseAll() {
    for (int handle = 0; handle < kSlots; ++handle) {
        // The open state is tested first, so CloseSlot never sees an unused slot. Slot 0 is
        // visited too but is never marked open.
        if (s_binaryOpen[handle]) CloseSlot(s_binary[handle]);
        s_binaryOpen[handle] = false;
        // A text file's writes are not kept: it is let go without being written back.
        if (s_textState[handle] != TEXT_CLOSED) {
            // CloseSlot does not fit here because it goes through Close, as file_text_close does;
            // the slot is therefore emptied by hand after Discard.
            LoadSaveFile::Discard(s_text[handle].file);
            s_text[handle] = {std::string(), 0, nullptr};
        }
        s_textState[handle] = TEXT_CLOSED;
    }
}
