#pragma once

#include "layers/LayerTypes.h"
#include "layers/Layers.h"
#include "layers/builtins/LayerArguments.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <cstdint>

// The setter and getter pattern that the element builtins of every kind share: a default before
// the count test, a second one after it, the element of the id argument in the target room and of
// the builtin's kind, and what the builtin does with it.

using ElementApply = void (*)(RValue& result, CLayerElement* element, const RValue* args);

struct ElementAccess {
    const char* name;
    int32_t kind;
    int required;
    double defaultResult;  // stored before the count test
    double missingResult;  // stored after it, for a missing element or one of another kind
    ElementApply apply;
    bool quotedName = false;  // the count message puts the name between double quotes
    const char* missingLine = nullptr;  // the console line for a missing element; null for none
};

template <const ElementAccess& kAccess>
void ElementAccessBuiltin(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, kAccess.defaultResult);
    if (argc != kAccess.required) {
        Error_Report(kAccess.quotedName ? "\"%s\"() - wrong number of arguments" : "%s() - wrong number of arguments",
                     kAccess.name);
        return;
    }
    Value_SetReal(&result, kAccess.missingResult);
    CLayerElement* element = LayerArgs_FindElement(Layer_GetTargetRoom(), args, 0, kAccess.kind);
    if (!element) {
        if (kAccess.missingLine) g_DebugConsole->Output("%s", kAccess.missingLine);
        return;
    }
    kAccess.apply(result, element, args);
}

// A field's argument reader and result by the field's type: numbers single precision, flags read
// as bools and answered as 1 or 0, sprite indices signed, colours unsigned.
inline void ElementArg_Read(float& field, const RValue* args) { field = Value_GetArgFloat(args, 1); }
inline void ElementArg_Read(bool& field, const RValue* args) { field = Value_GetArgBool(args, 1); }
inline void ElementArg_Read(int32_t& field, const RValue* args) { field = Value_GetArgInt32(args, 1); }
inline void ElementArg_Read(uint32_t& field, const RValue* args) { field = Value_GetArgUInt32(args, 1); }
inline void ElementResult_Set(RValue& result, float field) { Value_SetReal(&result, field); }
inline void ElementResult_Set(RValue& result, bool field) { Value_SetReal(&result, field ? 1 : 0); }
inline void ElementResult_Set(RValue& result, int32_t field) { Value_SetReal(&result, field); }
inline void ElementResult_Set(RValue& result, uint32_t field) { Value_SetReal(&result, double(field)); }

template <typename>
struct ElementMember;
template <typename Owner, typename Field>
struct ElementMember<Field Owner::*> {
    using OwnerType = Owner;
};

// The record that holds a field: the element itself, or a background's data record (null when it
// has none).
template <typename Owner>
Owner* ElementFieldOwner(CLayerElement* element) {
    return static_cast<Owner*>(element);
}
template <>
inline LayerBackgroundData* ElementFieldOwner<LayerBackgroundData>(CLayerElement* element) {
    return static_cast<CLayerBackgroundElement*>(element)->data;
}

template <auto kField>
void ElementSetField(RValue&, CLayerElement* element, const RValue* args) {
    if (auto* owner = ElementFieldOwner<typename ElementMember<decltype(kField)>::OwnerType>(element))
        ElementArg_Read(owner->*kField, args);
}

template <auto kField>
void ElementGetField(RValue& result, CLayerElement* element, const RValue*) {
    if (auto* owner = ElementFieldOwner<typename ElementMember<decltype(kField)>::OwnerType>(element))
        ElementResult_Set(result, owner->*kField);
}

// The first element of the layer with the id, or named so (ignoring ASCII case), whatever its
// kind: the element searches stop there and only then test the kind.
CLayerElement* Element_FirstWithId(const CLayer* layer, int32_t id);
CLayerElement* Element_FirstNamed(const CLayer* layer, const char* name);

// Puts a made element on the layer with the next element id; its run-time parts are attached only
// when the room is the running one. The id.
int32_t Element_AddCreated(CRoom* room, CLayer* layer, CLayerElement* element);

// The element builtins that look a kind up on a layer or delete an element of any kind.
struct ElementSearch {
    const char* name;
    int32_t kind;
};

// (layer, element id): 1 when the first element of the layer with the id is of the kind, else 0;
// a missing layer is 0 without a message.
template <const ElementSearch& kSearch>
void ElementExistsBuiltin(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, 0);
    if (!LayerArgs_CountIsNamed(argc, 2, kSearch.name)) return;
    const CLayer* layer = LayerArgs_FindLayer(Layer_GetTargetRoom(), args, 0);
    if (!layer) return;
    const CLayerElement* element = Element_FirstWithId(layer, Value_GetArgInt32(args, 1));
    Value_SetReal(&result, element && element->kind == kSearch.kind ? 1 : 0);
}

// (element id): deletes the element whatever its kind, and an emptied dynamic layer with it.
template <const ElementSearch& kSearch>
void ElementDestroyBuiltin(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, 1, kSearch.name)) return;
    Layer_DeleteElement(Layer_GetTargetRoom(), Value_GetArgInt32(args, 0), true, false);
}
