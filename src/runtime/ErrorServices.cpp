/*
 * Provides the storage of the process-wide g_ErrorServices object.
 */
#include "runtime/ErrorServices.h"

ErrorServices g_ErrorServices;
