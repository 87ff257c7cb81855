#pragma once

// What a file of the game's compiled code includes: values, name references, the running code's
// self and other with its variable access and calls, and the declarations of script assets and
// object handlers.
#include "common/Code.h"
#include "common/GameValue.h"
#include "common/Log.h"
#include "common/Names.h"
#include "common/ScriptTable.h"
