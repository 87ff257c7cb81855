#pragma once

#include "functions/ArrayRange.h"

#include <string>
#include <vector>

struct RValue;
struct RefDynamicArrayOfRValue;

// Values as the string builtins show them: the text form of the value model (whole reals without
// decimals, others with two, arrays bracketed, structs through their toString).

std::string ValueTexts_Of(const RValue* value);

// The texts of the elements that the walk visits, in walk order. Places outside the array (a
// backward walk from one past the end, or an array that a toString shrank meanwhile) are passed
// over.
std::vector<std::string> ValueTexts_OfWalk(const RefDynamicArrayOfRValue* array, ArrayRange range);
