#pragma once

#include "functions/MathCore.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <cstddef>
#include <type_traits>
#include <utility>

// Builtins that read a fixed number of arguments with one reader, hand them to a logic function and
// return its answer as a real. The logic function's parameter count says how many arguments are
// read; that may differ from the registered count, which nothing enforces.

namespace numeric_builtin_detail {

template <typename>
struct Arity;
template <typename R, typename... A>
struct Arity<R (*)(A...)> : std::integral_constant<size_t, sizeof...(A)> {};

template <auto Read, auto Logic, size_t... I>
void Apply(RValue& result, const RValue* args, std::index_sequence<I...>) {
    // A braced list reads in argument order, so reader reports come out in that order too.
    const decltype(Read(args, 0)) values[] = {Read(args, static_cast<int>(I))...};
    const auto answer = Logic(values[I]...);
    if constexpr (std::is_same_v<std::remove_const_t<decltype(answer)>, MathResult>) {
        // The result is in place before the report, which may not return.
        Value_SetReal(&result, answer.value);
        if (answer.error) Error_ReportText(answer.error);
    } else {
        Value_SetReal(&result, static_cast<double>(answer));
    }
}

template <auto Read, auto Logic>
void Numeric(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Apply<Read, Logic>(result, args, std::make_index_sequence<Arity<decltype(Logic)>::value>{});
}

}  // namespace numeric_builtin_detail

// Logic is a function pointer (a captureless lambda with a leading '+' will do).
template <auto Logic>
inline constexpr BuiltinFunction RealBuiltin = numeric_builtin_detail::Numeric<Value_GetArgReal, Logic>;
template <auto Logic>
inline constexpr BuiltinFunction FloatBuiltin = numeric_builtin_detail::Numeric<Value_GetArgFloat, Logic>;
template <auto Logic>
inline constexpr BuiltinFunction Int64Builtin = numeric_builtin_detail::Numeric<Value_GetArgInt64, Logic>;
