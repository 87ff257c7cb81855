#pragma once

#include "common/Code.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/objects/Method.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace game {

// The kinds of compiled entry points, in the order in which the link table lists them.
enum class CodeKind { GlobalScript, Script, Object, Room };

// One entry of the script table as a file declares it.
struct CodeEntry {
    CodeKind kind;
    const char* name;
    CodeFunction function;
    NameIdRecord* record;  // the entry's own id record (script functions), else null
};

// Every declared entry, in no particular order.
const std::vector<CodeEntry>& CodeEntries();

using ScriptBody = Value (*)(const Script& script);
using EventBody = void (*)(const Code& code);

// The compiled entry point around a script function's body: the stack-trace frame, the result
// starting undefined, the call, and the value handed back.
template <ScriptBody Body>
struct ScriptEntry {
    static inline NameIdRecord record{nullptr, -1};  // "ovl_Script_<name>"; the id the runner gives it

    static RValue* Run(TVObjectBase* self, TVObjectBase* other, RValue* result, int argc, RValue** args) {
        CodeFrame frame(self, record.name);
        Code_BeginScript(result, record.id);
        Body(Script{{self, other}, argc, args}).MoveTo(result);
        return result;
    }
};

// The compiled entry point around an object's event handler.
template <EventBody Body>
struct EventEntry {
    static inline const char* name = nullptr;  // "ovl_Object_<object>_<Event>_<n>"

    static void Run(TVObjectBase* self, TVObjectBase* other) {
        CodeFrame frame(self, name);
        Body(Code{self, other});
    }
};

// A method value around a function of this file, as code that assigns `name = function () {...}`
// makes one: bound to the instance or struct (unbound for null), entered in the stack trace under
// the function's table name. MethodOf<UpdateHandles>(code.self).
template <ScriptBody Body>
Value MethodOf(TVObjectBase* bound) {
    Value method;
    VM_MakeMethod(method.raw(), &ScriptEntry<Body>::Run, bound);
    return method;
}

// The same for a function that the script table does not list, entered in the stack trace under
// the name. MethodOf<SetLocale>("setLocale", code.self).
template <ScriptBody Body>
Value MethodOf(const char* name, TVObjectBase* bound) {
    ScriptEntry<Body>::record.name = name;
    return MethodOf<Body>(bound);
}

// A function of this file that the script table lists under the full name the game gives it,
// though no script asset declares it: an anonymous method's body, or the constructor of a struct
// literal ("ovl_Script____struct___<n>_..."), which the game data marks as a constructor.
class TableFunction {
public:
    template <ScriptBody Body>
    static TableFunction Of(const char* name) {
        ScriptEntry<Body>::record.name = name;
        return TableFunction(name, &ScriptEntry<Body>::Run, &ScriptEntry<Body>::record);
    }

private:
    TableFunction(const char* name, ScriptFunction function, NameIdRecord* record);
};

// A new struct built by a struct literal's constructor from the arguments, as the literal builds
// it: NewStruct<TriggerFeedbackParam>(code).
template <ScriptBody Constructor, class... Args>
Value NewStruct(const Code& code, const Args&... args) {
    const std::array<Value, sizeof...(Args) + 1> values{MethodOf<Constructor>(nullptr), Value(args)...};
    return code.CallBuiltin(Function<"@@NewOVLObject@@">, values);
}

// A script function of an asset: its table entry and the global variable that holds it as a method.
struct ScriptFunctionDecl {
    const char* name;
    ScriptFunction function;
    NameIdRecord* record;
    const GlobalName* method;

    template <ScriptBody Body>
    static ScriptFunctionDecl Of(const char* name, const GlobalName& method) {
        ScriptEntry<Body>::record.name = name;
        return {name, &ScriptEntry<Body>::Run, &ScriptEntry<Body>::record, &method};
    }
};

// A script asset: its script functions, and its top-level code, which stores each of them as a
// method of the same name on the global object.
class ScriptAsset {
public:
    ScriptAsset(const char* topLevelName, ScriptFunction topLevel, std::initializer_list<ScriptFunctionDecl> functions);
    RValue* BindFunctions(RValue* result) const;

private:
    const char* topLevelName_;
    std::vector<ScriptFunctionDecl> functions_;
};

// An event handler of an object, by its event word and number: "Create_0", "Step_0", "Other_4".
struct HandlerDecl {
    const char* event;
    EventFunction function;
    const char** frameName;

    template <EventBody Body>
    static HandlerDecl Of(const char* event) {
        return {event, &EventEntry<Body>::Run, &EventEntry<Body>::name};
    }
};

// An object's handlers, each entered as "ovl_Object_<object>_<event>".
struct ObjectHandlers {
    ObjectHandlers(const char* object, std::initializer_list<HandlerDecl> handlers);
};

// Code of a room: its own Create code ("ovl_Room_<room>_Create", run once as a fresh struct when
// the room starts) or a placed instance's ("ovl_RoomCC_<room>_<n>_PreCreate" or "_Create"), entered
// under that full name; the game data links rooms and instances to it by that name.
class RoomCode {
public:
    template <EventBody Body>
    static RoomCode Of(const char* name) {
        EventEntry<Body>::name = name;
        return RoomCode(name, &EventEntry<Body>::Run);
    }

private:
    RoomCode(const char* name, EventFunction function);
};

}  // namespace game

// A script function of the asset: the function `body` of this file, named as the game names it.
#define GAME_FUNCTION(body) ::game::ScriptFunctionDecl::Of<body>("ovl_Script_" #body, ::game::Global<#body>)

// Declares the script asset and its functions: GAME_SCRIPT_ASSET(timeFormat, GAME_FUNCTION(timeFormat),
// GAME_FUNCTION(timeFormat_justMillis)). The asset's top-level code binds every listed function.
#define GAME_SCRIPT_ASSET(asset, ...)                                                                              \
    const ::game::ScriptAsset s_scriptAsset_##asset {                                                              \
        "ovl_GlobalScript_" #asset,                                                                                \
            [](TVObjectBase*, TVObjectBase*, RValue* result, int, RValue**) {                                       \
                return s_scriptAsset_##asset.BindFunctions(result);                                                \
            },                                                                                                     \
        {                                                                                                          \
            __VA_ARGS__                                                                                            \
        }                                                                                                          \
    }

// A handler of the object: GAME_HANDLER(Create_0, ManagerCreate).
#define GAME_HANDLER(event, body) ::game::HandlerDecl::Of<body>(#event)

// Declares the object's handlers: GAME_OBJECT(obj_manager, GAME_HANDLER(Create_0, ManagerCreate)).
#define GAME_OBJECT(object, ...) const ::game::ObjectHandlers s_objectHandlers_##object{#object, {__VA_ARGS__}}

// Lists a function of the file in the script table under its full name:
// GAME_TABLE_FUNCTION(ovl_Script____struct___8_ovl_Object_Obj_Steam_Input_Create_0, GlyphSpriteMap).
// The body may be a template's instance, commas and all. Table names hold double underscores,
// which C++ reserves in identifiers, so the declaration is numbered instead.
#define GAME_TABLE_FUNCTION(name, ...) GAME_TABLE_FUNCTION_NUMBERED(__COUNTER__, name, __VA_ARGS__)
#define GAME_TABLE_FUNCTION_NUMBERED(number, name, ...) GAME_TABLE_FUNCTION_DECLARE(number, name, __VA_ARGS__)
#define GAME_TABLE_FUNCTION_DECLARE(number, name, ...) \
    const ::game::TableFunction s_tableFunction##number = ::game::TableFunction::Of<__VA_ARGS__>(#name)

// Declares a routine of a room: GAME_ROOM_CODE(ovl_Room_room_blank_Create, RoomBlankCreate).
#define GAME_ROOM_CODE(routine, body) const ::game::RoomCode s_roomCode_##routine = ::game::RoomCode::Of<body>(#routine)
