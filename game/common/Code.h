#pragma once

#include "common/GameValue.h"
#include "common/Names.h"
#include "runtime/instances/WithIterator.h"

#include <array>
#include <span>

struct TVObjectBase;
class CInstance;

namespace game {

// The running code's self and other, through which it reads and writes variables and calls
// builtins and the game's scripts. Object handlers receive one; script functions a Script.
struct Code {
    TVObjectBase* self;
    TVObjectBase* other;

    // Variables of self.
    Value Get(const VariableName& variable) const;
    void Set(const VariableName& variable, const Value& value) const;
    // Writes one element of an array variable of self, making the array when the variable is unset.
    void SetAt(const VariableName& variable, int index, const Value& value) const;
    // Variables of the global object.
    Value Get(const GlobalName& variable) const;
    void Set(const GlobalName& variable, const Value& value) const;
    // Writes one element of an array global, making the array when the global is unset.
    void SetAt(const GlobalName& variable, int index, const Value& value) const;
    // A variable of what the target denotes: an instance id, an object index, a struct, or the
    // keywords self (-1) and other (-2). A target that denotes nothing is reported by the runtime.
    Value GetOn(const Value& target, const VariableName& variable) const;
    Value GetOn(const Value& target, const BuiltinVariableName& variable) const;
    void SetOn(const Value& target, const VariableName& variable, const Value& value) const;
    // A builtin variable as self sees it, read or written through its accessors: the game's own,
    // such as `room` and `view_enabled`, or self's, such as `image_speed` or `visible`.
    Value Get(const BuiltinVariableName& variable) const;
    void Set(const BuiltinVariableName& variable, const Value& value) const;

    // A builtin function, or a function of an extension library, by name: Call<"ds_list_add">(list, 5).
    template <FixedName N, class... Args>
    Value Call(const Args&... args) const {
        const std::array<Value, sizeof...(Args)> values{Value(args)...};
        return CallBuiltin(Function<N>, values);
    }
    // The same with arguments counted only at run time.
    Value CallBuiltin(const FunctionName& function, std::span<const Value> args) const;
    // A script function of the game, by the name under which its asset keeps it on the global
    // object: CallScript<"scr_timer_to_ticks">("00:01.450"). It runs as this code's self, as a direct
    // call of compiled code would. A game script that shares its name with a builtin is reached so.
    template <FixedName N, class... Args>
    Value CallScript(const Args&... args) const {
        const std::array<Value, sizeof...(Args)> values{Value(args)...};
        return CallScriptValue(Get(Global<N>), values);
    }
    // Calls a method value as a script function of the game (with this code's self); a method
    // bound to an instance or struct runs as that one, and any other value is called as the
    // runtime calls values.
    Value CallScriptValue(const Value& function, std::span<const Value> args) const;
    // Runs the parent object's handler of the running event on self.
    void EventInherited() const;

    // The body once as each instance that the target denotes (an object index: its instances and
    // those of its descendants; an instance id: that instance), with that instance as self and this
    // code's self as other.
    template <class Body>
    void With(const Value& target, Body&& body) const {
        TVObjectBase* withSelf = self;
        TVObjectBase* withOther = other;
        WithStatement with(withSelf, withOther, target.raw());
        if (!with.Begun()) return;
        do {
            const Code inner{withSelf, withOther};
            body(inner);
        } while (with.Next());
    }

private:
    // Self when it is an instance; none when the code runs as a struct.
    CInstance* SelfInstance() const;
};

// A script function's call: its code and its arguments. A missing argument reads as undefined.
struct Script : Code {
    int argc;
    RValue** args;

    Value Arg(int i) const;
    // Argument i as a number, as the script language's arithmetic reads it.
    double Real(int i) const;
};

}  // namespace game
