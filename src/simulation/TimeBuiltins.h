#pragma once

// Registers the time-source builtins, call_later and call_cancel, and the tempo conversions.
void Function_Time_Init();
