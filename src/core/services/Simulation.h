#pragma once

// The least of the simulation services (physics, particles, paths) that start-up calls, until
// that subsystem is built.

// Turns on the physics engine's assertion reports (debug mode). Nothing to report to yet.
void Physics_EnableAssertReports();
