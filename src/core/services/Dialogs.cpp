#include "core/services/Dialogs.h"

const char* Dialog_OpenGameFile() { return nullptr; }
