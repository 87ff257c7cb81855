/*
 * Timeline set-up with no work and no failure to report.
 */
#include "core/services/Timelines.h"

void TimeLine_InitTable() {}

bool TimeLine_Prepare() { return true; }
