/*
 * Keeps two singly linked lists of paths, one for reading and one for writing, and answers whether
 * a path matches an entry. Adding folds the path, fills a new entry and links it at the head; a
 * query loads the head once and follows the next pointers, so an entry pushed during a walk is
 * missed by that walk. Queries compare the path just as it is given, so callers must pass the
 * folded form.
 */
#include "data/files/LoadSaveAllowList.h"

#include "data/files/SandboxPath.h"
#include "platform/files/FileSystem.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/UTF8.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace {

LoadSaveAllowList s_readAllowList;
LoadSaveAllowList s_writeAllowList;

// Folds ASCII and the Latin-1 capitals; locale-independent on purpose, so that a path allowed
// once stays allowed whatever the user's settings.
uint32_t LowerCodePoint(uint32_t code) {
    // 0xD7 is the multiplication sign, which sits among the capitals but has no small form; 0xC9
    // becomes 0xE9.
    bool upper = (code >= 'A' && code <= 'Z') || (code >= 0xC0 && code <= 0xDE && code != 0xD7);
    return upper ? code + 0x20 : code;
}

bool EqualIgnoringCase(const char* a, const char* b) {
    while (*a && *b) {
        if (LowerCodePoint(UTF8_DecodeChar(a)) != LowerCodePoint(UTF8_DecodeChar(b))) return false;
    }
    // Equal only when both texts reach their terminator together, so a mere prefix does not match.
    return *a == *b;
}

bool MatchesDirectory(const LoadSaveAllowEntry* entry, const char* path) {
    return entry->isDirectory && SandboxPath_IsInside(path, entry->path);
}

}  // namespace

LoadSaveAllowList* LoadSave_ReadAllowList() { return &s_readAllowList; }
LoadSaveAllowList* LoadSave_WriteAllowList() { return &s_writeAllowList; }

bool LoadSave_IsUnderAllowedDirectory(const LoadSaveAllowList* list, const char* path) {
    for (auto* e = list->head.load(std::memory_order_acquire); e; e = e->next) {
        if (MatchesDirectory(e, path)) return true;
    }
    return false;
}

bool LoadSave_IsPathAllowed(const LoadSaveAllowList* list, const char* path) {
    for (auto* e = list->head.load(std::memory_order_acquire); e; e = e->next) {
        if (e->isDirectory ? MatchesDirectory(e, path) : EqualIgnoringCase(e->path, path)) return true;
    }
    return false;
}

const char* LoadSave_AddAllowEntry(LoadSaveAllowList* list, const char* path, bool isDirectory) {
    std::string full = SandboxPath_Full(path, platform::FileSystem_CurrentDirectory());
    auto* entry = static_cast<LoadSaveAllowEntry*>(
        MemoryManager_Alloc(sizeof(LoadSaveAllowEntry), __FILE__, __LINE__, true));
    entry->path = MemoryManager_StrDup(full.c_str(), __FILE__, __LINE__);
    entry->isDirectory = isDirectory;
    entry->next = list->head.load(std::memory_order_relaxed);
    // Pairs with the acquire loads in the queries: a walker that sees this head also sees its
    // filled fields.
    list->head.store(entry, std::memory_order_release);
    return entry->path;
}
