#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The room-layers module's builtin families, in registration order.
extern const std::span<const BuiltinFunctionRecord> Layer_GeneralBuiltins;
extern const std::span<const BuiltinFunctionRecord> Layer_BackgroundBuiltins;
extern const std::span<const BuiltinFunctionRecord> Layer_SpriteBuiltins;
extern const std::span<const BuiltinFunctionRecord> Layer_ActivationBuiltins;
extern const std::span<const BuiltinFunctionRecord> Layer_TilemapBuiltins;
extern const std::span<const BuiltinFunctionRecord> Layer_TileSetBuiltins;
extern const std::span<const BuiltinFunctionRecord> Layer_TileElementBuiltins;
extern const std::span<const BuiltinFunctionRecord> Layer_InstanceElementBuiltins;
extern const std::span<const BuiltinFunctionRecord> Layer_SequenceElementBuiltins;

// Registers every family of the module, once, at start-up.
void Layer_RegisterBuiltins();
