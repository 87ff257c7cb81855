// A screen-wrap zone: a strip along one edge of the camera zone, where whatever leaves the camera
// zone comes back in at the opposite edge. It marks its edge with a stream of sparks drifting in.
#include "common/GameCode.h"
#include "common/Log.h"

namespace {

using namespace game;

constexpr int kCameraZone = 389;
constexpr int kWrapSystem = 2;
constexpr double kLengthPerParticle = 800;
constexpr double kThickness = 2;
constexpr double kEpsilon = 1e-05;

// One edge of the camera zone: the directions from the zone's origin to the camera zone's origin
// that select it start at `from`; its sparks move in `direction`.
struct Edge {
    double from;
    double direction;
    const VariableName* type;
    bool horizontal;  // the top and bottom edges run along x
    const BuiltinVariableName* line;
};

const Edge kEdges[] = {
    {45, 90, &Var<"part_type_up">, true, &BuiltinVar<"bbox_bottom">},
    {135, 180, &Var<"part_type_left">, false, &BuiltinVar<"bbox_right">},
    {225, 270, &Var<"part_type_down">, true, &BuiltinVar<"bbox_top">},
    {315, 0, &Var<"part_type_right">, false, &BuiltinVar<"bbox_left">},
};

// The edge whose range holds the direction; a bound belongs to the range it starts, and the
// directions below 45 wrap round to the left edge.
const Edge& EdgeFor(double direction) {
    for (int i = 0; i < 3; ++i) {
        if (direction >= kEdges[i].from - kEpsilon && direction < kEdges[i + 1].from - kEpsilon) return kEdges[i];
    }
    return kEdges[3];
}

void ScreenwrapCreate(const Code& code) {
    code.EventInherited();
    // Without a camera zone there is no edge to mark; the zone still wraps what crosses it.
    if (!code.Call<"instance_exists">(kCameraZone).Truth()) {
        Log("obj_screenwrap: no camera zone in the room, the zone shows no sparks");
        return;
    }
    const Value zone(kCameraZone);
    const double x = code.Get(BuiltinVar<"x">).Real(), y = code.Get(BuiltinVar<"y">).Real();
    const double width = code.Get(BuiltinVar<"sprite_width">).Real();
    const double height = code.Get(BuiltinVar<"sprite_height">).Real();
    const Edge& edge = EdgeFor(
        code.Call<"point_direction">(x, y, code.GetOn(zone, BuiltinVar<"x">), code.GetOn(zone, BuiltinVar<"y">)).Real());
    const double length = edge.horizontal ? width : height;
    const double line = code.GetOn(zone, *edge.line).Real();
    const Value type = code.CallScript<"scr_create_screenwrap_particle">(edge.direction);
    code.Set(*edge.type, type);
    const double centreX = edge.horizontal ? x + width / 2 : line;
    const double centreY = edge.horizontal ? line : y + height / 2;
    code.CallScript<"particles_create_stream">(type, kWrapSystem, code.Call<"round">(length / kLengthPerParticle), centreX,
                                               centreY, edge.horizontal ? length : kThickness,
                                               edge.horizontal ? kThickness : length, 0);
}

// The zone's particle type goes with it; the entity parent ends its stream.
void ScreenwrapCleanUp(const Code& code) {
    code.EventInherited();
    for (const Edge& edge : kEdges) {
        const Value type = code.Get(*edge.type);
        if (!type.IsUndefined()) code.Call<"part_type_destroy">(type);
    }
}

}  // namespace

GAME_OBJECT(obj_screenwrap, GAME_HANDLER(Create_0, ScreenwrapCreate), GAME_HANDLER(CleanUp_0, ScreenwrapCleanUp));
