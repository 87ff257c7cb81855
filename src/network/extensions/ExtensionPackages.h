#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CInstance;
struct GameDataChunk;
struct TVRunnerInterface;
struct RValue;
struct TVObjectBase;

// The extension packages the data file declares: groups of native libraries (or script files) with
// the functions they give scripts, their initialisation and finalisation functions and their
// options. Scripts call a package function by id + 500000.

struct CExtensionFunction {
    std::string name;          // what scripts call
    std::string externalName;  // the symbol in the library
    int32_t callKind = 0;
    int32_t id = 0;
    int32_t argumentCount = -1;
    int32_t argumentKinds[16] = {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};  // 1 text, else number
    int32_t resultKind = 2;  // 1 text, else number
    int32_t package = -1;    // index of the owning package, once loaded
};

struct CExtensionFile {
    std::string fileName;  // relative to the game's folder
    int32_t kind = 0;
    std::string initFunction, finalFunction;  // empty for none
    std::vector<CExtensionFunction> functions;
};

struct CExtensionOption {
    std::string name;
    std::string value;  // Base64 text
    int32_t type = 0;   // 0 bool, 1 number, 2 text
};

struct CExtensionPackage {
    std::string name, version, tag, fourth;
    std::vector<CExtensionFile> files;
    std::vector<CExtensionOption> options;
};

// The highest function id a package may declare: the per-id tables cover every id, so a damaged id
// must not make them claim more than a few megabytes.
inline constexpr int32_t EXTENSION_MAX_FUNCTION_ID = 0xfffff;

// Reads the "EXTN" chunk into the package table, replacing what it held. Every offset and count
// is checked against the file: a damaged chunk marks the file as failed and leaves no packages.
void Extension_ReadChunk(GameDataChunk& chunk);

// Defines every function of every library file, hands each library the runner's services through
// its initialisation export (the table filled by `fill` for that call alone), and hands the
// functions to compiled code.
void Extension_Load(void (*fill)(TVRunnerInterface* table));

// The instance a file's initialisation or finalisation function runs on, made for that call and
// released after it by the runner, which owns instances.
struct ExtensionCallInstance {
    CInstance* (*make)();
    void (*release)(CInstance* instance);
};

// The initialisation (at game start) and finalisation (at game end) functions of every file;
// false after a reported failure, which stops the pass.
bool Extension_CallInitFunctions(const ExtensionCallInstance& instance);
bool Extension_CallFinalFunctions(const ExtensionCallInstance& instance);

// Calls function `id`; false when the id is out of range or has no back-end.
bool Extension_CallFunction(TVObjectBase* self, TVObjectBase* other, int32_t id, int argc, RValue* args, RValue& result);

// Index of the first package with exactly that name; -1 when none has it.
int32_t Extension_FindPackage(const char* name);
// Id of the first function with exactly that name, packages and files in order; -1 when none.
int32_t Extension_FindPackageFunction(const char* name);
// The script-facing package queries. Each gives undefined for an index outside the table.
// The decoded value of the package's first option of that name; undefined when there is none.
void Extension_GetOptionValue(int32_t package, const char* name, RValue* out);
// The version text as a string.
void Extension_GetVersion(int32_t package, RValue* out);
// The number of options as a real.
void Extension_GetOptionCount(int32_t package, RValue* out);
// A new array of the option names, in the package's order.
void Extension_GetOptionNames(int32_t package, RValue* out);
// A new plain struct with one member per option, named after it, holding its decoded value.
void Extension_GetOptions(int32_t package, RValue* out);

// The package table; an absent package leaves its slot empty.
const std::vector<std::unique_ptr<CExtensionPackage>>& Extension_Packages();

// Forgets the packages and the functions' table (shutdown and tests). Definitions stay.
void Extension_Free();
