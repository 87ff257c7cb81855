// The stand-in's controllers: none unless a switch makes some up. Action sets and actions resolve
// to handle 0 until STEAMWORKS_INPUT_HANDLES (read at each lookup, so a test may set it while the
// game runs) gives real ones. Every controller's buttons show the one glyph that the build writes
// beside this library.
#include "StandIn.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace standin;

namespace {

constexpr char kHandlesVariable[] = "STEAMWORKS_INPUT_HANDLES";
constexpr char kGlyphFile[] = "steamworks_glyph_a.png";
constexpr char kMissingGlyphFile[] = "steamworks_glyph_missing.png";
constexpr double kFirstController = 1;
constexpr double kXboxOriginA = 1;  // the one action origin the made-up controllers have

bool HandlesGiven() {
    const char* value = std::getenv(kHandlesVariable);
    return value && *value && std::strtod(value, nullptr) != 0;
}

// A handle of its own for every name asked for, numbered from 1 in the order of first asking.
double HandleOf(const std::string& name) {
    static std::map<std::string, double> handles;
    if (!HandlesGiven()) return 0;
    const auto [entry, added] = handles.try_emplace(name, double(handles.size() + 1));
    return entry->second;
}

}  // namespace

STEAM_FUNCTION(steam_input_init) { SetReal(result, 1); }
STEAM_FUNCTION(steam_input_enable_device_callbacks) { SetReal(result, 1); }
STEAM_FUNCTION(steam_utils_enable_callbacks) { SetReal(result, 1); }
STEAM_FUNCTION(steam_input_run_frame) { SetReal(result, 1); }
STEAM_FUNCTION(steam_input_get_connected_controllers) {
    std::vector<double> handles;
    for (int i = 0; i < s_settings.inputControllers; ++i) handles.push_back(kFirstController + i);
    s_runner.MakeRealArray(&result, int32_t(handles.size()), handles.data());
}
STEAM_FUNCTION(steam_input_get_action_set_handle) { SetReal(result, HandleOf("set " + TextArg(argc, args, 0))); }
STEAM_FUNCTION(steam_input_get_digital_action_handle) { SetReal(result, HandleOf("digital " + TextArg(argc, args, 0))); }
STEAM_FUNCTION(steam_input_get_analog_action_handle) { SetReal(result, HandleOf("analog " + TextArg(argc, args, 0))); }
STEAM_FUNCTION(steam_input_activate_action_set) { SetReal(result, 1); }
// Nothing is ever pressed on a made-up controller.
STEAM_FUNCTION(steam_input_get_digital_action_data) { SetReal(result, 0); }
STEAM_FUNCTION(steam_input_get_action_origin_from_xbox_origin) {
    const double controller = RealArg(argc, args, 0);
    const bool known = controller >= kFirstController && controller < kFirstController + s_settings.inputControllers;
    SetReal(result, known ? kXboxOriginA : 0);
}
// The glyph's path beside the library, "" for an origin that has none.
STEAM_FUNCTION(steam_input_get_glyph_png_for_action_origin) {
    char path[4096] = "";
    if (RealArg(argc, args, 0) != kXboxOriginA || !s_runner.BundlePath ||
        !s_runner.BundlePath(path, int32_t(sizeof path), s_settings.glyphMissing ? kMissingGlyphFile : kGlyphFile)) {
        path[0] = '\0';
    }
    SetText(result, path);
}
// There is no on-screen keyboard offline; the call log keeps where it was asked for.
STEAM_FUNCTION(steam_show_floating_gamepad_text_input) { SetReal(result, 1); }
