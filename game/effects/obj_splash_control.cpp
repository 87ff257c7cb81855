// Shows the splashes only where they lie on wall. Once per room the wall tilemap is merged into few
// rectangles (the mask); every frame of the gameplay view the mask and the splashes are painted
// into window-sized surfaces, the splashes are kept where the mask is, and the result is laid over
// the view.
#include "common/GameCode.h"

namespace {

using namespace game;

// PaintMask stretches kMaskBlock by whole cell counts, so the mask meets the walls only while that
// sprite is kCell pixels square with its origin at the top left.
constexpr int kCell = 16, kMaskBlock = 103, kMaskShader = 20, kPlayfieldView = 3, kWhite = 16777215;
// The kinds that ds_exists asks for. Lists and grids number their ids separately, so an id alone
// does not tell which structure it names.
constexpr int kGridKind = 5, kListKind = 2;
constexpr int kWallObjects[] = {83, 82, 60};
// Never a valid surface id, so surface_exists fails on it and the first WindowSurface call makes
// the surface.
constexpr double kNoSurface = -4;

// The splash list has to exist before any splash is created, as SplashCreate adds itself to it.
// The mask waits for BuildMask, which reads layer_walls and must run before the first playfield
// draw, because ControlDraw uses the fields it sets.
void ControlCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"layer_walls">, code.Get(Global<"walls">));
    code.Set(Var<"list_splashes">, code.Call<"ds_list_create">());
}

bool Cell(const Code& code, const Value& grid, int i, int j) {
    return Equal(code.Call<"ds_grid_get">(grid, i, j), Value(1));
}

// True for wall that no rectangle has taken yet. It does no bounds check: callers test the column
// and row against the grid size first.
bool Free(const Code& code, const Value& tiles, const Value& marked, int i, int j) {
    return Cell(code, tiles, i, j) && !Cell(code, marked, i, j);
}

int GridWidth(const Code& code, const Value& grid) { return int(code.Call<"ds_grid_width">(grid).Real()); }
int GridHeight(const Code& code, const Value& grid) { return int(code.Call<"ds_grid_height">(grid).Real()); }

// Rounded up so that a partial cell at the right or bottom edge still counts: a room 1000 pixels
// wide gives 62.5, so 63 columns. New grids start filled with 0, which is why the marked grid
// needs no clearing.
Value MakeGrid(const Code& code) {
    return code.Call<"ds_grid_create">(code.Call<"ceil">(code.Get(BuiltinVar<"room_width">).Real() / kCell),
                                       code.Call<"ceil">(code.Get(BuiltinVar<"room_height">).Real() / kCell));
}

// A cell is wall when the tile at its top-left pixel is not empty; a pixel off the tilemap, or a
// tilemap that does not exist, reads as wall.
void ReadWalls(const Code& code, const Value& tiles) {
    const Value walls = code.Get(Var<"layer_walls">);
    for (int i = 0; i < GridWidth(code, tiles); ++i) {
        for (int j = 0; j < GridHeight(code, tiles); ++j) {
            const Value tile = code.Call<"tilemap_get_at_pixel">(walls, i * kCell, j * kCell);
            code.Call<"ds_grid_set">(tiles, i, j, code.Call<"tile_get_empty">(tile).Truth() ? 0 : 1);
        }
    }
}

// Grows a rectangle from (i, j): right along its first row, then down by whole rows while every
// cell under its width is unmarked wall. Returns the last column and row.
std::pair<int, int> GrowRectangle(const Code& code, const Value& tiles, const Value& marked, int i, int j) {
    code.Call<"ds_grid_set">(marked, i, j, 1);
    int k = i + 1;
    while (k < GridWidth(code, tiles) && Free(code, tiles, marked, k, j)) code.Call<"ds_grid_set">(marked, k++, j, 1);
    // The loop stops one past the last column taken, so step back onto it.
    --k;
    int l = j + 1;
    while (l < GridHeight(code, tiles) && Free(code, tiles, marked, i, l)) {
        bool span = true;
        // The whole row is tested before any of it is marked; a row that fails halfway must stay
        // free for a later rectangle. With columns 2 to 5 taken in row 0, row 1 all free and a gap
        // in row 2 at column 4, the result is {5, 1}.
        for (int n = i; n <= k && span; ++n) span = Free(code, tiles, marked, n, l);
        if (!span) break;
        for (int n = i; n <= k; ++n) code.Call<"ds_grid_set">(marked, n, l, 1);
        ++l;
    }
    return {k, l - 1};
}

void BuildMask(const Code& code) {
    const Value t0 = code.Call<"get_timer">();
    code.Set(Var<"splash_alpha">, 0.6);
    for (const VariableName* surface : {&Var<"surf_mask">, &Var<"surf_splash">, &Var<"surf_final">}) code.Set(*surface, kNoSurface);
    const Value tiles = MakeGrid(code);
    code.Set(Var<"grid_tiles">, tiles);
    ReadWalls(code, tiles);
    const Value marked = MakeGrid(code);
    code.Set(Var<"grid_marked">, marked);
    const Value list = code.Call<"ds_list_create">();
    code.Set(Var<"list_masktiles">, list);
    // Columns left to right, each from the top. Cells already taken are skipped, so every wall
    // cell ends up in exactly one rectangle.
    for (int i = 0; i < GridWidth(code, tiles); ++i) {
        for (int j = 0; j < GridHeight(code, tiles); ++j) {
            if (!Free(code, tiles, marked, i, j)) continue;
            const auto [k, l] = GrowRectangle(code, tiles, marked, i, j);
            const Value rectangle = code.Call<"array_create">(0);
            // Column, row, then the extra columns and rows beyond the first cell: a single cell
            // stores 0, 0, and columns 2 to 5 over rows 0 to 1 store 2, 0, 3, 1.
            for (int v : {i, j, k - i, l - j}) code.Call<"array_push">(rectangle, v);
            code.Call<"ds_list_add">(list, rectangle);
        }
    }
    const Value elapsed = code.Call<"get_timer">().Real() - t0.Real();
    code.Call<"show_debug_message">("Generated mask in " + code.Call<"string">(elapsed).Text() + " microseconds");
}

// A surface is made again when it is missing or no longer matches the window, so that the
// splashes keep lining up with the walls after the scale changes.
Value WindowSurface(const Code& code, const VariableName& name, const Value& width, const Value& height) {
    // On return the surface is still the draw target, so each call needs its own
    // surface_reset_target once the painting is done.
    Value surface = code.Get(name);
    if (code.Call<"surface_exists">(surface).Truth() &&
        (!Equal(code.Call<"surface_get_width">(surface), width) || !Equal(code.Call<"surface_get_height">(surface), height))) {
        code.Call<"surface_free">(surface);
    }
    if (!code.Call<"surface_exists">(surface).Truth()) {
        surface = code.Call<"surface_create">(width, height);
        code.Set(name, surface);
    }
    code.Call<"surface_set_target">(surface);
    // The surface keeps last frame's pixels, so it is wiped to full transparency before anything
    // is painted.
    code.Call<"draw_clear_alpha">(0, 0);
    return surface;
}

// Position and size are in room pixels; scale is window pixels per room pixel.
struct Camera {
    double x, y, width, height, scale;
};

void PaintMask(const Code& code, const Camera& cam) {
    const Value list = code.Get(Var<"list_masktiles">);
    const int count = int(code.Call<"ds_list_size">(list).Real());
    for (int r = 0; r < count; ++r) {
        const Value rect = code.Call<"ds_list_find_value">(list, r);
        const double cx = rect.At(0).Real() * kCell, cy = rect.At(1).Real() * kCell;
        const double w = rect.At(2).Real(), h = rect.At(3).Real();
        // Skips rectangles wholly outside the camera. The added kCell accounts for the first cell:
        // 2, 0, 3, 1 spans x from 32 to 32 + 48 + 16 = 96.
        if (!(cx + kCell * w + kCell > cam.x && cx < cam.x + cam.width && cy + kCell * h + kCell > cam.y && cy < cam.y + cam.height)) continue;
        code.Call<"draw_sprite_ext">(kMaskBlock, 0, (cx - cam.x) * cam.scale, (cy - cam.y) * cam.scale, (w + 1) * cam.scale,
                                     (h + 1) * cam.scale, 0, kWhite, 1);
    }
    for (int object : kWallObjects) {
        code.With(Value(object), [&](const Code& solid) {
            // A solid without a sprite of its own has no shape to add to the mask.
            if (!solid.Call<"sprite_exists">(solid.Get(BuiltinVar<"sprite_index">)).Truth()) return;
            solid.Call<"draw_sprite_ext">(solid.Get(BuiltinVar<"sprite_index">), solid.Get(BuiltinVar<"image_index">),
                                          (solid.Get(BuiltinVar<"x">).Real() - cam.x) * cam.scale,
                                          (solid.Get(BuiltinVar<"y">).Real() - cam.y) * cam.scale,
                                          solid.Get(BuiltinVar<"image_xscale">).Real() * cam.scale,
                                          solid.Get(BuiltinVar<"image_yscale">).Real() * cam.scale, solid.Get(BuiltinVar<"image_angle">),
                                          kWhite, 1);
        });
    }
}

void ControlDraw(const Code& code) {
    if (!Equal(code.Get(BuiltinVar<"view_current">), Value(kPlayfieldView))) return;
    const Value width = code.Get(Global<"window_width">), height = code.Get(Global<"window_height">);
    const Camera cam{code.Get(Global<"cam_x_corner">).Real(), code.Get(Global<"cam_y_corner">).Real(),
                     code.Get(Global<"draw_width">).Real(), code.Get(Global<"draw_height">).Real(), code.Get(Global<"scale">).Real()};
    // The mask is finished and released as target before the last pass samples it as a texture.
    const Value mask = WindowSurface(code, Var<"surf_mask">, width, height);
    PaintMask(code, cam);
    code.Call<"surface_reset_target">();

    const Value splash = WindowSurface(code, Var<"surf_splash">, width, height);
    const Value list = code.Get(Var<"list_splashes">);
    for (int i = 0; i < int(code.Call<"ds_list_size">(list).Real()); ++i) {
        // User event 8 is Other_18, the splash's SplashPaint. It works from the same camera corner
        // and scale globals as the mask, so the two surfaces line up.
        code.With(code.Call<"ds_list_find_value">(list, i), [](const Code& each) { each.Call<"event_user">(8); });
    }
    code.Call<"surface_reset_target">();

    code.Call<"gpu_push_state">();
    const Value final = WindowSurface(code, Var<"surf_final">, width, height);
    code.CallScript<"gpu_blend">(1);
    code.Call<"shader_set">(kMaskShader);
    // Mask and splash surfaces have the same size and the splashes are drawn at 0, 0, so one
    // texture coordinate names the same window pixel in both.
    code.Call<"texture_set_stage">(code.Call<"shader_get_sampler_index">(kMaskShader, "u_mask"), code.Call<"surface_get_texture">(mask));
    code.Call<"draw_surface">(splash, 0, 0);
    code.Call<"shader_reset">();
    code.Call<"surface_reset_target">();
    code.CallScript<"gpu_blend">(0);
    // Back from window pixels to room pixels: at scale 4, a surface 1280 wide covers 320 pixels of
    // the room. The alpha applies once to the combined picture, so it does not build up where
    // splashes overlap.
    code.Call<"draw_surface_ext">(final, cam.x, cam.y, 1 / cam.scale, 1 / cam.scale, 0, kWhite, code.Get(Var<"splash_alpha">));
    code.Call<"gpu_pop_state">();
}

void ControlCleanUp(const Code& code) {
    code.EventInherited();
    for (const VariableName* surface : {&Var<"surf_mask">, &Var<"surf_splash">, &Var<"surf_final">}) {
        // A surface may never have been drawn, or may have been lost with the device, hence the
        // check before freeing.
        if (code.Call<"surface_exists">(code.Get(*surface)).Truth()) code.Call<"surface_free">(code.Get(*surface));
    }
    for (const VariableName* grid : {&Var<"grid_tiles">, &Var<"grid_marked">}) {
        if (code.Call<"ds_exists">(code.Get(*grid), kGridKind).Truth()) code.Call<"ds_grid_destroy">(code.Get(*grid));
    }
    for (const VariableName* list : {&Var<"list_masktiles">, &Var<"list_splashes">}) {
        if (code.Call<"ds_exists">(code.Get(*list), kListKind).Truth()) code.Call<"ds_list_destroy">(code.Get(*list));
    }
}

// Takes the Other_11 slot without calling EventInherited, so an inherited handler for that event
// does not run.
void ControlNothing(const Code&) {}

GAME_OBJECT(obj_splash_control, GAME_HANDLER(Create_0, ControlCreate), GAME_HANDLER(Other_10, BuildMask),
            GAME_HANDLER(Other_11, ControlNothing), GAME_HANDLER(Draw_0, ControlDraw), GAME_HANDLER(CleanUp_0, ControlCleanUp));

}  // namespace
