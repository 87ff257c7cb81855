#pragma once

// The least of the timelines that loading calls, until timelines are built.

void TimeLine_InitTable();
// True: there is nothing to compile.
bool TimeLine_Prepare();
