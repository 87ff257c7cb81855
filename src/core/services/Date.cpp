/*
 * Breaks the current time into local calendar fields, using caller-owned storage.
 */
#include "core/services/Date.h"

std::tm Date_GetCurrentTm() {
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    localtime_r(&now, &fields);
    return fields;
}
