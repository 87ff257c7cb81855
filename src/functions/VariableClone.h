#pragma once

struct RValue;

// Makes result (a live value) a deep copy of source: arrays and structs down to depth levels are
// new, deeper ones shared. A container met twice is cloned once, so shared parts stay shared and
// cycles close on the clone. Methods bound to a cloned struct are bound to its clone. An unset
// source is reported and leaves result as it was, and so do vectors, accessors, null and iterators
// silently.
void Variable_CloneValue(RValue* result, const RValue* source, double depth);
