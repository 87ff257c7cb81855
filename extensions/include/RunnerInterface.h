#pragma once

// The services the runner hands an extension library. A library that exports
//
//     extern "C" void TVExtensionInitialise(const TVRunnerInterface* runner, size_t size);
//
// receives this table once at start-up, while its package is loaded. The table lives only for
// that call (it is nulled when the call returns): a library copies what it keeps. Its layout is
// fixed, one pointer-sized entry per service in this order, whatever the version of either side.
//
// Threads: entries 45 and 46 (posting), 48-50, 56-60, 66 and 72-74 (maps and lists under their
// lock), 51 and 52 (buffers under their lock), 41-44 (locks), 39-40 and the console entries may
// be called from any thread. Every other entry works on script state that the runner's main thread
// owns and is for calls made on that thread (inside a function the runner called).
//
// A function of a library may take the runner's own shape instead of plain numbers and texts:
//
//     void name(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
//
// Such a function must not also export `name` as a plain C symbol.

#include <cstddef>
#include <cstdint>

// A script value: 8 bytes of payload, a flags word and a kind word whose low 24 bits give the kind
// (0 real, 1 string, 2 array, 3 pointer, 5 undefined, 6 struct, 7 int32, 10 int64, 12 null,
// 13 bool, 15 reference). Read and build values through the table, never by hand beyond the real.
#ifndef RUNNER_INTERFACE_HOST
struct RValue {
    union {
        double real;
        int32_t v32;
        int64_t v64;
        void* ptr;
    };
    uint32_t flags;
    uint32_t kind;
};
static_assert(sizeof(RValue) == 16, "a script value is 16 bytes");
#else
struct RValue;
#endif

// An instance of the game, seen only by address.
class CInstance;
// A script buffer, seen only by address (entries 85-87).
class IBuffer;
// An asynchronous request record, seen only by address (entries 33-37 and 45).
class HTTP_REQ_CONTEXT;
// A lock made by entry 41.
struct RunnerMutex;

using RunnerAsyncProcess = int32_t (*)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);
using RunnerAsyncCleanup = void (*)(HTTP_REQ_CONTEXT* request);

struct TVRunnerInterface {
    // Consoles and errors.
    void (*DebugConsoleOutput)(const char* format, ...);    // 0: at most 1023 characters
    void (*ReleaseConsoleOutput)(const char* format, ...);  // 1
    void (*ShowMessage)(const char* text);                  // 2
    void (*ReportError)(const char* format, ...);           // 3
    // Memory of the runner's allocator.
    void* (*Alloc)(size_t size);                   // 4
    void* (*Realloc)(void* block, size_t size);    // 5: the new tail zeroed
    void (*Free)(void* block);                     // 6
    char* (*StrDup)(const char* text);             // 7: null stays null
    // Arguments of a function of the runner's shape; errors name argument i + 1.
    bool (*GetArgBool)(RValue* args, int i);          // 8
    float (*GetArgFloat)(RValue* args, int i);        // 9
    double (*GetArgReal)(RValue* args, int i);        // 10
    int32_t (*GetArgInt32)(RValue* args, int i);      // 11
    uint32_t (*GetArgUInt32)(RValue* args, int i);    // 12
    int64_t (*GetArgInt64)(RValue* args, int i);      // 13
    void* (*GetArgPtr)(RValue* args, int i);          // 14: a pointer value's payload
    intptr_t (*GetArgPointer)(RValue* args, int i);   // 15: numbers or pointers
    const char* (*GetArgString)(RValue* args, int i); // 16
    // Values.
    bool (*ToBool)(RValue* value);                   // 17
    double (*ToReal)(RValue* value);                 // 18
    intptr_t (*ToPointer)(RValue* value);            // 19
    int64_t (*ToInt64)(RValue* value);               // 20
    int32_t (*ToInt32)(RValue* value);               // 21
    uint32_t (*Hash)(RValue* value);                 // 22
    void (*ArraySetValue)(RValue* cell, const RValue* value, CInstance* self, int32_t index);  // 23
    bool (*ArrayGetElement)(RValue* result, RValue* cell, CInstance* self, int32_t index, bool asReference,
                            bool grow);              // 24
    void (*CopyValue)(RValue* destination, const RValue* source);  // 25
    int32_t (*KindOf)(const RValue* value);          // 26
    void (*FreeValue)(RValue* value);                // 27: leaves undefined
    void (*SetString)(RValue* value, const char* text);  // 28
    void (*MakeRealArray)(RValue* out, int32_t count, const double* reals);  // 29
    int32_t (*FindScript)(const char* name);         // 30: index + 100000, or -1
    void* Reserved31;                                // 31: always null
    bool (*FunctionIndexOf)(const char* name, int32_t* index);  // 32
    // Requests (HTTP is not offered on this system: these log that and do nothing).
    void (*HttpGet)(const char* url, int32_t unused, RunnerAsyncProcess process, RunnerAsyncCleanup cleanup,
                    void* userData);                 // 33
    void (*HttpPost)(const char* url, const char* body, RunnerAsyncProcess process, RunnerAsyncCleanup cleanup,
                     void* userData);                // 34
    void (*HttpRequest)(const char* url, const char* method, const char* headers, const void* body,
                        RunnerAsyncProcess process, RunnerAsyncCleanup cleanup, void* userData,
                        int32_t bodyLength);         // 35
    int32_t (*ImageLoadedProcess)(HTTP_REQ_CONTEXT* request, void* userData, int32_t* map);  // 36
    void (*ImageLoadedCleanup)(HTTP_REQ_CONTEXT* request);  // 37
    void* (*NewImageSprite)(int32_t* spriteIndex, int32_t xOrigin, int32_t yOrigin, int32_t frames,
                            int32_t flags);          // 38
    // Time and locks.
    int64_t (*TimingNow)();                          // 39: microseconds
    void (*SleepMicroseconds)(int64_t microseconds); // 40
    RunnerMutex* (*MutexCreate)(const char* name);   // 41
    void (*MutexDestroy)(RunnerMutex* mutex);        // 42
    void (*MutexLock)(RunnerMutex* mutex);           // 43
    void (*MutexUnlock)(RunnerMutex* mutex);         // 44
    // Asynchronous events: the map is delivered to the game's Other event of the subtype on the
    // next frame, then destroyed.
    HTTP_REQ_CONTEXT* (*PostMapEvent)(int32_t map, int32_t subtype);                // 45
    void (*PostMapEventWithBuffer)(int32_t map, int32_t buffer, int32_t subtype);  // 46
    // Maps and lists, by their script ids.
    int32_t (*CreateMapFromPairs)(int32_t count, ...);  // 47: count triples (key, real, text or null)
    void (*MapAddReal)(int32_t map, const char* key, double value);         // 48
    void (*MapAddString)(int32_t map, const char* key, const char* value);  // 49
    bool (*MapAddInt64)(int32_t map, const char* key, int64_t value);       // 50
    bool (*BufferContents)(int32_t buffer, void** block, int32_t* size);    // 51: a copy, freed by entry 6
    int32_t (*BufferWrite)(int32_t buffer, int32_t offset, const void* bytes, int32_t size, bool grow,
                           bool wrap);               // 52
    int32_t (*BufferCreate)(int32_t size, int32_t type, int32_t alignment);  // 53
    int32_t* RunnerVariable;                         // 54: the runner never uses it
    int32_t* RequestIdCounter;                       // 55: the id of the next request
    int32_t (*ListCreate)();                         // 56
    void (*MapAddList)(int32_t map, const char* key, int32_t list);  // 57
    void (*ListAddMap)(int32_t list, int32_t map);   // 58
    void (*MapClear)(int32_t map);                   // 59
    void (*ListClear)(int32_t list);                 // 60
    // Files.
    bool (*BundleFileExists)(const char* name);      // 61
    bool (*BundlePath)(char* out, int32_t capacity, const char* name);  // 62: false and "" when it does not fit
    bool (*SaveFileExists)(const char* name);        // 63
    bool (*SavePath)(char* out, int32_t capacity, const char* name);    // 64: false and "" when it does not fit
    bool (*Base64Encode)(const void* bytes, int32_t length, char* out, int32_t capacity);  // 65
    void (*ListAddInt64)(int32_t list, int64_t value);  // 66
    bool (*AllowReadDirectory)(const char* path);    // 67
    bool (*AllowReadFile)(const char* path);         // 68
    bool (*AllowWriteDirectory)(const char* path);   // 69
    bool (*AllowWriteFile)(const char* path);        // 70
    const char* (*KindName)(const RValue* value);    // 71
    bool (*MapAddBool)(int32_t map, const char* key, bool value);             // 72
    void (*MapAddValue)(int32_t map, const char* key, const RValue* value);   // 73
    void (*MapDestroy)(int32_t map);                 // 74
    // Structs.
    void (*StructCreate)(RValue* out);               // 75
    void (*StructAddBool)(RValue* object, const char* name, bool value);          // 76
    void (*StructAddReal)(RValue* object, const char* name, double value);        // 77
    void (*StructAddInt)(RValue* object, const char* name, int32_t value);        // 78
    void (*StructAddValue)(RValue* object, const char* name, const RValue* value);  // 79
    void (*StructAddString)(RValue* object, const char* name, const char* value); // 80
    bool (*UnderReadableDirectory)(const char* path);  // 81
    bool (*WritablePath)(const char* path);          // 82
    void (*AddReadAllowEntry)(const char* path, bool isDirectory);  // 83
    bool (*IsDirectory)(const char* path);           // 84
    IBuffer* (*BufferGet)(int32_t buffer);           // 85
    int32_t (*BufferPosition)(IBuffer* buffer);      // 86
    uint8_t* (*BufferAddress)(IBuffer* buffer);      // 87
    const char* (*SavePrefix)();                     // 88
    void (*StructAddInt2)(RValue* object, const char* name, int32_t value);       // 89: as 78
    void (*StructAddInt64)(RValue* object, const char* name, int64_t value);      // 90
    RValue* (*StructFindMember)(RValue* object, const char* name);                // 91
    int32_t (*StructMemberNames)(RValue* object, const char** names, int32_t* count);  // 92
    RValue* (*GetArgStruct)(RValue* args, int i);    // 93
    // The options of the extension packages.
    void (*ExtensionOption)(RValue* out, const char* package, const char* option);  // 94
    const char* (*ExtensionOptionText)(const char* package, const char* option);    // 95
    double (*ExtensionOptionReal)(const char* package, const char* option);         // 96
    bool (*HeaderFlag)();                            // 97
    int32_t (*ArrayLength)(const RValue* value);     // 98: -1 for anything but an array
};

static_assert(sizeof(TVRunnerInterface) == 792, "99 pointer-sized entries");
static_assert(offsetof(TVRunnerInterface, PostMapEvent) == 45 * 8, "entry 45");
static_assert(offsetof(TVRunnerInterface, SavePath) == 64 * 8, "entry 64");
static_assert(offsetof(TVRunnerInterface, ArrayLength) == 98 * 8, "entry 98");
