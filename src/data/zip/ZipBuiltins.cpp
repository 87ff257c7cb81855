/*
 * Lets scripts unpack archives and build new ones. Each function checks its arguments, then hands
 * the work on: unzipping goes to the extraction code with both paths resolved first, while a new
 * archive is a TVZipFile object that gathers entries until zip_save passes it to Zip_Save. The
 * object's saving flag ties adding and saving together, since both are refused while it is set.
 * Zip_Builtins exposes the table that binds script names to functions.
 */
#include "data/zip/ZipBuiltins.h"

#include "data/buffers/AsyncSaveLoad.h"
#include "data/files/LoadSave.h"
#include "data/zip/ZipExtract.h"
#include "data/zip/ZipFile.h"
#include "data/zip/ZipSave.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"

namespace {

bool IsText(const RValue* args, int index) { return Value_Kind(&args[index]) == VALUE_STRING; }

void zip_unzip(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const std::string archive = Zip_ArchivePath(Value_GetArgString(args, 0));
    Value_SetReal(&result, double(Zip_UnzipToDirectory(archive, LoadSave_SavePath(Value_GetArgString(args, 1)))));
}

void zip_unzip_async(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Set first so that the early return below leaves -1, the same result as a request that could
    // not start.
    Value_SetReal(&result, -1);
    if (Buffer_IsGroupOpen()) {
        Error_ReportText(
            "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
        return;
    }
    const std::string archive = Zip_ArchivePath(Value_GetArgString(args, 0));
    Value_SetReal(&result, Zip_UnzipAsync(archive, LoadSave_SavePath(Value_GetArgString(args, 1))));
}

void zip_create(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    int32_t level = argc > 0 ? Value_GetArgInt32(args, 0) : 0;
    // 0 is accepted, and is also what a bad level turns into: 12 logs the line and becomes 0, as
    // if no argument had been given.
    if (level < 0 || level > 9) {
        g_DebugConsole->Output(
            "zip_create() - compression level must be between 0 and 9 but specified value was %d - reverting to "
            "default\n",
            level);
        level = 0;
    }
    Value_SetObject(&result, new TVZipFile(level));
}

void zip_add_file(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    // Counted before args is indexed, because the checks below read up to args[2].
    if (argc < 3) {
        Error_ReportText("zip_add_file() - wrong number of arguments passed to function");
        return;
    }
    TVZipFile* zip = TVZipFile::FromValue(&args[0]);
    if (!zip) {
        Error_ReportText("zip_add_file() - first argument should be zip file object");
        return;
    }
    if (!IsText(args, 1)) {
        Error_ReportText("zip_add_file() - second argument should be path to destination location in zip file");
        return;
    }
    if (!IsText(args, 2)) {
        Error_ReportText("zip_add_file() - third argument should be path to source file");
        return;
    }
    if (zip->saving) {
        Error_ReportText("zip_add_file() - can't add new file as specified zip file is currently being saved");
        return;
    }
    // Only the paths and the number are recorded; the source file is not opened or looked for
    // here, so a missing one still gives 0.
    zip->entries.push_back(
        {Value_GetArgString(args, 1), Value_GetArgString(args, 2), argc > 3 ? Value_GetArgInt32(args, 3) : 0});
    Value_SetReal(&result, 0);
}

void zip_save(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (Buffer_IsGroupOpen()) {
        Error_ReportText("zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
        return;
    }
    if (argc != 2) {
        Error_ReportText("zip_save() - wrong number of arguments passed to function");
        return;
    }
    TVZipFile* zip = TVZipFile::FromValue(&args[0]);
    if (!zip) {
        Error_ReportText("zip_save() - first argument should be zip file object");
        return;
    }
    if (!IsText(args, 1)) {
        Error_ReportText("zip_save() - second argument should be output path");
        return;
    }
    // A second save is refused while one is running; past this point the script's result is
    // whatever Zip_Save returns.
    if (zip->saving) {
        Error_ReportText(
            "zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
        return;
    }
    Value_SetReal(&result, Zip_Save(zip, Value_GetArgString(args, 1)));
}

constexpr BuiltinFunctionRecord kZipBuiltins[] = {
    {"zip_unzip", zip_unzip, 2},
    {"zip_unzip_async", zip_unzip_async, 2},
    {"zip_create", zip_create, -1},
    {"zip_add_file", zip_add_file, 3},
    {"zip_save", zip_save, 2},
};

}  // namespace

std::span<const BuiltinFunctionRecord> Zip_Builtins() { return kZipBuiltins; }
