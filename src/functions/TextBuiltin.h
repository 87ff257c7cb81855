#pragma once

#include "functions/BuiltinResults.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/CompiledCode.h"

#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

// Builtins that read their arguments by the parameter types of a logic function and hand back its
// answer: texts through the string reader (any value becomes text), int32_t and double through the
// number readers; a bool answers a bool, another number a real, anything else a string.

namespace text_builtin_detail {

template <typename T>
T Read(const RValue* args, int index) {
    if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, std::string_view>)
        return Value_GetArgString(args, index);
    else if constexpr (std::is_same_v<T, int32_t>)
        return Value_GetArgInt32(args, index);
    else
        return Value_GetArgReal(args, index);
}

template <typename T>
void Answer(RValue& result, const T& answer) {
    if constexpr (std::is_same_v<T, bool>)
        Value_SetBool(&result, answer);
    else if constexpr (std::is_arithmetic_v<T>)
        Value_SetReal(&result, static_cast<double>(answer));
    else
        Result_SetText(result, std::string_view(answer));
}

template <typename>
struct Signature;
template <typename R, typename... A>
struct Signature<R (*)(A...)> {
    using Arguments = std::tuple<A...>;
};

template <auto Logic, size_t... I>
void Apply(RValue& result, [[maybe_unused]] const RValue* args, std::index_sequence<I...>) {
    using Arguments = typename Signature<decltype(Logic)>::Arguments;
    // A braced list reads in argument order, so reader reports come out in that order too.
    const Arguments values{Read<std::tuple_element_t<I, Arguments>>(args, static_cast<int>(I))...};
    Answer(result, Logic(std::get<I>(values)...));
}

template <auto Logic>
void Text(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    constexpr size_t arity = std::tuple_size_v<typename Signature<decltype(Logic)>::Arguments>;
    Apply<Logic>(result, args, std::make_index_sequence<arity>{});
}

}  // namespace text_builtin_detail

// Logic is a function pointer (a captureless lambda with a leading '+' will do).
template <auto Logic>
inline constexpr BuiltinFunction TextBuiltin = text_builtin_detail::Text<Logic>;
