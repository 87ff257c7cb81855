#pragma once

#include <cstdint>
#include <string_view>

struct RValue;

// Results that builtins hand back to scripts.

// Makes value (fresh storage, nothing released) a new string holding a copy of the text up to its
// first zero byte, as a C text would hold it.
void Result_InitText(RValue* value, std::string_view text);
// The same over the result's old payload, which is released.
void Result_SetText(RValue& result, std::string_view text);

// Makes result a new array of length items, each the real 0, owned by the running code's self so
// that the caller may change it without a copy; answers its items for the caller to fill.
RValue* Result_NewArray(RValue& result, int32_t length);
