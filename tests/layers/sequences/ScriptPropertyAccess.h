#pragma once

#include "runtime/ValueBuilders.h"
#include "runtime/code/VariableNames.h"
#include "runtime/objects/PropertyObject.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"
#include "runtime/values/Value.h"

#include <span>
#include <vector>

namespace sequences {

// A script array of the values, left to the collector.
inline RValue MakeArray(std::span<const RValue> values) {
    auto* array = new RefDynamicArrayOfRValue();
    FillArray(array, values);
    return ArrayValue(array);
}
inline RValue MakeArray(std::initializer_list<RValue> values) {
    return MakeArray(std::span<const RValue>(values.begin(), values.size()));
}

// The accessor cell of a property as a script's access finds it: the object's own member, else
// its class's; null when neither has one.
inline RValue* PropertyCell(TVObjectBase* object, const char* name) {
    const int id = Variable_Find(name);
    if (id < 0) return nullptr;
    if (RValue* own = object->FindMember(id)) return own;
    return object->prototype ? object->prototype->FindMember(id) : nullptr;
}

// A script's read of the property, or of one element; unset when there is no such property.
inline RValue ReadProperty(TVObjectBase* object, const char* name, int32_t index = PROPERTY_NO_INDEX) {
    RValue result;
    Value_InitUnset(&result);
    if (RValue* cell = PropertyCell(object, name)) Property_Get(cell->object, object, &result, index);
    return result;
}
inline double ReadPropertyReal(TVObjectBase* object, const char* name, int32_t index = PROPERTY_NO_INDEX) {
    RValue result = ReadProperty(object, name, index);
    const double real = result.real;
    Value_Free(&result);
    return real;
}
inline std::vector<TVObjectBase*> ReadPropertyObjects(TVObjectBase* object, const char* name) {
    RValue result = ReadProperty(object, name);
    std::vector<TVObjectBase*> objects;
    for (int32_t i = 0; Value_Kind(&result) == VALUE_ARRAY && i < result.array->length; ++i)
        objects.push_back(result.array->items[i].object);
    Value_Free(&result);
    return objects;
}

// A script's write of the property, or of one element; a built string value is released after.
inline void WriteProperty(TVObjectBase* object, const char* name, RValue value, int32_t index = PROPERTY_NO_INDEX) {
    Property_Set(PropertyCell(object, name)->object, object, &value, index);
    ReleaseBuilt(&value);
}

}  // namespace sequences
