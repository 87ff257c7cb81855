#include "core/services/Layers.h"

bool Sequence_Prepare() { return true; }
