/*
 * Holds the shared table of callbacks; entries start null, so callers test them first.
 */
#include "runtime/diagnostics/ErrorServices.h"

ErrorServices g_ErrorServices;
