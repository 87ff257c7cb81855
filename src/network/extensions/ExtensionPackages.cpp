#include "network/extensions/ExtensionPackages.h"

#include "data/encodings/Base64.h"
#include "network/extensions/ExternalFunctions.h"
#include "network/extensions/RunnerInterfaceHost.h"
#include "runtime/code/ExtensionFunctions.h"
#include "runtime/code/Script.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Array.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The built-in package: it has functions and ids but no library.
constexpr char kBuiltInTag[] = "TaviGames";
constexpr char kScriptFileExtension[] = "ovl";

std::vector<std::unique_ptr<CExtensionPackage>> s_packages;
// Per function id: the index of its definition (-1 none) and its back-end (-1 none, 0 library).
std::vector<int32_t> s_libraryIndex, s_backEnd;

// Reads records at checked offsets. Every list costs its slots from a budget of the file's words,
// so lists that share their records cannot make a small file claim more records than it has words.
class ChunkReader {
public:
    explicit ChunkReader(GameDataView& file) : file_(file), budget_(file.Size() / 4) {}

    bool Failed() const { return file_.Failed(); }
    void Fail() { file_.Fail(); }
    uint32_t U32(uint64_t at) { return file_.U32(at); }
    int32_t I32(uint64_t at) { return file_.I32(at); }
    std::string Text(uint64_t at) {
        const char* text = file_.String(file_.U32(at));
        return text ? text : "";
    }
    // The count at `at` whose slots follow it; 0 (with a failure) when they leave the file or the
    // budget.
    uint32_t List(uint64_t at) {
        const uint32_t count = file_.U32(at);
        if (!file_.Require(at + 4, uint64_t(count) * 4) || count > budget_) {
            file_.Fail();
            return 0;
        }
        budget_ -= count;
        return count;
    }

private:
    GameDataView& file_;
    uint64_t budget_;
};

CExtensionFunction ReadFunction(ChunkReader& r, uint64_t at) {
    CExtensionFunction f;
    f.name = r.Text(at);
    f.id = r.I32(at + 4);
    f.callKind = r.I32(at + 8);
    f.resultKind = r.I32(at + 12);
    f.externalName = r.Text(at + 16);
    // -1: a function of the runner's shape, which takes any number of arguments.
    if (r.I32(at + 20) == -1) {
        f.argumentCount = -1;
    } else {
        const uint32_t count = r.List(at + 20);
        f.argumentCount = int32_t(count);
        for (uint32_t i = 0; i < count && i < 16; ++i) f.argumentKinds[i] = r.I32(at + 24 + 4 * uint64_t(i));
    }
    if (f.id < 0 || f.id > EXTENSION_MAX_FUNCTION_ID) r.Fail();
    return f;
}

CExtensionFile ReadFile(ChunkReader& r, uint64_t at) {
    CExtensionFile f;
    f.fileName = r.Text(at);
    f.finalFunction = r.Text(at + 4);
    f.initFunction = r.Text(at + 8);
    f.kind = r.I32(at + 12);
    const uint32_t count = r.List(at + 16);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        if (const uint32_t record = r.U32(at + 20 + 4 * uint64_t(i))) f.functions.push_back(ReadFunction(r, record));
    }
    return f;
}

// Each present record of the list at `list` read by `read`.
template <typename Record, typename Read>
void ReadList(ChunkReader& r, uint32_t list, std::vector<Record>& out, Read read) {
    if (list == 0) return;
    const uint32_t count = r.List(list);
    for (uint32_t i = 0; i < count && !r.Failed(); ++i) {
        if (const uint32_t record = r.U32(list + 4 + 4 * uint64_t(i))) out.push_back(read(r, record));
    }
}

std::unique_ptr<CExtensionPackage> ReadPackage(ChunkReader& r, uint64_t at) {
    auto p = std::make_unique<CExtensionPackage>();
    p->tag = r.Text(at);
    p->name = r.Text(at + 4);
    p->version = r.Text(at + 8);
    p->fourth = r.Text(at + 12);
    ReadList(r, r.U32(at + 16), p->files, ReadFile);
    ReadList(r, r.U32(at + 20), p->options, [](ChunkReader& reader, uint64_t option) {
        return CExtensionOption{reader.Text(option), reader.Text(option + 4), reader.I32(option + 8)};
    });
    return p;
}

// The library's initialisation export, as a plain C function or as a C++ one taking the size as
// either spelling of a 64-bit unsigned integer.
constexpr const char* kInitialiseNames[] = {"TVExtensionInitialise", "_Z21TVExtensionInitialisePK17TVRunnerInterfacem",
                                            "_Z21TVExtensionInitialisePK17TVRunnerInterfacey"};
using Initialise = void (*)(const TVRunnerInterface* table, size_t size);

// The table a library receives lives here for the call alone and is nulled afterwards, so that a
// library that kept the pointer finds no services rather than stale ones.
TVRunnerInterface s_table;

void InitialiseLibrary(const std::string& fileName, void (*fill)(TVRunnerInterface*)) {
    // A library that does not load is reported once, not once for each name tried.
    if (DLL_LoadLibrary(fileName.c_str(), kInitialiseNames[0], true, nullptr) == nullptr) return;
    for (const char* name : kInitialiseNames) {
        const DLL_RFunction* function = DLL_GetFunction(DLL_Define(fileName.c_str(), name, 0, 0, nullptr, false));
        if (function == nullptr || function->callKind == DLL_CALL_RUNNER) continue;
        fill(&s_table);
        reinterpret_cast<Initialise>(function->entry)(&s_table, sizeof s_table);
        s_table = TVRunnerInterface{};
        return;
    }
}

bool IsLibraryPackage(const CExtensionPackage& package) { return package.tag != kBuiltInTag; }

bool IsScriptFile(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return dot != std::string::npos && fileName.compare(dot + 1, std::string::npos, kScriptFileExtension) == 0;
}

// The function of that name in the package, files and functions in order.
const CExtensionFunction* FindInPackage(const CExtensionPackage& package, const std::string& name) {
    for (const CExtensionFile& file : package.files) {
        for (const CExtensionFunction& function : file.functions) {
            if (function.name == name) return &function;
        }
    }
    return nullptr;
}

bool CallTable(TVObjectBase* self, TVObjectBase* other, int32_t id, int argc, RValue* args, RValue& result) {
    return Extension_CallFunction(self, other, id, argc, args, result);
}
const ExtensionFunctionTable kFunctionTable = {Extension_FindPackageFunction, CallTable};

// One pass over the named functions of every file: a script "ovl_Script_<name>" when there is one,
// else the package's function of that name.
bool RunPass(const ExtensionCallInstance& instance, std::string CExtensionFile::*which, const char* missing) {
    for (const auto& package : s_packages) {
        if (!package) continue;
        for (const CExtensionFile& file : package->files) {
            const std::string& name = file.*which;
            if (name.empty()) continue;
            CInstance* self = instance.make();
            RValue result;
            Value_InitReal(&result, 0);
            const int32_t script = Script_Find(("ovl_Script_" + name).c_str());
            bool ok = true;
            if (script >= 0) {
                // The script's own errors are reported as it runs; a script that cannot run at all
                // is as missing as a function.
                if (!Script_Run(script, self, self, 0, &result, nullptr)) {
                    Error_Report(missing, name.c_str());
                    ok = false;
                }
            } else if (const CExtensionFunction* function = FindInPackage(*package, name)) {
                Extension_CallFunction(self, self, function->id, 0, nullptr, result);
            } else {
                Error_Report(missing, name.c_str());
                ok = false;
            }
            Value_Free(&result);
            instance.release(self);
            if (!ok) return false;
        }
    }
    return true;
}

const CExtensionPackage* PackageAt(int32_t package) {
    return package >= 0 && size_t(package) < s_packages.size() ? s_packages[size_t(package)].get() : nullptr;
}

// An option's Base64 value text as a script value: a bool true only for the exact text "True", a
// number read as a float (the leading number of the text), a string, or undefined for another type.
void DecodeOption(const CExtensionOption& option, RValue* out) {
    // Room for the whole decode and its terminator.
    std::string decoded(option.value.size() * 3 / 4 + 4, '\0');
    const int32_t room = int32_t(std::min<size_t>(decoded.size(), INT32_MAX));
    Base64_Decode(option.value.c_str(), room, reinterpret_cast<uint8_t*>(decoded.data()), true);
    const char* text = decoded.c_str();
    switch (option.type) {
        case 0: Value_SetBool(out, std::strcmp(text, "True") == 0); break;
        case 1: Value_SetReal(out, double(std::strtof(text, nullptr))); break;
        case 2: Value_SetString(out, text); break;
        default: Value_SetUndefined(out); break;
    }
}

}  // namespace

void Extension_ReadChunk(GameDataChunk& chunk) {
    s_packages.clear();
    ChunkReader reader(*chunk.file);
    const uint32_t count = chunk.TableCount(0);
    for (uint32_t i = 0; i < count && !reader.Failed(); ++i) {
        const uint32_t record = chunk.U32(4 + 4 * uint64_t(i));
        s_packages.push_back(record ? ReadPackage(reader, record) : nullptr);
    }
    if (reader.Failed()) s_packages.clear();
}

void Extension_Load(void (*fill)(TVRunnerInterface* table)) {
    // The tables cover every id of every package, so that no id a package declares can reach past
    // them, library or not.
    int32_t largest = -1;
    for (const auto& package : s_packages) {
        if (!package) continue;
        for (const CExtensionFile& file : package->files) {
            for (const CExtensionFunction& function : file.functions) largest = std::max(largest, function.id);
        }
    }
    s_libraryIndex.assign(size_t(largest + 1), -1);
    s_backEnd.assign(size_t(largest + 1), -1);
    for (size_t p = 0; p < s_packages.size(); ++p) {
        CExtensionPackage* package = s_packages[p].get();
        if (package == nullptr || !IsLibraryPackage(*package)) continue;
        for (CExtensionFile& file : package->files) {
            if (IsScriptFile(file.fileName)) continue;
            for (CExtensionFunction& function : file.functions) {
                function.package = int32_t(p);
                int32_t textFlags[16];
                for (int32_t a = 0; a < 16; ++a) textFlags[a] = function.argumentKinds[a] == 1;
                s_libraryIndex[size_t(function.id)] =
                    DLL_Define(file.fileName.c_str(), function.externalName.c_str(), function.callKind == 12 ? 0 : 1,
                               function.argumentCount, textFlags, function.resultKind == 1);
                s_backEnd[size_t(function.id)] = 0;
            }
            InitialiseLibrary(file.fileName, fill);
        }
    }
    Extension_SetFunctionTable(&kFunctionTable);
}

bool Extension_CallInitFunctions(const ExtensionCallInstance& instance) {
    return RunPass(instance, &CExtensionFile::initFunction, "Could not locate initialization function %s");
}

bool Extension_CallFinalFunctions(const ExtensionCallInstance& instance) {
    return RunPass(instance, &CExtensionFile::finalFunction, "Could not locate finalization function %s");
}

bool Extension_CallFunction(TVObjectBase* self, TVObjectBase* other, int32_t id, int argc, RValue* args, RValue& result) {
    if (id < 0 || size_t(id) >= s_backEnd.size() || s_backEnd[size_t(id)] != 0) return false;
    DLL_Call(self, other, s_libraryIndex[size_t(id)], argc, args, &result);
    return true;
}

int32_t Extension_FindPackage(const char* name) {
    for (size_t i = 0; name && i < s_packages.size(); ++i) {
        if (s_packages[i] && s_packages[i]->name == name) return int32_t(i);
    }
    return -1;
}

int32_t Extension_FindPackageFunction(const char* name) {
    for (const auto& package : s_packages) {
        if (!package) continue;
        if (const CExtensionFunction* function = FindInPackage(*package, name)) return function->id;
    }
    return -1;
}

void Extension_GetOptionValue(int32_t package, const char* name, RValue* out) {
    Value_SetUndefined(out);
    const CExtensionPackage* found = PackageAt(package);
    if (!found || !name) return;
    for (const CExtensionOption& option : found->options) {
        if (option.name != name) continue;
        DecodeOption(option, out);
        return;
    }
}

void Extension_GetVersion(int32_t package, RValue* out) {
    Value_SetUndefined(out);
    if (const CExtensionPackage* found = PackageAt(package)) Value_SetString(out, found->version.c_str());
}

void Extension_GetOptionCount(int32_t package, RValue* out) {
    Value_SetUndefined(out);
    if (const CExtensionPackage* found = PackageAt(package)) Value_SetReal(out, double(found->options.size()));
}

void Extension_GetOptionNames(int32_t package, RValue* out) {
    Value_SetUndefined(out);
    const CExtensionPackage* found = PackageAt(package);
    if (!found) return;
    Value_SetArray(out, Array_Create());
    GC_WriteBarrier(GC_GetTopContainer(), out->array);
    int32_t index = 0;
    for (const CExtensionOption& option : found->options) {
        RValue name;
        Value_InitString(&name, option.name.c_str());
        Array_SetValue(out, &name, nullptr, index++);
        Value_Free(&name);
    }
}

void Extension_GetOptions(int32_t package, RValue* out) {
    Value_SetUndefined(out);
    const CExtensionPackage* found = PackageAt(package);
    if (!found) return;
    Struct_Create(out);
    TVObjectBase* object = out->object;
    for (const CExtensionOption& option : found->options) {
        RValue value;
        Value_InitUnset(&value);
        DecodeOption(option, &value);
        object->AddValue(option.name.c_str(), &value, 0);
        Value_Free(&value);
    }
}

const std::vector<std::unique_ptr<CExtensionPackage>>& Extension_Packages() { return s_packages; }

void Extension_Free() {
    Extension_SetFunctionTable(nullptr);
    s_packages.clear();
    s_libraryIndex.clear();
    s_backEnd.clear();
}
