#pragma once

#include <cstdint>
#include <string>

struct RValue;
struct TVObjectBase;

// Functions of native libraries that scripts and extension packages call. A function is defined
// once (its library loaded, its symbol found, its argument shape kept) and called by the index
// of its definition. Libraries are loaded from the game's own folder only, never from the save
// area, where anything written would run as native code.

// How a definition's symbol was found.
enum DLL_CallKind : int32_t {
    DLL_CALL_PLAIN = 0,      // the plain name, called with numbers and texts
    DLL_CALL_DECORATED = 1,  // "_name@bytes", as plain
    DLL_CALL_RUNNER = 2,     // a builtin-shaped function: (result, self, other, count, arguments)
};

struct DLL_RFunction {
    std::string path;       // the resolved library path, the key of reuse and of DLL_Free
    void* module = nullptr;  // null after DLL_Free
    std::string name;
    void* entry = nullptr;
    int32_t callKind = DLL_CALL_PLAIN;
    int32_t argumentCount = 0;
    int32_t argumentKinds[16] = {};  // non-zero: a text
    int32_t returnsString = 0;
};

// The index of the definition, or -1 (with the reason on a console). Defining the same library
// function again returns its index and replaces its shape.
int32_t DLL_Define(const char* file, const char* name, int32_t callingConvention, int32_t argumentCount,
                   const int32_t* argumentKinds, bool returnsString);

// Calls definition `index`. The result is always set: the real 0 for a bad index, a freed library,
// a count that does not match a plain definition, or while calls are turned off.
void DLL_Call(TVObjectBase* self, TVObjectBase* other, int32_t index, int argc, RValue* args, RValue* result);

// Unloads the library of the definitions made from exactly that path.
void DLL_Free(const char* path);

// The path a library name resolves to, as DLL_Define keys its definitions: inside the game's folder,
// or the empty text for a name that would leave it.
std::string DLL_ResolvePath(const char* file);

// Null for an index with no definition.
DLL_RFunction* DLL_GetFunction(int32_t index);

// The library of that name in the game's folder: the name itself, then the names a library of its
// stem takes on this system. Null, with the reason on the release console, when none loads.
// *path receives the resolved path of the name.
void* DLL_LoadLibrary(const char* file, const char* functionName, bool reuse, std::string* path);

// The symbol as a plain name, a decorated name or a builtin-shaped function; *callKind says which.
// Null when none is exported (reported when the argument kinds are given).
void* DLL_FindSymbol(void* module, const std::string& path, const char* name, int32_t* callKind, int32_t argumentCount,
                     const int32_t* argumentKinds);

// The "PreGraphicsInitFile" hook: the first of the '|'-separated files that exists in the game's
// folder has its `function` called with the argument text. 0 when it ran, -1 when the library or
// the function is missing.
int32_t DLL_RunPreGraphicsInit(const char* files, const char* function, const char* argument);

// Set by "-ext": every native call then returns the real 0 without calling.
void DLL_SetCallsDisabled(bool disabled);

// Forgets every definition and unloads their libraries (shutdown and tests).
void DLL_FreeAll();
