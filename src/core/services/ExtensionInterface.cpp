/*
 * Fills the table of function pointers through which extensions reach the runner's consoles,
 * memory, values, requests, data structures, buffers and file rules. ExtensionInterface_Fill
 * resets the table and then sets its entries. Some point directly at runner functions, while
 * others go through lambdas or the helpers before it, which adapt arguments, check for null or
 * hold a lock. Besides calls, extensions get the addresses of two live counters or variables, so
 * what they write there is seen by the runner.
 */
#include "core/services/ExtensionInterface.h"

#include "core/datafile/GameData.h"
#include "core/services/SpriteLoading.h"
#include "core/frame/TimingSleep.h"
#include "core/frame/Window.h"
#include "data/buffers/BufferCopy.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/encodings/Base64.h"
#include "data/files/Directory.h"
#include "data/files/LoadSave.h"
#include "data/files/LoadSaveAllowList.h"
#include "data/files/SandboxPath.h"
#include "data/files/SavePaths.h"
#include "data/structures/DSDirectEntries.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"
#include "data/structures/DsMutex.h"
#include "functions/BuiltinResults.h"
#include "network/AsyncRequest.h"
#include "network/http/HttpRequest.h"
#include "network/extensions/ExtensionPackages.h"
#include "network/extensions/RunnerInterfaceHost.h"
#include "platform/files/FileSystem.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/Script.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/instances/Instance.h"
#include "runtime/memory/CodeMemory.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/Struct.h"
#include "runtime/threads/Mutex.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/VMString.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Extensions hold a pointer to this wrapper. MutexCreate allocates it and MutexDestroy ends the
// inner mutex before deleting it.
struct RunnerMutex {
    Mutex mutex;
};

namespace {

// Outside a builtin call there may be no current function, and the error messages then carry an
// empty name.
const char* CurrentName() { return Builtin_Current ? Builtin_Current->name : ""; }

// Entry 0 keeps at most this many characters of a line.
constexpr size_t kDebugLineLimit = 1024;

// The buffer includes the terminator, so a longer line is cut after 1023 characters.
void DebugOutput(const char* format, ...) {
    char text[kDebugLineLimit];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The finished text is passed as an argument, not as the format, so a percent sign in it is
    // not interpreted a second time.
    g_DebugConsole->Output("%s", text);
}

// Prints a line of any length by formatting twice: the first pass measures, the second writes into
// a string of that size. The first pass uses up its argument list, which is why a copy is taken
// before it.
void ReleaseOutput(const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A formatting error gives a negative length, which becomes an empty string here.
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    // The extra one is for the terminator, which lands on the string's own closing null.
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    g_ReleaseConsole->Output("%s", text.c_str());
}

void ReportError(const char* format, ...) {
    char text[kDebugLineLimit];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Error_Report("%s", text);
}

// Accepts the pointer kind alone and converts nothing; ToPointer is the lenient counterpart. The
// error counts arguments from one, so index 0 is reported as argument 1. A null answer can also be
// a genuine null pointer argument.
void* ArgPtr(RValue* args, int i) {
    if (Value_Kind(&args[i]) == VALUE_PTR) return args[i].ptr;
    Error_Report("%s argument %d incorrect type (%s) expecting a Pointer", CurrentName(), i + 1,
                 Value_KindName(&args[i]));
    return nullptr;
}

// Entry 19: any value read as a pointer-sized number.
intptr_t ToPointer(RValue* value) {
    switch (Value_Kind(value)) {
        case VALUE_REAL:
        case VALUE_BOOL: {
            const double real = value->real;
            // The bounds lie just inside the signed 64-bit range, about 9.22e18, since converting
            // a double beyond it is undefined. NaN fails both comparisons and gives 0 too.
            return real >= -9.2e18 && real <= 9.2e18 ? intptr_t(real) : 0;
        }
        case VALUE_STRING:
            // Text is read as hexadecimal, with or without a 0x prefix: "1F" gives 31. Text that
            // does not start with a hex number gives 0.
            return value->str && value->str->text ? intptr_t(std::strtoull(value->str->text, nullptr, 16)) : 0;
        case VALUE_ARRAY:
        case VALUE_PTR:
        case VALUE_OBJECT:
        case VALUE_INT64:
            // These kinds hand over their 64-bit payload unchanged.
            return intptr_t(value->v64);
        case VALUE_INT32:
        case VALUE_REF:
            return value->v32;
        case VALUE_UNDEFINED:
            Error_Report("PTR argument is undefined");
            return 0;
        case VALUE_UNSET:
            Error_Report("PTR argument is unset");
            return 0;
        default:
            Error_Report("PTR argument incorrect type %d", int(Value_Kind(value)));
            return 0;
    }
}

void MakeRealArray(RValue* out, int32_t count, const double* reals) {
    // A negative count makes an empty array, and the loop below then does not run.
    RValue* items = Result_NewArray(*out, count > 0 ? count : 0);
    for (int32_t i = 0; i < count; ++i) Value_InitReal(&items[i], reals[i]);
}

RunnerMutex* MutexCreate(const char* name) {
    // The nothrow form makes running out of memory a null result for the extension instead of an
    // exception crossing into its code.
    auto* mutex = new (std::nothrow) RunnerMutex;
    if (mutex) Mutex_Create(&mutex->mutex, name);
    return mutex;
}
void MutexDestroy(RunnerMutex* mutex) {
    if (!mutex) return;
    Mutex_Destroy(&mutex->mutex);
    delete mutex;
}

// Gives the caller its own copy of the used bytes, from the same allocator as the Alloc entry. An
// empty buffer succeeds with a null block and size 0; a missing one answers false and leaves both
// outputs untouched.
bool BufferContents(int32_t buffer, void** block, int32_t* size) {
    // Held over the lookup and the copy, so that the buffer found cannot be changed or deleted
    // under this lock in between.
    MutexLock lock(Buffer_GameLock());
    IBuffer* b = Buffer_Get(buffer);
    if (!b) return false;
    *block = nullptr;
    *size = 0;
    if (b->usedSize > 0) {
        *block = Code_Alloc(size_t(b->usedSize));
        std::memcpy(*block, b->data, size_t(b->usedSize));
        *size = b->usedSize;
    }
    return true;
}

// Answers -1 when the buffer does not exist, otherwise whatever the copy returns. Lookup and copy
// share one hold of the lock, as in BufferContents.
int32_t BufferWrite(int32_t buffer, int32_t offset, const void* bytes, int32_t size, bool grow, bool wrap) {
    MutexLock lock(Buffer_GameLock());
    IBuffer* b = Buffer_Get(buffer);
    if (!b) return -1;
    return Buffer_CopyMemory(b, bytes, size, 0, size, offset, grow, wrap, false);
}

// Entries 62 and 64: a path that does not fit comes back empty with false, never cut short.
template <int (*Resolve)(char*, int, const char*)>
bool ResolvedPath(char* out, int32_t capacity, const char* name) {
    if (!name) return false;
    // These early refusals leave the output untouched; the one for a path that is too long empties
    // it.
    if (!out || capacity <= 0) return false;
    std::string path(4096, '\0');
    Resolve(path.data(), int(path.size()), name);
    // Cuts the 4096-byte work space down to the text actually written, so that size() below is the
    // path's length.
    path.resize(std::strlen(path.c_str()));
    // The terminator needs room as well: a path of 10 characters fits a capacity of 11 but not of
    // 10.
    if (path.size() + 1 > size_t(capacity)) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

bool Base64Encode(const void* bytes, int32_t length, char* out, int32_t capacity) {
    // Every started group of three bytes becomes four characters, and four more are kept for the
    // terminator. Five bytes make two groups, so the capacity must be at least 12: 12 / 4 - 1 = 2.
    // Dividing the capacity avoids multiplying the group count, which could overflow for a large
    // length.
    if (capacity < 4 || length < 0 || capacity / 4 - 1 < (length + 2) / 3) return false;
    Base64_Encode(static_cast<const uint8_t*>(bytes), length, out, capacity);
    return true;
}

// Makes a path full against the current directory, so that the entries added by Allow and the
// paths tested by UnderReadableDirectory and WritablePath are compared in the same form.
std::string Folded(const char* path) { return SandboxPath_Full(path ? path : "", platform::FileSystem_CurrentDirectory()); }

// Entries 67-70: a path already covered adds nothing.
template <LoadSaveAllowList* (*List)(), bool Directory>
bool Allow(const char* path) {
    const std::string full = Folded(path);
    LoadSaveAllowList* list = List();
    // A directory is tested against allowed directories, a file against the wider path check.
    // Either way the answer is true, whether the entry was there or is added now.
    if (Directory ? LoadSave_IsUnderAllowedDirectory(list, full.c_str()) : LoadSave_IsPathAllowed(list, full.c_str())) {
        return true;
    }
    LoadSave_AddAllowEntry(list, full.c_str(), Directory);
    return true;
}

// The shared gate of the struct helpers: null for a missing value or for one that is not a struct,
// which the callers treat as nothing to do.
TVObjectBase* StructOf(RValue* value) {
    return value && Value_Kind(value) == VALUE_OBJECT ? value->object : nullptr;
}

// The member function is a template argument, so each instantiation is a plain function whose
// address fits a table entry.
template <typename T, void (TVObjectBase::*Add)(const char*, T, uint32_t)>
void StructAdd(RValue* object, const char* name, T value) {
    if (TVObjectBase* o = StructOf(object)) (o->*Add)(name, value, 0);
}

// The count goes in as the room in names and comes out as the number stored, while the result is
// the full number of members. With room for 2 and 5 members, two names are stored, the count
// becomes 2 and the result is 5. A null or zero count touches no names, so a first call can ask
// for the size.
int32_t StructMemberNames(RValue* object, const char** names, int32_t* count) {
    const int32_t room = count ? *count : 0;
    int32_t stored = 0;
    TVObjectBase* o = StructOf(object);
    if (o && o->members) {
        o->members->ForEach([&](TVObjectBase::MemberMap::Element& member) {
            if (stored < room) names[stored++] = Variable_GetName(-1, member.key);
        });
    }
    if (count) *count = stored;
    return o && o->members ? int32_t(o->members->count) : 0;
}

// Returns the argument itself, not a copy, so changes made through the result reach the script's
// struct.
RValue* GetArgStruct(RValue* args, int i) {
    if (Value_Kind(&args[i]) == VALUE_OBJECT) return &args[i];
    Error_Report("%s argument %d incorrect type (%s) expecting a struct (object)", CurrentName(), i + 1,
                 Value_KindName(&args[i]));
    return nullptr;
}

void ExtensionOption(RValue* out, const char* package, const char* option) {
    Extension_GetOptionValue(Extension_FindPackage(package), option, out);
}

// Entry 95's text stays readable until the next call, as an argument's text does.
const char* ExtensionOptionText(const char* package, const char* option) {
    static RValue value;
    // Drops the previous answer before the shared value is filled again, so earlier text pointers
    // end here.
    Value_SetUndefined(&value);
    ExtensionOption(&value, package, option);
    return Value_GetArgString(&value, 0);
}

double ExtensionOptionReal(const char* package, const char* option) {
    RValue value;
    Value_InitUnset(&value);
    ExtensionOption(&value, package, option);
    // An option stored as text counts as 0, even when it spells a number; nothing is parsed.
    const double real = Value_Kind(&value) == VALUE_STRING ? 0 : value.real;
    // Released after the number has been taken out, because a text value may own memory.
    Value_Free(&value);
    return real;
}

// Its address is given to extensions, so it must be static to stay valid after the table has been
// filled.
int32_t s_runnerVariable = 0;

}  // namespace

// Starts from a value-initialised table, so nothing from an earlier use of the same memory
// survives. The lambdas capture nothing, which is what lets them convert to the plain function
// pointers the entries hold.
void ExtensionInterface_Fill(TVRunnerInterface* t) {
    *t = TVRunnerInterface{};
    t->DebugConsoleOutput = DebugOutput;
    t->ReleaseConsoleOutput = ReleaseOutput;
    t->ShowMessage = Win32_MessageBoxTopmost;
    t->ReportError = ReportError;
    t->Alloc = Code_Alloc;
    t->Realloc = [](void* block, size_t size) { return MemoryManager_Realloc(block, size, __FILE__, __LINE__); };
    t->Free = VM_Free;
    // Null stays null instead of reaching the copy.
    t->StrDup = [](const char* text) { return text ? VM_StrDup(text) : nullptr; };
    t->GetArgBool = [](RValue* a, int i) { return Value_GetArgBool(a, i); };
    t->GetArgFloat = [](RValue* a, int i) { return Value_GetArgFloat(a, i); };
    t->GetArgReal = [](RValue* a, int i) { return Value_GetArgReal(a, i); };
    t->GetArgInt32 = [](RValue* a, int i) { return Value_GetArgInt32(a, i); };
    t->GetArgUInt32 = [](RValue* a, int i) { return Value_GetArgUInt32(a, i); };
    t->GetArgInt64 = [](RValue* a, int i) { return Value_GetArgInt64(a, i); };
    t->GetArgPtr = ArgPtr;
    t->GetArgPointer = [](RValue* a, int i) { return Value_GetArgPointer(a, i); };
    t->GetArgString = [](RValue* a, int i) { return Value_GetArgString(a, i); };
    t->ToBool = [](RValue* v) { return Value_ToBool(v); };
    t->ToReal = [](RValue* v) { return Value_GetRealInline(v); };
    t->ToPointer = ToPointer;
    t->ToInt64 = [](RValue* v) { return Value_ToInt64(v); };
    t->ToInt32 = [](RValue* v) { return Value_ToInt32(v); };
    // Keeps the low 32 bits of the hash.
    t->Hash = [](RValue* v) { return uint32_t(Value_Hash(v)); };
    t->ArraySetValue = [](RValue* cell, const RValue* value, CInstance* self, int32_t index) {
        Array_SetValue(cell, value, self, index);
    };
    t->ArrayGetElement = [](RValue* result, RValue* cell, CInstance* self, int32_t index, bool reference, bool grow) {
        return Array_GetElement(result, cell, self, index, reference, grow);
    };
    t->CopyValue = [](RValue* destination, const RValue* source) { Value_Assign(destination, source); };
    t->KindOf = [](const RValue* v) { return int32_t(Value_Kind(v)); };
    // Leaves the value undefined instead of merely released, so the extension can go on using the
    // variable.
    t->FreeValue = [](RValue* v) { Value_SetUndefined(v); };
    t->SetString = [](RValue* v, const char* text) { Value_SetString(v, text); };
    t->MakeRealArray = MakeRealArray;
    t->FindScript = Script_FindWithPrefix;
    t->FunctionIndexOf = Code_Function_IndexOf;
    t->HttpGet = [](const char* url, int32_t unused, RunnerAsyncProcess process, RunnerAsyncCleanup cleanup, void* data) {
        HTTP_StartGet(url, unused, process, cleanup, data);
    };
    t->HttpPost = [](const char* url, const char* body, RunnerAsyncProcess process, RunnerAsyncCleanup cleanup,
                     void* data) { HTTP_StartPost(url, body, process, cleanup, data); };
    t->HttpRequest = [](const char* url, const char* method, const char* headers, const void* body,
                        RunnerAsyncProcess process, RunnerAsyncCleanup cleanup, void* data, int32_t length) {
        HTTP_StartRequest(url, method, headers, body, process, cleanup, data, length, false);
    };
    t->ImageLoadedProcess = Sprite_ImageLoadedProcess;
    t->ImageLoadedCleanup = Sprite_ImageLoadedCleanup;
    t->NewImageSprite = Sprite_CreateForExtension;
    t->TimingNow = Timing_Now;
    t->SleepMicroseconds = [](int64_t microseconds) { Timing_SleepMicroseconds(microseconds, false); };
    t->MutexCreate = MutexCreate;
    t->MutexDestroy = MutexDestroy;
    // Unlike MutexDestroy, locking and unlocking do not test for null: the pointer must come from
    // a MutexCreate that succeeded.
    t->MutexLock = [](RunnerMutex* m) { Mutex_Lock(&m->mutex); };
    t->MutexUnlock = [](RunnerMutex* m) { Mutex_Unlock(&m->mutex); };
    t->PostMapEvent = Async_PostMapEvent;
    t->PostMapEventWithBuffer = [](int32_t map, int32_t buffer, int32_t subtype) {
        Async_PostMapEventWithBuffer(map, buffer, subtype);
    };
    t->CreateMapFromPairs = DS_CreateMapFromPairs;
    t->MapAddReal = [](int32_t map, const char* key, double value) { DS_MapAddReal(map, key, value); };
    t->MapAddString = [](int32_t map, const char* key, const char* value) { DS_MapAddString(map, key, value); };
    t->MapAddInt64 = DS_MapAddInt64;
    t->BufferContents = BufferContents;
    t->BufferWrite = BufferWrite;
    t->BufferCreate = [](int32_t size, int32_t type, int32_t alignment) { return Buffer_Create(size, type, alignment); };
    t->RunnerVariable = &s_runnerVariable;
    // The address of the runner's own counter, not a copy, so ids drawn by an extension and by the
    // runner come from one sequence.
    t->RequestIdCounter = &Async_RequestIdCounter;
    t->ListCreate = DS_ListCreate;
    t->MapAddList = DS_MapAddList;
    t->ListAddMap = DS_ListAddMap;
    t->MapClear = DS_MapClear;
    t->ListClear = DS_ListClear;
    t->BundleFileExists = LoadSave_BundleFileExists;
    t->BundlePath = ResolvedPath<LoadSave_ResolveBundlePath>;
    t->SaveFileExists = LoadSave_SaveFileExists;
    t->SavePath = ResolvedPath<LoadSave_ResolveSavePath>;
    t->Base64Encode = Base64Encode;
    // The lock is taken here, around the whole call, as in the other data structure lambdas that
    // declare one.
    t->ListAddInt64 = [](int32_t list, int64_t value) {
        DsMutexLock lock;
        DS_ListAddInt64(list, value);
    };
    // The entries receive nothing but a path, so the list and the choice of file or directory are
    // fixed by template arguments.
    t->AllowReadDirectory = Allow<LoadSave_ReadAllowList, true>;
    t->AllowReadFile = Allow<LoadSave_ReadAllowList, false>;
    t->AllowWriteDirectory = Allow<LoadSave_WriteAllowList, true>;
    t->AllowWriteFile = Allow<LoadSave_WriteAllowList, false>;
    t->KindName = Value_KindName;
    t->MapAddBool = [](int32_t map, const char* key, bool value) {
        DsMutexLock lock;
        return DS_MapTryAddBool(map, key, value);
    };
    t->MapAddValue = [](int32_t map, const char* key, const RValue* value) {
        if (!key) return;
        // Taken before the map is looked up, so that MapDestroy, which needs the same lock, cannot
        // remove the map between the check and the addition.
        DsMutexLock lock;
        if (!DS_GetMap(map)) return;
        RValue keyValue;
        // The map takes its key as a value, so the text is wrapped in a temporary one that is
        // freed before returning. A null key or a missing map adds nothing.
        Value_InitString(&keyValue, key);
        DS_MapAdd(map, &keyValue, value);
        Value_Free(&keyValue);
    };
    t->MapDestroy = [](int32_t map) {
        DsMutexLock lock;
        DS_DestroyMapByIndex(map);
    };
    t->StructCreate = Struct_Create;
    // AddBool takes its flag as an int, so this lambda bridges from the bool of the table entry.
    t->StructAddBool = [](RValue* o, const char* name, bool value) { StructAdd<int, &TVObjectBase::AddBool>(o, name, value); };
    t->StructAddReal = StructAdd<double, &TVObjectBase::AddReal>;
    t->StructAddInt = StructAdd<int, &TVObjectBase::AddInt>;
    t->StructAddValue = StructAdd<const RValue*, &TVObjectBase::AddValue>;
    t->StructAddString = StructAdd<const char*, &TVObjectBase::AddString>;
    t->UnderReadableDirectory = [](const char* path) {
        return LoadSave_IsUnderAllowedDirectory(LoadSave_ReadAllowList(), Folded(path).c_str());
    };
    t->WritablePath = [](const char* path) {
        return LoadSave_IsPathAllowed(LoadSave_WriteAllowList(), Folded(path).c_str());
    };
    // Passes the path on as given, whereas the Allow entries make it full first and skip one
    // already covered.
    t->AddReadAllowEntry = [](const char* path, bool directory) {
        LoadSave_AddAllowEntry(LoadSave_ReadAllowList(), path ? path : "", directory);
    };
    t->IsDirectory = [](const char* path) { return path && Directory_Exists(path); };
    t->BufferGet = Buffer_Get;
    // Null is accepted here and in the next entry, so the result of BufferGet can be passed on
    // unchecked, giving position 0 and a null address.
    t->BufferPosition = [](IBuffer* b) { return b ? b->position : 0; };
    t->BufferAddress = [](IBuffer* b) { return b ? b->data : nullptr; };
    t->SavePrefix = [] { return SavePaths_GetSavePrefix().c_str(); };
    // Copies the entry set above, so it has to come after it.
    t->StructAddInt2 = t->StructAddInt;
    t->StructAddInt64 = StructAdd<int64_t, &TVObjectBase::AddInt64>;
    // Null when the value is not a struct or the name is null, without any error report.
    t->StructFindMember = [](RValue* o, const char* name) -> RValue* {
        TVObjectBase* object = StructOf(o);
        return object && name ? object->FindMemberByName(name) : nullptr;
    };
    t->StructMemberNames = StructMemberNames;
    t->GetArgStruct = GetArgStruct;
    t->ExtensionOption = ExtensionOption;
    t->ExtensionOptionText = ExtensionOptionText;
    t->ExtensionOptionReal = ExtensionOptionReal;
    t->HeaderFlag = [] { return (g_GameData.infoFlags & 0x10000u) != 0; };
    // The -1 tells a value that is not an array, or has no array behind it, from an empty array,
    // whose length is 0.
    t->ArrayLength = [](const RValue* v) { return Value_Kind(v) == VALUE_ARRAY && v->array ? v->array->Length() : -1; };
}
