/*
 * Defines the script light table; its initialiser follows the struct's field order.
 */
#include "graphics/state/ScriptLights.h"

ScriptLightTable g_ScriptLights = {0xFFFFFFFFu, 0, {}, {}, {}, {}, {}};
