#include "network/extensions/ExtensionBuiltins.h"

#include "network/extensions/ExtensionPackages.h"
#include "network/extensions/ExternalFunctions.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"

#include <string>

namespace {

// The fixed arguments of external_define before its argument types.
constexpr int kDefineFixedArguments = 5;
constexpr int32_t kMostArguments = 16;
// Past this many arguments a definition takes numbers only.
constexpr int32_t kMostMixedArguments = 4;
constexpr int32_t kTextKind = 1;

void external_define(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (argc < kDefineFixedArguments || Value_GetArgInt32(args, 4) != argc - kDefineFixedArguments) {
        Error_Report("Wrong number of arguments to external_define()");
        return;
    }
    const int32_t count = argc - kDefineFixedArguments;
    if (count > kMostArguments) {
        Error_Report("DLL functions can have at most 16 arguments");
        return;
    }
    int32_t kinds[kMostArguments] = {};
    for (int32_t i = 0; i < count; ++i) {
        const int32_t kind = Value_GetArgInt32(args, kDefineFixedArguments + i);
        if (count > kMostMixedArguments && kind != 0) {
            Error_Report("DLL functions with more than 4 arguments cannot have string arguments");
            return;
        }
        kinds[i] = kind == kTextKind ? 1 : 0;
    }
    // The calling convention is kept for the scripts' sake: this system has one.
    const std::string library = Value_GetArgString(args, 0);
    const std::string function = Value_GetArgString(args, 1);
    const int32_t index = DLL_Define(library.c_str(), function.c_str(), Value_GetArgInt32(args, 2), count, kinds,
                                     Value_GetArgInt32(args, 3) == kTextKind);
    if (index == -1) {
        Error_Report("Error defining an external function.");
        return;
    }
    Value_SetReal(&result, index);
}

void external_call(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    const int32_t index = argc > 0 ? Value_GetArgInt32(args, 0) : -1;
    if (index < 0) {
        Value_SetReal(&result, -1);
        return;
    }
    DLL_Call(self, other, index, argc - 1, args + 1, &result);
}

// Scripts name the library as they defined it; the definitions are keyed by the path that name
// resolves to, so the same rules find what the definition loaded. A name that resolves to nothing
// frees nothing.
void external_free(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const std::string path = DLL_ResolvePath(Value_GetArgString(args, 0));
    if (!path.empty()) DLL_Free(path.c_str());
}

// The result starts undefined. A call that did not pass exactly `wanted` arguments reports the
// builtin's own text and gives false; otherwise *package is the package the first argument names
// (-1 for none).
bool PackageArgument(RValue& result, int argc, RValue* args, int wanted, const char* misuse, int32_t* package) {
    Value_SetUndefined(&result);
    if (argc != wanted) {
        Error_Report("%s", misuse);
        return false;
    }
    *package = Extension_FindPackage(Value_GetArgString(args, 0));
    return true;
}

// The one-argument queries: each hands the package index to its reader.
template <void (*Reader)(int32_t, RValue*), const char* Misuse>
void PackageQuery(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    int32_t package = -1;
    if (PackageArgument(result, argc, args, 1, Misuse, &package)) Reader(package, &result);
}

void SetExists(int32_t package, RValue* out) { Value_SetReal(out, package >= 0 ? 1 : 0); }

constexpr char kExistsMisuse[] = "extension_exists() - requires one argument to be passed in";
constexpr char kVersionMisuse[] = "extension_get_version() - requires one argument to be passed in";
constexpr char kOptionsMisuse[] = "extension_get_options() - requires one argument to be passed in";
constexpr char kCountMisuse[] = "extension_get_option_count() - requires one argument to be passed in";
constexpr char kNamesMisuse[] = "extension_get_option_names() - requires one argument to be passed in";

void extension_get_option_value(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    int32_t package = -1;
    if (!PackageArgument(result, argc, args, 2,
                         "extension_get_option_value() - requires two arguments to be passed in", &package))
        return;
    Extension_GetOptionValue(package, Value_GetArgString(args, 1), &result);
}

const BuiltinFunctionRecord kExternalCallBuiltins[] = {
    {"external_define", external_define, -1},
    {"external_call", external_call, -1},
    {"external_free", external_free, 1},
};

const BuiltinFunctionRecord kExtensionBuiltins[] = {
    {"extension_exists", PackageQuery<SetExists, kExistsMisuse>, 1},
    {"extension_get_version", PackageQuery<Extension_GetVersion, kVersionMisuse>, 1},
    {"extension_get_options", PackageQuery<Extension_GetOptions, kOptionsMisuse>, 1},
    {"extension_get_option_count", PackageQuery<Extension_GetOptionCount, kCountMisuse>, 1},
    {"extension_get_option_names", PackageQuery<Extension_GetOptionNames, kNamesMisuse>, 1},
    {"extension_get_option_value", extension_get_option_value, 2},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Misc_ExternalCallBuiltins{kExternalCallBuiltins};
const std::span<const BuiltinFunctionRecord> Misc_ExtensionBuiltins{kExtensionBuiltins};
