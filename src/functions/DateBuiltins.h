#pragma once

// Registers the date_* builtins: the current date-time, building, checking, adding to, splitting,
// measuring, comparing and formatting date-times (Date.h), and the time-zone setting.
void Function_Date_Init();
