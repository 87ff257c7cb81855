/*
 * Accepts the request for physics assertion reports and does nothing.
 */
#include "core/services/Simulation.h"

void Physics_EnableAssertReports() {}
