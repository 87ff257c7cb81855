#pragma once

#include <cstdint>

struct RValue;
struct TVObjectBase;

// Properties of the object layer. Objects find, define and delete their own properties through
// their hooks, each the first one along the prototype chain; an object without a hook on its chain
// acts as the standard hook does. A value read into `out` is a plain copy that holds no reference:
// it lives as long as the member it came from.

// Property flags in the flags word of a member's value.
inline constexpr uint32_t PROPERTY_ENUMERABLE = 1u << 0;
inline constexpr uint32_t PROPERTY_CONFIGURABLE = 1u << 1;
inline constexpr uint32_t PROPERTY_WRITABLE = 1u << 2;
// What the runtime gives the members it adds: methods and counts (configurable and writable),
// and elements and the members of object literals (all three).
inline constexpr uint32_t PROPERTY_METHOD_FLAGS = PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;
inline constexpr uint32_t PROPERTY_DATA_FLAGS = PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;

// Answers of JS_DefineOwnProperty.
enum JSDefineResult : int {
    JS_DEFINE_REJECTED = 0,
    JS_DEFINE_DONE = 1,
    JS_DEFINE_THROW = 2,  // rejected while the caller asked to throw
};

// Replaces the cell of owner (a member or element) with a copy of value carrying the given flags.
// The copy's references are taken with owner on the collector's owner stack, so that the collector
// sees the new edge.
void JS_StoreValue(TVObjectBase* owner, RValue* cell, const RValue* value, uint32_t flags);

// The standard get-own hook: the member of that name in the object's member map, unset when absent.
void JS_GetOwnProperty(TVObjectBase* object, RValue* out, const char* name);

// The object's own property, else the first one found along its prototypes; unset when none has it.
void JS_GetProperty(TVObjectBase* object, RValue* out, const char* name);

// JS_GetProperty, with an accessor pair read through its getter; a pair without getter reads as
// undefined. `out` is a live value: a getter's result holds its references. Answers the getter's
// status.
int JS_GetWithAccessor(TVObjectBase* object, RValue* out, const char* name);

// Whether the object or one of its prototypes has the property.
bool JS_HasProperty(TVObjectBase* object, const char* name);

// Whether a write of the property would be taken: an own data property when writable, an own
// accessor when it has a setter, an inherited data property when writable; otherwise (an inherited
// accessor, or no property at all) when the object is extensible.
bool JS_CanPut(TVObjectBase* object, const char* name);

// Writes the property: through an accessor's setter when one is found on the chain, else as a data
// property, a new one with all three flags. A refused write reports "NoMessage" when throwOnReject is
// set. Answers the setter's status.
int JS_Put(TVObjectBase* object, const RValue* value, const char* name, bool throwOnReject);

// The standard define hook: defines or redefines the own property from value and its flags, under
// the rules of the property flags (see JSDefineResult).
int JS_DefineOwnProperty(TVObjectBase* object, const char* name, RValue* value, bool throwOnReject);

// The standard delete hook: out becomes the bool answer. Members without the configurable flag stay
// (false, reported when strict); on "Array" and "Arguments" objects an index name clears the element.
void JS_Delete(TVObjectBase* object, RValue* out, const char* name, bool strict);

// The define hook of the object's chain, else the standard one; likewise for delete.
int JS_DefineThroughChain(TVObjectBase* object, const char* name, RValue* value, bool throwOnReject);
void JS_DeleteThroughChain(TVObjectBase* object, RValue* out, const char* name, bool strict);
