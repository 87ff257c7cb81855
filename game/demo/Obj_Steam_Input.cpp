// The controller screen: the connected controllers, each with the state of its "menu_select" action
// and the glyph of its Xbox A button, loaded once per file; the fourth face button of any pad or a
// right click opens the floating keyboard. The action handles are looked up by name until the
// service has real ones.
#include "demo/DemoButton.h"

#include <array>

namespace {

using namespace game;

constexpr int kNoSprite = -1;
constexpr int kXboxOriginA = 0;
constexpr int kFaceButton4 = 32772;
constexpr int kRightButton = 2;
constexpr int kTextBeamCursor = -4;
constexpr int kLeft = 50, kTop = 100, kLineHeight = 30;

constexpr std::array kActionSets = {"ship_controls", "menu_controls", "thrust_action_layer"};
constexpr std::array kDigitalActions = {"turn_left",  "turn_right", "forward_thrust", "backward_thrust",
                                        "fire_lasers", "pause_menu", "menu_up",        "menu_down",
                                        "menu_left",  "menu_right", "menu_select",    "menu_cancel"};
constexpr std::array kAnalogActions = {"analog_controls"};

Value Member(const Code& code, const Value& record, const char* name) {
    return code.Call<"variable_struct_get">(record, name);
}

// The records that Create makes: the glyph cache, and the handles of the action sets (the first
// one given) and of the digital and analog actions, filled in as they are looked up.
template <int>
Value EmptyRecord(const Script&) {
    return {};
}

Value ActionSetsRecord(const Script& script) {
    script.Set(Var<"ship_controls">, script.Arg(0));
    return {};
}

GAME_TABLE_FUNCTION(ovl_Script____struct___8_ovl_Object_Obj_Steam_Input_Create_0, EmptyRecord<8>);
GAME_TABLE_FUNCTION(ovl_Script____struct___9_ovl_Object_Obj_Steam_Input_Create_0, ActionSetsRecord);
GAME_TABLE_FUNCTION(ovl_Script____struct___10_ovl_Object_Obj_Steam_Input_Create_0, EmptyRecord<10>);
GAME_TABLE_FUNCTION(ovl_Script____struct___11_ovl_Object_Obj_Steam_Input_Create_0, EmptyRecord<11>);

// The sprite of a glyph file, loaded at its first use; a file that cannot be loaded is kept as -1
// and not tried again.
Value EnsureSpriteExists(const Script& script) {
    const Value path = script.Arg(0);
    const Value sprites = script.Get(Var<"spriteMap">);
    if (!script.Call<"variable_struct_exists">(sprites, path).Truth()) {
        script.Call<"variable_struct_set">(sprites, path, script.Call<"sprite_add">(path, 1, false, false, 0, 0));
        script.Call<"show_debug_message">("Loaded origin png " + path.Text());
    }
    return script.Call<"variable_struct_get">(sprites, path);
}

Value ShowFloatingKeyboard(const Script& script) {
    return script.Call<"steam_show_floating_gamepad_text_input">(
        0, script.Call<"window_get_x">(), script.Call<"window_get_y">().Real() / 2, script.Call<"window_get_width">(),
        script.Call<"window_get_height">().Real() / 2);
}

template <const auto& Names>
void Resolve(const Script& script, const VariableName& record, const FunctionName& lookup) {
    const Value handles = script.Get(record);
    for (const char* name : Names) {
        const Value argument(name);
        script.Call<"variable_struct_set">(handles, name, script.CallBuiltin(lookup, std::span<const Value>(&argument, 1)));
    }
}

// Every handle again while the service still answers 0 for the first action set.
Value UpdateHandles(const Script& script) {
    if (!Equal(Member(script, script.Get(Var<"action_sets">), "ship_controls"), script.Get(Var<"nil_handle">))) return {};
    Resolve<kActionSets>(script, Var<"action_sets">, Function<"steam_input_get_action_set_handle">);
    Resolve<kDigitalActions>(script, Var<"digital_actions">, Function<"steam_input_get_digital_action_handle">);
    Resolve<kAnalogActions>(script, Var<"analog_actions">, Function<"steam_input_get_analog_action_handle">);
    return {};
}

Value CallMethod(const Code& code, const VariableName& method, const Value& argument = {}) {
    return code.CallScriptValue(code.Get(method), std::span<const Value>(&argument, argument.IsUndefined() ? 0 : 1));
}

GAME_TABLE_FUNCTION(ovl_Script_anon_ovl_Object_Obj_Steam_Input_Create_0_2280_ovl_Object_Obj_Steam_Input_Create_0,
                    EnsureSpriteExists);
GAME_TABLE_FUNCTION(ovl_Script_anon_ovl_Object_Obj_Steam_Input_Create_0_6161_ovl_Object_Obj_Steam_Input_Create_0,
                    ShowFloatingKeyboard);
GAME_TABLE_FUNCTION(ovl_Script_anon_ovl_Object_Obj_Steam_Input_Create_0_12202_ovl_Object_Obj_Steam_Input_Create_0,
                    UpdateHandles);

void InputCreate(const Code& code) {
    code.Call<"steam_input_init">(false);
    code.Call<"steam_input_enable_device_callbacks">();
    code.Call<"steam_utils_enable_callbacks">();
    code.Set(Var<"controllers">, code.Call<"array_create">(0));
    code.Set(Var<"spriteMap">, NewStruct<EmptyRecord<8>>(code));
    code.Set(Var<"ensureSpriteExists">, MethodOf<EnsureSpriteExists>(code.self));
    code.Set(Var<"showFloatingKeyboard">, MethodOf<ShowFloatingKeyboard>(code.self));
    const Value nil = code.Call<"int64">("0");
    code.Set(Var<"nil_handle">, nil);
    code.Set(Var<"action_sets">, NewStruct<ActionSetsRecord>(code, nil));
    code.Set(Var<"digital_actions">, NewStruct<EmptyRecord<10>>(code));
    code.Set(Var<"analog_actions">, NewStruct<EmptyRecord<11>>(code));
    code.Set(Var<"update_handles">, MethodOf<UpdateHandles>(code.self));
}

void LogKeyboard(const Code& code) {
    code.Call<"show_debug_message">("floating show result = " +
                                    code.Call<"string">(CallMethod(code, Var<"showFloatingKeyboard">)).Text());
}

void InputStep(const Code& code) {
    code.Call<"steam_input_run_frame">();
    code.Set(Var<"controllers">, code.Call<"steam_input_get_connected_controllers">());
    CallMethod(code, Var<"update_handles">);
    // At most one keyboard a step, whatever number of pads ask for it.
    const double pads = code.Call<"gamepad_get_device_count">().Real();
    for (int pad = 0; Less(pad, pads); ++pad) {
        if (code.Call<"gamepad_button_check_pressed">(pad, kFaceButton4).Truth()) {
            LogKeyboard(code);
            break;
        }
    }
    if (code.Call<"mouse_check_button_pressed">(kRightButton).Truth()) {
        code.Call<"window_set_cursor">(kTextBeamCursor);
        LogKeyboard(code);
        code.Call<"gc_collect">();
    }
}

void InputDraw(const Code& code) {
    demo::SetTextAlignment(code);
    for (int i = 0; Less(i, code.Call<"array_length">(code.Get(Var<"controllers">)).Real()); ++i) {
        const Value controller = code.Get(Var<"controllers">).At(i);
        code.Call<"steam_input_activate_action_set">(controller, Member(code, code.Get(Var<"action_sets">), "menu_controls"));
        const Value state = code.Call<"steam_input_get_digital_action_data">(
            controller, Member(code, code.Get(Var<"digital_actions">), "menu_select"));
        const std::string text = code.Call<"string">(controller).Text() + ", MenuSelect = " +
                                 code.Call<"string">(state).Text() + " - Xbox A button in this controller -> ";
        const Value origin = code.Call<"steam_input_get_action_origin_from_xbox_origin">(controller, kXboxOriginA);
        const Value glyph = CallMethod(code, Var<"ensureSpriteExists">,
                                       code.Call<"steam_input_get_glyph_png_for_action_origin">(origin, 0, 0));
        const int y = kTop + kLineHeight * i;
        code.Call<"draw_text">(kLeft, y, text);
        // A glyph that could not be loaded leaves the line without one rather than failing each frame.
        if (!code.Call<"sprite_exists">(glyph).Truth()) continue;
        code.Call<"draw_sprite">(glyph, 0, kLeft + code.Call<"string_width">(text).Real() + 1, y);
    }
}

// The glyphs go with the screen: a new visit loads them again.
void InputCleanUp(const Code& code) {
    const Value sprites = code.Get(Var<"spriteMap">);
    const Value paths = code.Call<"variable_struct_get_names">(sprites);
    for (int i = 0; Less(i, code.Call<"array_length">(paths).Real()); ++i) {
        const Value sprite = code.Call<"variable_struct_get">(sprites, paths.At(i));
        if (!Equal(sprite, Value(kNoSprite)) && code.Call<"sprite_exists">(sprite).Truth()) code.Call<"sprite_delete">(sprite);
    }
}

GAME_OBJECT(Obj_Steam_Input, GAME_HANDLER(Create_0, InputCreate), GAME_HANDLER(Step_0, InputStep),
            GAME_HANDLER(Draw_0, InputDraw), GAME_HANDLER(CleanUp_0, InputCleanUp));

}  // namespace
