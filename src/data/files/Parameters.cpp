/*
 * Holds the parameter list, which Parameter_SetAll replaces whole; text pointers from
 * Parameter_GetString must not be kept across that call.
 */
#include "data/files/Parameters.h"

#include <utility>

namespace {
std::vector<std::string> s_parameters;
}

void Parameter_SetAll(std::vector<std::string> parameters) { s_parameters = std::move(parameters); }

const std::vector<std::string>& Parameter_GetAll() { return s_parameters; }

int Parameter_GetCount() { return int(s_parameters.size()); }

const char* Parameter_GetString(int n) {
    return n >= 0 && size_t(n) < s_parameters.size() ? s_parameters[size_t(n)].c_str() : nullptr;
}
