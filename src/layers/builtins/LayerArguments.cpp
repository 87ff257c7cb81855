/*
 * Turns script arguments into layers and elements for the layer builtins, and reports a wrong
 * argument count.
 */
#include "layers/builtins/LayerArguments.h"

#include "layers/Layers.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"

bool LayerArgs_CountIs(int argc, int required, const char* message) {
    if (argc == required) return true;
    Error_ReportText(message);
    return false;
}

bool LayerArgs_CountIsNamed(int argc, int required, const char* name) {
    if (argc == required) return true;
    Error_Report("%s() - wrong number of arguments", name);
    return false;
}

CLayer* LayerArgs_FindLayer(CRoom* room, const RValue* args, int index) {
    // The kind is tested before any conversion, so the string "12" is looked up as a name and
    // never as id 12.
    if (Value_Kind(&args[index]) == VALUE_STRING) return Layer_FindByName(room, Value_GetArgString(args, index));
    return Layer_FindByID(room, Value_GetArgInt32(args, index));
}

CLayerElement* LayerArgs_FindElement(CRoom* room, const RValue* args, int index, int32_t kind) {
    CLayerElement* element = Layer_GetElement(room, Value_GetArgInt32(args, index));
    // Callers downcast the element on the strength of this test.
    return element && element->kind == kind ? element : nullptr;
}

CLayerTilemapElement* LayerArgs_FindTilemap(const RValue* args, int index, bool onLayer) {
    auto* tilemap = static_cast<CLayerTilemapElement*>(
        LayerArgs_FindElement(Layer_GetTargetRoom(), args, index, LAYER_ELEMENT_TILEMAP));
    // An element can exist without a layer; onLayer turns such a tilemap into null.
    return tilemap && (!onLayer || tilemap->layer) ? tilemap : nullptr;
}
