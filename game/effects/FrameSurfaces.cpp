#include "effects/FrameSurfaces.h"

namespace game {

namespace {

constexpr int kViews = 7;
constexpr int kLightView = 1;
constexpr int kDistortionView = 5;
constexpr int kEdgeView = 6;
constexpr int kMidGrey = 8355711;
constexpr int kQueueKind = 4;

// A surface that a variable keeps, made when missing and cleared.
template <class Name>
void Initialize(const Code& code, const Name& variable, const Value& width, const Value& height, const Value& colour,
                double alpha) {
    code.Set(variable, code.CallScript<"scr_initialize_surface">(code.Get(variable), width, height, colour, alpha));
}

void InitializeView(const Code& code, int view, const Value& width, const Value& height, const Value& colour,
                    double alpha) {
    const Value surface = code.CallScript<"scr_initialize_surface">(code.Call<"view_get_surface_id">(view), width,
                                                                    height, colour, alpha);
    code.Call<"view_set_surface_id">(view, surface);
}

// Room set-up gives every view no surface, but views 5 and 6 keep theirs from room to room: the
// manager holds their ids, so that a room change neither makes them again nor leaves the old ones
// behind unfreed.
void InitializeKeptView(const Code& code, int view, const VariableName& kept, const Value& width, const Value& height,
                        const Value& colour, double alpha) {
    Initialize(code, kept, width, height, colour, alpha);
    code.Call<"view_set_surface_id">(view, code.Get(kept));
}

void FreeIfExists(const Code& code, const Value& surface) {
    if (code.Call<"surface_exists">(surface).Truth()) code.Call<"surface_free">(surface);
}

}  // namespace

void FrameSurfaces_Prepare(const Code& code) {
    const Value drawWidth = code.Get(Global<"draw_width">), drawHeight = code.Get(Global<"draw_height">);
    for (const int view : {0, 2, 3, 4}) InitializeView(code, view, drawWidth, drawHeight, 0, 0);
    Initialize(code, Global<"surf_background_effects">, drawWidth, drawHeight, 0, 0);
    InitializeView(code, kLightView, drawWidth, drawHeight, code.Get(Var<"ambient_light">), 0);
    InitializeKeptView(code, kDistortionView, Var<"surf_distortion_map">, code.Get(Global<"window_width">),
                       code.Get(Global<"window_height">), kMidGrey, 0.5);
    InitializeKeptView(code, kEdgeView, Var<"surf_edge_pass">, drawWidth, drawHeight, 0, 0);
    Initialize(code, Var<"surf_high_res">, code.Get(Global<"high_res_width">), code.Get(Global<"high_res_height">), 0,
               0);
    code.Call<"camera_set_view_pos">(code.Get(Var<"camera">), code.Get(Global<"cam_x_corner">),
                                     code.Get(Global<"cam_y_corner">));
}

void FrameSurfaces_Free(const Code& code) {
    for (int view = 0; view < kViews; ++view) FreeIfExists(code, code.Call<"view_get_surface_id">(view));
    // Between a room's set-up and its first frame the views do not hold these.
    FreeIfExists(code, code.Get(Var<"surf_distortion_map">));
    FreeIfExists(code, code.Get(Var<"surf_edge_pass">));
    FreeIfExists(code, code.Get(Global<"surf_background_effects">));
    FreeIfExists(code, code.Get(Var<"surf_speedruntimer">));
    FreeIfExists(code, code.Get(Var<"surf_high_res">));
    for (const GlobalName* queue : {&Global<"queue_fragments">, &Global<"queue_potions">}) {
        const Value id = code.Get(*queue);
        if (code.Call<"ds_exists">(id, kQueueKind).Truth()) code.Call<"ds_queue_destroy">(id);
    }
}

}  // namespace game
