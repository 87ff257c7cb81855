/*
 * Holds one program-wide switch that is on from the start.
 */
#include "runtime/RuntimeChecks.h"

bool RuntimeChecksEnabled = true;
