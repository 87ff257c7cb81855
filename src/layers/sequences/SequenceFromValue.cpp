/*
 * Resolves a script value to a sequence by switching on the value's kind: an object is used
 * directly, while names and indices are looked up in g_SequenceManager.
 */
#include "layers/sequences/SequenceFromValue.h"

#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceManager.h"
#include "runtime/values/Conversions.h"

CSequence* Sequence_FromValue(const RValue* value) {
    switch (Value_Kind(value)) {
    case VALUE_OBJECT:
        // The object's own kind is tested before the cast, since a script object of another class
        // also arrives as VALUE_OBJECT.
        return value->object && value->object->objectKind == OBJECT_KIND_SEQUENCE ? static_cast<CSequence*>(value->object)
                                                                                    : nullptr;
    case VALUE_STRING:
        return g_SequenceManager.FindSequence(value->str ? value->str->text : nullptr);
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
        return g_SequenceManager.GetSequence(Value_ToInt32(value));
    default:
        // Undefined, arrays and pointers name no index: read as one they would name sequence 0.
        return nullptr;
    }
}
