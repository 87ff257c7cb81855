#pragma once

// The view-changed flag the room variables raise lives with the render state.
#include "graphics/state/RenderStateManager.h"
