#pragma once

#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/Error.h"
#include "runtime/diagnostics/ErrorServices.h"
#include "runtime/values/Value.h"

#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Value makers and checks for tables of operator cases.
namespace value_cases {

inline RValue Raw(uint32_t kind, int64_t payload) { return RawValue(kind, payload); }
inline RValue Real(double x) { return RealValue(x); }
// A bool holding any double, as arithmetic leaves it.
inline RValue BoolHolding(double x) {
    RValue value = Real(x);
    value.kind = VALUE_BOOL;
    return value;
}
inline RValue Bool(bool truth) { return BoolHolding(truth ? 1.0 : 0.0); }
inline RValue Int32(int32_t n) { return Raw(VALUE_INT32, n); }
inline RValue Int64(int64_t n) { return Raw(VALUE_INT64, n); }
inline RValue Ref(int32_t n) { return Raw(VALUE_REF, n); }
inline RValue Undefined() { return UndefinedValue(); }
inline RValue Unset() { return Raw(VALUE_UNSET, 0); }
inline RValue Ptr(const void* pointer) {
    RValue value = Raw(VALUE_PTR, 0);
    value.ptr = const_cast<void*>(pointer);
    return value;
}
inline RValue Str(const char* text) { return StringValue(text); }
inline RValue NullString() { return Raw(VALUE_STRING, 0); }

inline std::string Describe(const RValue& value) {
    switch (Value_Kind(&value)) {
    case VALUE_REAL: return "real " + std::to_string(value.real);
    case VALUE_BOOL: return "bool " + std::to_string(value.real);
    case VALUE_INT32: return "int32 " + std::to_string(value.v32);
    case VALUE_INT64: return "int64 " + std::to_string(value.v64);
    case VALUE_STRING:
        return "string \"" + std::string(value.str && value.str->text ? value.str->text : "") + "\"";
    default: return "kind " + std::to_string(Value_Kind(&value)) + " payload " + std::to_string(value.v64);
    }
}

// Same kind and payload; strings by text, doubles with NaN equal to NaN.
inline bool SameValue(const RValue& x, const RValue& y) {
    if (Value_Kind(&x) != Value_Kind(&y)) return false;
    switch (Value_Kind(&x)) {
    case VALUE_REAL:
    case VALUE_BOOL: return x.real == y.real || (std::isnan(x.real) && std::isnan(y.real));
    case VALUE_INT32:
    case VALUE_REF: return x.v32 == y.v32;
    case VALUE_STRING:
        return std::string(x.str && x.str->text ? x.str->text : "") == (y.str && y.str->text ? y.str->text : "");
    default: return x.v64 == y.v64;
    }
}

#define EXPECT_SAME_VALUE(actual, expected)                                                             \
    EXPECT_TRUE(value_cases::SameValue(actual, expected))                                               \
        << "got " << value_cases::Describe(actual) << ", expected " << value_cases::Describe(expected)

// What a report raises while the tests stand in for a running script runtime.
struct ScriptError {};

// The error reports made while it lives, off standard output. With `raise` every report throws
// ScriptError, as reports do once the script runtime is up.
class Reports {
public:
    explicit Reports(bool raise = false) : savedAbort_(g_ErrorServices.abortGame) {
        Lines().clear();
        Raising() = raise;
        Console_SetStdoutEnabled(false);
        Console_SetOutputCallback(&Collect);
        // Each shown error would start the abort of the game and drop every later report.
        g_ErrorServices.abortGame = [] { Error_AbortInProgress = false; };
    }
    ~Reports() {
        g_ErrorServices.abortGame = savedAbort_;
        Console_SetOutputCallback(nullptr);
        Console_SetStdoutEnabled(true);
    }
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }

    // Whether some report holds `text`.
    bool Holds(const std::string& text) const {
        for (const std::string& line : Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::string All() const {
        std::string all;
        for (const std::string& line : Lines()) all += line;
        return all;
    }

private:
    void (*savedAbort_)();

    static bool& Raising() {
        static bool raising = false;
        return raising;
    }
    static void Collect(const char* line) {
        Lines().emplace_back(line);
        if (Raising()) throw ScriptError{};
    }
};

// No report when `text` is null, else a report that holds it.
inline void ExpectReport(const Reports& reports, const char* text) {
    if (!text)
        EXPECT_TRUE(Reports::Lines().empty()) << "unexpected report: " << reports.All();
    else
        EXPECT_TRUE(reports.Holds(text)) << "expected report \"" << text << "\", got: " << reports.All();
}

}  // namespace value_cases
