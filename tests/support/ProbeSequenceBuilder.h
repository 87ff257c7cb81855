#pragma once

struct TVObjectBase;

// The probe game's sequence builder, which makes a sequence through the sequence and curve
// builtins and struct member writes alone (see ProbeGame.h).
namespace probe {

void SequenceBuilderCreate(TVObjectBase* self, TVObjectBase* other);

}  // namespace probe
