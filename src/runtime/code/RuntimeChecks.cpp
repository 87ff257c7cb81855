#include "runtime/code/RuntimeChecks.h"

bool RuntimeChecksEnabled = true;
