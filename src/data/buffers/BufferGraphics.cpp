/*
 * Holds the single shared service table, zeroed so that it starts with null entries.
 */
#include "data/buffers/BufferGraphics.h"

BufferGraphicsServices g_BufferGraphics = {};
