#include "network/RollbackState.h"

RollbackState g_RollbackState;
