/*
 * Starts with an empty argument frame and the relative flag clear.
 */
#include "runtime/code/ArgumentFrame.h"

ArgumentFrame VM_Arguments = {0, nullptr};
bool VM_ArgumentRelative = false;
