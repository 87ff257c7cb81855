#pragma once

struct RValue;
struct TVObjectBase;

// The instance builtins that close the general layer family.
void LayerAddInstance(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void LayerHasInstance(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void LayerDestroyInstances(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
