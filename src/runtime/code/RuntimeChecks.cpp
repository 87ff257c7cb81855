/*
 * Gives two process-wide switches their storage and their start values.
 */
#include "runtime/code/RuntimeChecks.h"

bool RuntimeChecksEnabled = true;
bool VM_BadReferencesIgnored = false;
