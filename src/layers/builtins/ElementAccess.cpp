/*
 * Finds elements by walking a layer's linked list from its head, and puts newly made elements on a
 * layer for the create builtins.
 */
#include "layers/builtins/ElementAccess.h"

#include "core/rooms/RoomTransitions.h"

CLayerElement* Element_FirstWithId(const CLayer* layer, int32_t id) {
    CLayerElement* element = layer->elements.head;
    while (element && element->id != id) element = element->next;
    return element;
}

CLayerElement* Element_FirstNamed(const CLayer* layer, const char* name) {
    // A null name matches nothing, not even an element without a name.
    if (!name) return nullptr;
    CLayerElement* element = layer->elements.head;
    while (element && !(element->name && Layer_NameEquals(element->name, name))) element = element->next;
    return element;
}

int32_t Element_AddCreated(CRoom* room, CLayer* layer, CLayerElement* element) {
    return Layer_AddElement(room, layer, element, room == Run_Room);
}
