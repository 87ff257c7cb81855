#pragma once

#include <string>
#include <vector>

// The command-line parameters as the runner's command-line reader split them, token 0 first;
// `parameter_count` and `parameter_string` read them.

void Parameter_SetAll(std::vector<std::string> parameters);
const std::vector<std::string>& Parameter_GetAll();

int Parameter_GetCount();
// Parameter n; null when n is negative or not below the count.
const char* Parameter_GetString(int n);
