/*
 * Keeps a flag that the setter raises and nothing here lowers.
 */
#include "core/services/Drawing.h"

bool GR_ViewDirty = false;

void GR_Set_View_Dirty() { GR_ViewDirty = true; }
