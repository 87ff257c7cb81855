#include "runtime/CodeFrame.h"

TVObjectBase* Code_CurrentSelf = nullptr;
