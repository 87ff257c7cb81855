#include "runtime/ObjectServices.h"

ObjectServices g_ObjectServices;
