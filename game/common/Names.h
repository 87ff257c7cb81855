#pragma once

#include "runtime/code/CompiledCodeLinkTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

// A name written in the code as a template argument: Global<"manager">, Function<"ds_list_add">.
template <size_t N>
struct FixedName {
    char text[N];
    constexpr FixedName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// What a name stands for. The link table lists the game's own variables first (globals, then
// instance variables), then the builtin variables, and the functions apart.
enum class NameKind { GlobalVariable, InstanceVariable, BuiltinVariable, Function };

// A name that the game's code refers to. The templates below make one per name and kind in the
// whole program, wherever it is used; the link table gives every name one record, whose id the
// runner sets when it loads the game, and links each reference to it.
class NameRef {
public:
    NameRef(NameKind kind, const char* name);
    NameRef(const NameRef&) = delete;
    NameRef& operator=(const NameRef&) = delete;

    NameKind kind() const { return kind_; }
    const char* name() const { return own_.name; }
    // The id the runner gave the name; -1 before the game is loaded or when the name is unknown.
    int32_t id() const { return record_->id; }
    const NameIdRecord& record() const { return *record_; }
    void Link(NameIdRecord* record) { record_ = record; }

private:
    NameKind kind_;
    NameIdRecord own_;  // read until the link table links the shared record
    NameIdRecord* record_ = &own_;
};

// Every name reference of the program, in no particular order.
const std::vector<NameRef*>& NameRefs();

struct GlobalName : NameRef {
    explicit GlobalName(const char* name) : NameRef(NameKind::GlobalVariable, name) {}
};
struct VariableName : NameRef {
    explicit VariableName(const char* name) : NameRef(NameKind::InstanceVariable, name) {}
};
struct BuiltinVariableName : NameRef {
    explicit BuiltinVariableName(const char* name) : NameRef(NameKind::BuiltinVariable, name) {}
};
struct FunctionName : NameRef {
    explicit FunctionName(const char* name) : NameRef(NameKind::Function, name) {}
};

// A variable of the global object.
template <FixedName N>
inline GlobalName Global{N.text};
// A variable of an instance or struct (the running code's self, or a target's).
template <FixedName N>
inline VariableName Var{N.text};
// A variable that the runner provides (object_index, room, ...).
template <FixedName N>
inline BuiltinVariableName BuiltinVar{N.text};
// A builtin function.
template <FixedName N>
inline FunctionName Function{N.text};

}  // namespace game
