#include "simulation/motion/MotionPlanning.h"

#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "simulation/paths/Path.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kPointSpeed = 100;
// More moves in a row than this without the route growing end a potential path.
constexpr int32_t kMostStalls = 100;

// The one owner of the potential field's settings.
MotionPotentialSettings s_settings;

double AtLeastOne(double value) { return value >= 1 ? value : 1; }

// Brought into [0, 360): as adding 360 while at or below 0 and then taking it away while at or
// above 360 would, without looping over huge values.
double Wrapped(double degrees) {
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped <= 0) wrapped += 360;
    if (wrapped >= 360) wrapped -= 360;
    return wrapped;
}

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

bool FreeAt(CInstance* instance, double x, double y, int32_t target, bool checkAll) {
    const float px = float(x), py = float(y);
    if (target != INSTANCE_TARGET_ALL) return !instance->PlaceMeeting(px, py, target);
    return checkAll ? instance->PlaceEmpty(px, py, INSTANCE_TARGET_ALL) : instance->PlaceFree(px, py);
}

// Faces the point, then stands on it.
void MoveTo(CInstance* instance, double x, double y) {
    instance->SetDirection(float(Motion_PointDirection(instance->x, instance->y, x, y)));
    instance->SetPosition(float(x), float(y));
}

bool At(const CInstance* instance, double x, double y) { return instance->x == x && instance->y == y; }

double DistanceTo(const CInstance* instance, double x, double y) { return std::hypot(x - instance->x, y - instance->y); }

// Where one straight step toward the goal ends, and whether that is the goal.
struct StepEnd {
    double x, y;
    bool reached;
};

StepEnd LinearStepEnd(const CInstance* instance, double x, double y, double step) {
    const double distance = DistanceTo(instance, x, y);
    if (distance <= step) return {x, y, true};
    return {instance->x + (x - instance->x) * step / distance, instance->y + (y - instance->y) * step / distance, false};
}

// The directions around the goal's, nearest first and the clockwise one of each pair first,
// until one can be taken; else, when set, a turn on the spot.
void PotentialMove(CInstance* instance, double x, double y, double step, int32_t target, bool checkAll) {
    const double toward = Motion_PointDirection(instance->x, instance->y, x, y);
    for (double m = 0; m < 180; m += s_settings.rotationStep) {
        if (Motion_PotentialTryDirection(instance, toward - m, step, target, checkAll)) return;
        if (Motion_PotentialTryDirection(instance, toward + m, step, target, checkAll)) return;
    }
    if (s_settings.turnOnSpot) instance->SetDirection(float(instance->GetDirection() + s_settings.maxRotation));
}

// A route recorded by moving the instance: the path made straight and open from where it stands,
// and the instance put back at its place, then its direction, when the recording ends.
class Recording {
public:
    Recording(CInstance* instance, CPath& path)
        : instance_(instance), path_(path), x_(instance->x), y_(instance->y), direction_(instance->GetDirection()) {
        path.Clear();
        path.SetKind(kPathKindStraight);
        path.SetClosed(false);
        AddHere();
    }
    ~Recording() {
        instance_->SetPosition(x_, y_);
        instance_->SetDirection(direction_);
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    void AddHere() { path_.AddPoint(instance_->x, instance_->y, kPointSpeed); }
    // Adds the goal; true, the route's end.
    bool Arrive(double x, double y) {
        path_.AddPoint(float(x), float(y), kPointSpeed);
        return true;
    }

private:
    CInstance* instance_;
    CPath& path_;
    float x_, y_, direction_;
};

}  // namespace

void Motion_PotentialSettings(double maxRotation, double rotationStep, double lookAhead, bool turnOnSpot) {
    s_settings = {AtLeastOne(maxRotation), AtLeastOne(rotationStep), AtLeastOne(lookAhead), turnOnSpot};
}

const MotionPotentialSettings& Motion_GetPotentialSettings() { return s_settings; }

double Motion_PointDirection(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    if (dx == 0) return dy > 0 ? 270 : dy < 0 ? 90 : 0;
    const double a = std::atan2(dy, dx) * 180 / std::numbers::pi;
    return a <= 0 ? -a : 360 - a;
}

bool Motion_LinearStep(CInstance* instance, double x, double y, double step, int32_t target, bool checkAll) {
    if (At(instance, x, y)) return true;
    const StepEnd end = LinearStepEnd(instance, x, y, step);
    if (FreeAt(instance, end.x, end.y, target, checkAll)) MoveTo(instance, end.x, end.y);
    return end.reached;
}

bool Motion_LinearPath(CInstance* instance, CPath& path, double x, double y, double step, int32_t target,
                       bool checkAll) {
    if (!(step > 0)) return false;
    Recording route(instance, path);
    for (;;) {
        if (At(instance, x, y)) return route.Arrive(x, y);
        const float wasX = instance->x, wasY = instance->y;
        const StepEnd end = LinearStepEnd(instance, x, y, step);
        if (FreeAt(instance, end.x, end.y, target, checkAll)) MoveTo(instance, end.x, end.y);
        if (end.reached) return route.Arrive(x, y);
        if (instance->x == wasX && instance->y == wasY) return false;
        route.AddHere();
    }
}

bool Motion_PotentialTryDirection(CInstance* instance, double direction, double step, int32_t target,
                                  bool checkAll) {
    double turn = std::fabs(Wrapped(direction) - Wrapped(instance->GetDirection()));
    if (turn > 180) turn = 360 - turn;
    if (turn > s_settings.maxRotation) return false;
    const double dx = std::cos(Radians(direction)) * step, dy = -std::sin(Radians(direction)) * step;
    const double ahead = s_settings.lookAhead;
    if (!FreeAt(instance, instance->x + dx * ahead, instance->y + dy * ahead, target, checkAll)) return false;
    const double x = instance->x + dx, y = instance->y + dy;
    if (!FreeAt(instance, x, y, target, checkAll)) return false;
    instance->SetDirection(float(direction));
    instance->SetPosition(float(x), float(y));
    return true;
}

bool Motion_PotentialStep(CInstance* instance, double x, double y, double step, int32_t target, bool checkAll) {
    if (At(instance, x, y)) return true;
    if (DistanceTo(instance, x, y) <= step) {
        if (FreeAt(instance, x, y, target, checkAll)) MoveTo(instance, x, y);
        return true;
    }
    PotentialMove(instance, x, y, step, target, checkAll);
    return false;
}

bool Motion_PotentialPath(CInstance* instance, CPath& path, double x, double y, double step, double factor,
                          int32_t target, bool checkAll) {
    if (!(factor >= 1) || !(step > 0)) return false;
    const double longest = DistanceTo(instance, x, y) * factor;
    Recording route(instance, path);
    float previous = path.GetLength();
    for (int32_t stalls = 0;;) {
        if (At(instance, x, y)) return route.Arrive(x, y);
        if (DistanceTo(instance, x, y) <= step) {
            if (FreeAt(instance, x, y, target, checkAll)) MoveTo(instance, x, y);
            return route.Arrive(x, y);
        }
        PotentialMove(instance, x, y, step, target, checkAll);
        route.AddHere();
        const float length = path.GetLength();
        if (length > longest) return false;
        stalls = length == previous ? stalls + 1 : 0;
        if (stalls > kMostStalls) return false;
        previous = length;
    }
}
