#pragma once

#include "runtime/values/Value.h"

#include <string>

namespace game {

// A script value that the game's code holds: released when it goes out of scope, copied with its
// references. Numbers, booleans and texts convert in; everything else comes from calls and reads.
class Value {
public:
    Value() { InitUndefined(); }
    Value(double number) { Value_InitReal(&value_, number); }
    Value(int number) { Value_InitReal(&value_, number); }
    Value(bool truth) { Value_InitBool(&value_, truth); }
    Value(const char* text) { Value_InitString(&value_, text); }
    Value(const std::string& text) { Value_InitString(&value_, text.c_str()); }
    // A copy of a value the runtime holds.
    explicit Value(const RValue* source) { Value_InitCopy(&value_, source); }
    // A 64-bit integer, kept as one: a real would round values beyond 2^53.
    static Value Int64(int64_t number) {
        Value value;
        Value_InitInt64(&value.value_, number);
        return value;
    }
    ~Value() { Value_Destroy(&value_); }
    Value(const Value& other) { Value_InitCopy(&value_, &other.value_); }
    Value(Value&& other) noexcept : value_(other.value_) { Value_InitUnset(&other.value_); }
    Value& operator=(const Value& other) {
        if (this != &other) Value_Assign(&value_, &other.value_);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        if (this != &other) {
            Value_Destroy(&value_);
            value_ = other.value_;
            Value_InitUnset(&other.value_);
        }
        return *this;
    }

    RValue* raw() { return &value_; }
    const RValue* raw() const { return &value_; }
    // Hands the value over to a result the caller owns, which must hold nothing counted.
    void MoveTo(RValue* result);

    bool IsUndefined() const;
    bool IsString() const { return Value_Kind(&value_) == VALUE_STRING; }
    // As the script language's arithmetic reads it; other kinds are reported by the runtime.
    double Real() const;
    // As the script language's conditions read it.
    bool Truth() const;
    // The text of a string value; empty for other kinds.
    std::string Text() const;
    // Element i of an array value; the runtime reports a value that is no array or a bad index.
    Value At(int index) const;
    // Stores into element i, making the value an array when it is none and growing it as needed.
    void SetAt(int index, const Value& element);

private:
    void InitUndefined() {
        Value_InitUnset(&value_);
        value_.kind = VALUE_UNDEFINED;
    }

    RValue value_;
};

// Whether the text reads as a finite number under the runtime's conversion, which reports an error
// for any other text; a value that is no text is not one.
bool IsNumberText(const Value& text);

// The script language's comparisons of numbers: equal within the runtime's epsilon, and a
// difference that is not a number counts as above.
bool Equal(double a, double b);
bool Less(double a, double b);
bool Greater(double a, double b);
inline bool LessEqual(double a, double b) { return Less(a, b) || Equal(a, b); }
inline bool GreaterEqual(double a, double b) { return Greater(a, b) || Equal(a, b); }
// The same for any two values (texts by their characters; undefined against a number is false).
bool Equal(const Value& a, const Value& b);
// Orderings of any two values as compiled code orders them: false for values that cannot be
// compared, such as undefined against a number.
bool Less(const Value& a, const Value& b);
bool GreaterEqual(const Value& a, const Value& b);

}  // namespace game
