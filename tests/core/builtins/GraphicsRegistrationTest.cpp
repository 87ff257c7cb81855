// The graphics module's registrar against the module's list of names and argument counts, with the
// window and display builtins that the runner core hands it.
#include "core/BuiltinWorld.h"

#include "runtime/code/BuiltinFunctionTable.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace {

struct Expected {
    const char* name;
    int32_t count;
};

constexpr Expected kDisplayAndWindow[] = {
    {"display_get_width", 0}, {"display_get_height", 0}, {"display_get_frequency", 0},
    {"display_get_orientation", 0}, {"display_reset", 2}, {"display_mouse_get_x", 0}, {"display_mouse_get_y", 0},
    {"display_mouse_set", 2}, {"display_set_windows_alternate_sync", 1}, {"display_set_ui_visibility", 1},
    {"display_set_timing_method", 1}, {"display_get_timing_method", 0}, {"display_set_sleep_margin", 1},
    {"display_get_sleep_margin", 0}, {"window_set_visible", 1}, {"window_get_visible", 0},
    {"window_set_fullscreen", 1}, {"window_get_fullscreen", 0}, {"window_set_showicons", 1},
    {"window_get_showicons", 0}, {"window_set_stayontop", 1}, {"window_get_stayontop", 0},
    {"window_set_sizeable", 1}, {"window_get_sizeable", 0}, {"window_set_showborder", 1},
    {"window_get_showborder", 0}, {"window_set_caption", 1}, {"window_get_caption", 0}, {"window_set_cursor", 1},
    {"window_get_cursor", 0}, {"window_set_color", 1}, {"window_set_colour", 1}, {"window_get_color", 0},
    {"window_get_colour", 0}, {"window_set_min_width", 1}, {"window_set_max_width", 1},
    {"window_set_min_height", 1}, {"window_set_max_height", 1}, {"window_set_position", 2}, {"window_set_size", 2},
    {"window_set_rectangle", 4}, {"window_center", 0}, {"window_default", 0}, {"window_get_x", 0},
    {"window_get_y", 0}, {"window_get_width", 0}, {"window_get_height", 0}, {"window_get_visible_rects", 4},
    {"window_mouse_get_x", 0}, {"window_mouse_get_y", 0}, {"window_mouse_set", 2}, {"window_view_mouse_get_x", 1},
    {"window_view_mouse_get_y", 1}, {"window_view_mouse_set", 3}, {"window_views_mouse_get_x", 0},
    {"window_views_mouse_get_y", 0}, {"window_views_mouse_set", 2},
};
constexpr Expected kScreenCapture[] = {
    {"screen_save", 1}, {"screen_save_part", 5},
};
constexpr Expected kDrawState[] = {
    {"draw_enable_drawevent", 1}, {"draw_getpixel", 2}, {"draw_getpixel_ext", 2}, {"draw_get_color", 0},
    {"draw_get_colour", 0}, {"draw_get_alpha", 0}, {"draw_clear", 1}, {"draw_clear_alpha", 2}, {"draw_point", 2},
    {"draw_line", 4}, {"draw_line_width", 5}, {"draw_rectangle", 5}, {"draw_roundrect", 5},
    {"draw_roundrect_ext", 7}, {"draw_triangle", 7}, {"draw_circle", 4}, {"draw_ellipse", 5}, {"draw_arrow", 5},
    {"draw_button", 5}, {"draw_healthbar", 11}, {"draw_path", 4}, {"draw_point_color", 3}, {"draw_point_colour", 3},
    {"draw_line_color", 6}, {"draw_line_colour", 6}, {"draw_line_width_color", 7}, {"draw_line_width_colour", 7},
    {"draw_rectangle_color", 9}, {"draw_rectangle_colour", 9}, {"draw_roundrect_color", 7},
    {"draw_roundrect_colour", 7}, {"draw_roundrect_color_ext", 9}, {"draw_roundrect_colour_ext", 9},
    {"draw_triangle_color", 10}, {"draw_triangle_colour", 10}, {"draw_circle_color", 6}, {"draw_circle_colour", 6},
    {"draw_ellipse_color", 7}, {"draw_ellipse_colour", 7}, {"draw_get_circle_precision", 0},
    {"draw_primitive_begin", 1}, {"draw_primitive_begin_texture", 2}, {"draw_primitive_end", 0}, {"draw_vertex", 2},
    {"draw_vertex_color", 4}, {"draw_vertex_colour", 4}, {"draw_vertex_texture", 4},
    {"draw_vertex_texture_color", 6}, {"draw_vertex_texture_colour", 6}, {"draw_get_font", 0},
    {"draw_get_halign", 0}, {"draw_get_valign", 0}, {"shader_enable_corner_id", 1},
    {"draw_enable_skeleton_blendmodes", 1}, {"draw_get_enable_skeleton_blendmodes", 0}, {"draw_enable_swf_aa", 1},
    {"draw_get_swf_aa_level", 0},
};
constexpr Expected kColours[] = {
    {"make_color_rgb", 3}, {"make_colour_rgb", 3}, {"make_color_hsv", 3}, {"make_colour_hsv", 3},
    {"color_get_red", 1}, {"colour_get_red", 1}, {"color_get_green", 1}, {"colour_get_green", 1},
    {"color_get_blue", 1}, {"colour_get_blue", 1}, {"color_get_hue", 1}, {"colour_get_hue", 1},
    {"color_get_saturation", 1}, {"colour_get_saturation", 1}, {"color_get_value", 1}, {"colour_get_value", 1},
    {"merge_color", 3}, {"merge_colour", 3},
};
constexpr Expected kDrawSetters[] = {
    {"draw_set_color", 1}, {"draw_set_colour", 1}, {"draw_set_alpha", 1}, {"draw_set_circle_precision", 1},
    {"draw_set_font", 1}, {"draw_set_halign", 1}, {"draw_set_valign", 1}, {"draw_self", 0}, {"draw_sprite", 4},
    {"draw_sprite_ext", 9}, {"draw_sprite_pos", 11}, {"draw_sprite_stretched", 6}, {"draw_sprite_stretched_ext", 8},
    {"draw_sprite_part", 8}, {"draw_sprite_part_ext", 12}, {"draw_sprite_general", 16}, {"draw_sprite_tiled", 4},
    {"draw_sprite_tiled_ext", 8}, {"draw_set_swf_aa_level", 1},
};
constexpr Expected kSpriteInformation[] = {
    {"sprite_get_uvs", 2}, {"sprite_get_texture", 2}, {"sprite_get_info", 1},
};
constexpr Expected kFonts[] = {
    {"font_get_uvs", 2}, {"font_get_info", 1}, {"font_cache_glyph", 2}, {"font_get_texture", 1},
    {"font_enable_sdf", 2}, {"font_get_sdf_enabled", 1}, {"font_sdf_spread", 2}, {"font_get_sdf_spread", 1},
};
constexpr Expected kTextures[] = {
    {"texture_get_width", 1}, {"texture_get_height", 1}, {"texture_preload", 1}, {"texture_set_priority", 2},
    {"texture_global_scale", 1}, {"texture_get_uvs", 1},
};
constexpr Expected kText[] = {
    {"string_width", 1}, {"string_height", 1}, {"string_width_ext", 3}, {"string_height_ext", 3}, {"draw_text", 3},
    {"draw_text_ext", 5}, {"draw_text_transformed", 6}, {"draw_text_ext_transformed", 8}, {"draw_text_color", 8},
    {"draw_text_colour", 8}, {"draw_text_transformed_color", 11}, {"draw_text_transformed_colour", 11},
    {"draw_text_ext_color", 10}, {"draw_text_ext_colour", 10}, {"draw_text_ext_transformed_color", 13},
    {"draw_text_ext_transformed_colour", 13},
};
constexpr Expected kSurfaces[] = {
    {"surface_create", -1}, {"surface_create_ext", 3}, {"surface_format_is_supported", 1},
    {"surface_get_format", 1}, {"surface_resize", 3}, {"surface_free", 1}, {"surface_exists", 1},
    {"surface_get_width", 1}, {"surface_get_height", 1}, {"surface_get_texture", 1}, {"surface_get_target", 0},
    {"surface_set_target", 1}, {"surface_get_target_ext", 1}, {"surface_set_target_ext", 2},
    {"surface_reset_target", 0}, {"surface_depth_disable", 1}, {"surface_get_depth_disable", 0},
    {"draw_surface", 3}, {"draw_surface_ext", 8}, {"draw_surface_stretched", 5}, {"draw_surface_stretched_ext", 7},
    {"draw_surface_part", 7}, {"draw_surface_part_ext", 11}, {"draw_surface_general", 15},
    {"draw_surface_tiled", 3}, {"draw_surface_tiled_ext", 7}, {"surface_save", 2}, {"surface_save_part", 6},
    {"surface_getpixel", 3}, {"surface_getpixel_ext", 3}, {"surface_copy", 4}, {"surface_copy_part", 8},
};
constexpr Expected kSkeletons[] = {
    {"skeleton_animation_set", 1}, {"skeleton_animation_get", 0}, {"skeleton_animation_mix", 3},
    {"skeleton_animation_set_ext", 2}, {"skeleton_animation_get_ext", 1}, {"skeleton_animation_get_duration", 1},
    {"skeleton_animation_get_frames", 1}, {"skeleton_animation_clear", 1}, {"skeleton_skin_set", 2},
    {"skeleton_skin_get", 2}, {"skeleton_collision_draw_set", 1}, {"draw_skeleton", 11},
    {"skeleton_animation_list", 2}, {"skeleton_skin_list", 2}, {"skeleton_bone_list", 2}, {"skeleton_slot_list", 2},
    {"skeleton_slot_data", 2}, {"skeleton_animation_get_frame", 1}, {"skeleton_animation_set_frame", 2},
    {"skeleton_animation_is_looping", 1}, {"skeleton_animation_is_finished", 1},
    {"skeleton_animation_get_position", 1}, {"skeleton_animation_set_position", 2},
    {"skeleton_animation_get_event_frames", 2}, {"skeleton_get_minmax", 0}, {"skeleton_get_num_bounds", 0},
    {"skeleton_get_bounds", 1}, {"skeleton_attachment_get", 2}, {"skeleton_slot_data_instance", 1},
    {"skeleton_slot_colour_set", 3}, {"skeleton_slot_color_set", 3}, {"skeleton_slot_colour_get", 1},
    {"skeleton_slot_color_get", 1}, {"skeleton_slot_alpha_get", 1}, {"draw_skeleton_time", 11},
    {"draw_skeleton_collision", 9}, {"skeleton_find_slot", 3}, {"skeleton_skin_create", 2},
    {"skeleton_attachment_set", 2}, {"skeleton_bone_data_get", 2}, {"skeleton_bone_data_set", 2},
    {"skeleton_bone_state_get", 2}, {"skeleton_bone_state_set", 2}, {"skeleton_attachment_create", 8},
    {"skeleton_attachment_create_colour", 10}, {"skeleton_attachment_create_color", 10},
    {"skeleton_attachment_replace", 8}, {"skeleton_attachment_replace_colour", 10},
    {"skeleton_attachment_replace_color", 10}, {"skeleton_attachment_destroy", 1}, {"skeleton_attachment_exists", 1},
    {"draw_skeleton_instance", 11},
};
struct Family {
    const char* name;
    std::span<const Expected> builtins;
};

const Family kFamilies[] = {
    {"display and window", kDisplayAndWindow},
    {"screen capture", kScreenCapture},
    {"draw state, shapes, primitives and draw queries", kDrawState},
    {"colours", kColours},
    {"draw setters and sprite drawing", kDrawSetters},
    {"fonts", kFonts},
    {"texture queries and loading", kTextures},
    {"text", kText},
    {"surfaces", kSurfaces},
    {"skeletons", kSkeletons},
};
// Families whose builtins come later: exempt here until they are built.
const Family kPending[] = {
    {"sprite information", kSpriteInformation},
};

class GraphicsRegistrationTest : public world::BuiltinWorld {
protected:
    static BuiltinFunction FunctionOf(const std::string& name) {
        int32_t id = -1;
        const char* found = nullptr;
        BuiltinFunction function = nullptr;
        int32_t count = 0;
        if (!Code_Function_IndexOf(name.c_str(), &id)) return nullptr;
        Code_Function_Get(id, &found, &function, &count);
        return function;
    }
};

TEST_F(GraphicsRegistrationTest, EveryListedNameIsRegisteredWithItsArgumentCount) {
    size_t listed = 0;
    for (const Family& family : kFamilies) {
        for (const Expected& expected : family.builtins) {
            ++listed;
            int32_t id = -1;
            ASSERT_TRUE(Code_Function_IndexOf(expected.name, &id)) << family.name << ": " << expected.name;
            const char* name = nullptr;
            BuiltinFunction function = nullptr;
            int32_t count = 0;
            ASSERT_TRUE(Code_Function_Get(id, &name, &function, &count));
            EXPECT_EQ(count, expected.count) << family.name << ": " << expected.name;
            EXPECT_NE(function, nullptr) << expected.name;
        }
    }
    for (const Family& family : kPending) listed += family.builtins.size();
    EXPECT_EQ(listed, 270u) << "the module's whole list";
}

TEST_F(GraphicsRegistrationTest, ColourAndColorNamesShareOneFunction) {
    int pairs = 0;
    for (const Family& family : kFamilies) {
        for (const Expected& expected : family.builtins) {
            std::string color = expected.name;
            const size_t at = color.find("colour");
            if (at == std::string::npos) continue;
            color.replace(at, 6, "color");
            ++pairs;
            EXPECT_EQ(FunctionOf(expected.name), FunctionOf(color)) << expected.name;
        }
    }
    EXPECT_EQ(pairs, 32) << "the pairs of the families built so far";
}

TEST_F(GraphicsRegistrationTest, TheUnsupportedQueriesShareOneFunctionThatAnswersZero) {
    const char* const names[] = {"display_set_windows_alternate_sync", "display_set_ui_visibility",
                                 "window_get_showicons", "window_get_stayontop", "window_get_sizeable"};
    for (const char* name : names) {
        EXPECT_EQ(FunctionOf(name), FunctionOf(names[0])) << name;
        EXPECT_EQ(Real(name, {1}), 0) << name;
    }
}

}  // namespace
