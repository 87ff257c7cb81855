/*
 * Implements the script value's conversions, element access and comparisons by handing the held
 * RValue to the runtime. The number comparisons test one three-way result under the runtime's
 * epsilon, so at most one of Equal, Less and Greater holds for a pair.
 */
#include "common/GameValue.h"

#include "runtime/code/CodeFrame.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/StringParse.h"
#include "runtime/values/ValueCompare.h"

#include <cmath>

namespace game {

void Value::MoveTo(RValue* result) {
    *result = value_;
    // Without this the destructor would release the content that result now owns.
    Value_InitUnset(&value_);
}

bool Value::IsUndefined() const {
    const uint32_t kind = Value_Kind(&value_);
    // Moved-from values are unset and default-made ones undefined; both count.
    return kind == VALUE_UNDEFINED || kind == VALUE_UNSET;
}

double Value::Real() const { return Value_GetRealInline(&value_); }

bool Value::Truth() const { return Value_ToBool(&value_); }

std::string Value::Text() const {
    if (!IsString() || !value_.str || !value_.str->text) return std::string();
    return value_.str->text;
}

// Copies the element, so the returned Value holds its own reference.
Value Value::At(int index) const { return Value(Value_ArrayReadRef(&value_, index)); }

void Value::SetAt(int index, const Value& element) { Array_SetValue(&value_, element.raw(), Code_CurrentSelf, index); }

bool IsNumberText(const Value& text) {
    if (!text.IsString()) return false;
    double number = 0.0;
    // A parse that succeeds but yields infinity still gives false.
    return String_ParseNumber(text.Text().c_str(), &number) && std::isfinite(number);
}

bool Equal(double a, double b) { return value_compare::Reals(a, b, Math_GetEpsilon()) == VALUE_COMPARE_EQUAL; }

bool Less(double a, double b) { return value_compare::Reals(a, b, Math_GetEpsilon()) == VALUE_COMPARE_BELOW; }

bool Greater(double a, double b) { return value_compare::Reals(a, b, Math_GetEpsilon()) == VALUE_COMPARE_ABOVE; }

bool Equal(const Value& a, const Value& b) { return Value_Equal(a.raw(), b.raw()); }

bool Less(const Value& a, const Value& b) { return Value_Less(a.raw(), b.raw()); }

bool GreaterEqual(const Value& a, const Value& b) { return Value_GreaterEqual(a.raw(), b.raw()); }

}  // namespace game
