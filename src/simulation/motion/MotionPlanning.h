#pragma once

#include <cstdint>

class CInstance;
class CPath;

// Moving an instance toward a goal in fixed steps around collisions: in a straight line, or by a
// potential field that turns away from obstacles; or recording either route into a path without
// moving it. A point is free for the instance when, placed there, it would meet no instance of the
// target; with the target all (-3), no instance at all when checkAll is set, else no solid one.
// Directions are degrees, 0 right and 90 up the screen. Main thread only.

// The potential field's settings, shared by every instance for the whole run.
struct MotionPotentialSettings {
    double maxRotation = 30;   // degrees the direction may turn in one step
    double rotationStep = 10;  // degrees between the directions tried
    double lookAhead = 3;      // steps ahead that must be free too
    bool turnOnSpot = true;    // when no direction is free, turn by the maximum rotation
};

// Each number is raised to at least 1 (NaN counts as below).
void Motion_PotentialSettings(double maxRotation, double rotationStep, double lookAhead, bool turnOnSpot);
const MotionPotentialSettings& Motion_GetPotentialSettings();

// The direction from the first point to the second, in [0, 360]; 0 between equal points.
double Motion_PointDirection(double x1, double y1, double x2, double y2);

// One step toward the goal, taken when its end is free. True when the goal was within the step
// (even when the move was blocked) or the instance stood on it.
bool Motion_LinearStep(CInstance* instance, double x, double y, double step, int32_t target, bool checkAll);
// The straight steps to the goal into the path (straight, open, speed 100), from the instance's
// place to the goal, or to the last free step; false when the route stops short or the step is
// not above 0 (the path then untouched). The instance keeps its place and direction.
bool Motion_LinearPath(CInstance* instance, CPath& path, double x, double y, double step, int32_t target,
                       bool checkAll);

// One step in the direction, taken when it turns by no more than the maximum rotation and both
// the look-ahead point and the step's end are free.
bool Motion_PotentialTryDirection(CInstance* instance, double direction, double step, int32_t target,
                                  bool checkAll);
// True when the instance stood on the goal or it lay within the step (moved to when free); false
// after a move toward it around obstacles, or a turn on the spot when none was possible.
bool Motion_PotentialStep(CInstance* instance, double x, double y, double step, int32_t target, bool checkAll);
// The potential steps to the goal into the path, as for Motion_LinearPath; false when the route
// grows longer than the start's distance times the factor, stalls (its length unchanged) for more
// than 100 moves in a row, or the factor is below 1 or the step not above 0 (the path then
// untouched).
bool Motion_PotentialPath(CInstance* instance, CPath& path, double x, double y, double step, double factor,
                          int32_t target, bool checkAll);
