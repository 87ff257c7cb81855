#pragma once

#include "layers/LayerTypes.h"

#include <cstdint>

class CRoom;
struct RValue;

// The conventions every layer builtin shares: which room it acts on, how a layer or element
// argument is found and how an argument-count fault is reported.

// False, after reporting the message as a script error, when argc differs from required. The
// caller has stored its default result first.
bool LayerArgs_CountIs(int argc, int required, const char* message);
// The same with the usual message: the builtin's name and "() - wrong number of arguments".
bool LayerArgs_CountIsNamed(int argc, int required, const char* name);
// A string argument names a layer (the first of that name from the lowest depth, ignoring ASCII
// case); any other argument is a layer id. Null for a missing room or layer.
CLayer* LayerArgs_FindLayer(CRoom* room, const RValue* args, int index);
// The element of the id argument when it is of the kind; null otherwise.
CLayerElement* LayerArgs_FindElement(CRoom* room, const RValue* args, int index, int32_t kind);
// The tilemap element of the id argument in the target room; with onLayer, only one that lies on
// a layer.
CLayerTilemapElement* LayerArgs_FindTilemap(const RValue* args, int index, bool onLayer = false);
