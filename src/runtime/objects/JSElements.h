#pragma once

#include <cstdint>

struct RValue;
struct TVObjectBase;

// "Array" and "Arguments" objects of the object layer keep their elements in an element store held
// in their slot 1: an object whose slots are the elements, its slot count the length and its slot
// capacity the room it has. Names made only of digits address elements.

bool JS_IsArrayObject(const TVObjectBase* object);
bool JS_IsArgumentsObject(const TVObjectBase* object);

// The object's element store, or null when it has none.
TVObjectBase* JS_ElementStore(const TVObjectBase* object);

// A store of `count` slots, all of them in use and undefined.
TVObjectBase* JS_NewElementStore(uint32_t count);

// Whether the name is made only of digits (at least one); *index is its value, saturated at the
// largest uint32.
bool JS_ParseIndexName(const char* name, uint32_t* index);

// Makes the element at index undefined; false when the object has no such element.
bool JS_ClearElement(TVObjectBase* object, uint32_t index);

// Stores a copy of value (flags 6) at index, growing the store by half again (or to index + 1) when
// it is full; the slots between the old length and the index become undefined. True.
bool Array_PutIndex(TVObjectBase* store, uint32_t index, const RValue* value);

// The write of an "Array" object: an index name stores the element, any other name becomes a plain
// member.
void Array_Put(TVObjectBase* object, const RValue* value, const char* name);

// Reads key from an object value into out (a plain copy without reference). On "Array" objects the
// key is an index (a real truncated) and an index past the end reads as undefined; on others it is a
// member name. False when the member is missing, the key is not a name, or the value holds no object.
bool JSObject_GetValue(const RValue* objectValue, const RValue* key, RValue* out);
