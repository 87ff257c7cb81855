/*
 * Collects the code entries that static declarations register, and later stores each script
 * asset's functions as methods on the global object. The constructors only record names and
 * pointers, since they run before the runner starts; BindFunctions needs the global object and the
 * names' ids, so it waits for the asset's top-level code.
 */
#include "common/ScriptTable.h"

#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/Method.h"
#include "runtime/values/ScopedValue.h"

#include <deque>

namespace game {

namespace {

// Filled by the static initialisers of the files' declarations, before the runner starts.
std::vector<CodeEntry>& Entries() {
    // Built on first use, because static initialisers in different source files run in no fixed
    // order.
    static std::vector<CodeEntry> entries;
    return entries;
}

// Names made at start-up ("ovl_Object_<object>_<event>"), kept for the whole run.
std::deque<std::string>& MadeNames() {
    // A deque leaves existing strings in place as it grows at the end, so their c_str() pointers
    // stay valid.
    static std::deque<std::string> names;
    return names;
}

}  // namespace

const std::vector<CodeEntry>& CodeEntries() { return Entries(); }

// Copies the declarations, since the initializer_list's array does not outlive construction and
// BindFunctions walks them later.
ScriptAsset::ScriptAsset(const char* topLevelName, ScriptFunction topLevel,
                         std::initializer_list<ScriptFunctionDecl> functions)
    : topLevelName_(topLevelName), functions_(functions) {
    Entries().push_back({CodeKind::GlobalScript, topLevelName, reinterpret_cast<CodeFunction>(topLevel), nullptr});
    for (const ScriptFunctionDecl& function : functions_) {
        Entries().push_back({CodeKind::Script, function.name, reinterpret_cast<CodeFunction>(function.function),
                             function.record});
    }
}

RValue* ScriptAsset::BindFunctions(RValue* result) const {
    CodeFrame frame(g_GlobalObject, topLevelName_);
    const Code code{g_GlobalObject, g_GlobalObject};
    for (const ScriptFunctionDecl& function : functions_) {
        ScopedValue method;
        // Binding to the global object lets CallScriptValue run the method with the caller's self.
        VM_MakeMethod(method.get(), function.function, g_GlobalObject);
        code.Set(*function.method, Value(method.get()));
    }
    return result;
}

TableFunction::TableFunction(const char* name, ScriptFunction function, NameIdRecord* record) {
    Entries().push_back({CodeKind::Script, name, reinterpret_cast<CodeFunction>(function), record});
}

ObjectHandlers::ObjectHandlers(const char* object, std::initializer_list<HandlerDecl> handlers) {
    for (const HandlerDecl& handler : handlers) {
        // Object obj_manager with event Create_0 gives ovl_Object_obj_manager_Create_0, shared by
        // the table entry and the handler's stack frame.
        const std::string& name = MadeNames().emplace_back(std::string("ovl_Object_") + object + "_" + handler.event);
        *handler.frameName = name.c_str();
        Entries().push_back({CodeKind::Object, name.c_str(), reinterpret_cast<CodeFunction>(handler.function), nullptr});
    }
}

RoomCode::RoomCode(const char* name, EventFunction function) {
    Entries().push_back({CodeKind::Room, name, reinterpret_cast<CodeFunction>(function), nullptr});
}

}  // namespace game
