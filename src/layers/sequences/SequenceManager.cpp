#include "layers/sequences/SequenceManager.h"

CSequenceManager g_SequenceManager;
