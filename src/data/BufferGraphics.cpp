/*
 * Defines the global g_BufferGraphics, value-initialised; nothing is filled in here.
 */
#include "data/BufferGraphics.h"

BufferGraphicsServices g_BufferGraphics = {};
