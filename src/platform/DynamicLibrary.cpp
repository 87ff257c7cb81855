/*
 * Wraps the dlopen calls: the handle from a successful open serves symbol look-ups until it is
 * closed, and a null handle is tolerated by both.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace platform {

void* DynamicLibrary_Open(const char* absolutePath, std::string* error) {
    if (absolutePath == nullptr || absolutePath[0] != '/') {
        if (error) *error = "not an absolute path";
        return nullptr;
    }
    void* library = dlopen(absolutePath, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error) {
        // Reading the message also clears it, so it is fetched once and kept.
        const char* reason = dlerror();
        *error = reason ? reason : "";
    }
    return library;
}

void* DynamicLibrary_Symbol(void* library, const char* name) { return library ? dlsym(library, name) : nullptr; }

void DynamicLibrary_Close(void* library) {
    if (library) dlclose(library);
}

}  // namespace platform
