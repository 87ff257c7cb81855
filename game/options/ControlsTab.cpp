// The controls page of the options screen: a key-mapping row per action for the pad and for the
// keyboard and mouse, in four sections, and at the end the row that restores the default
// bindings. The keyboard has no row for the aim stick.
#include "options/SettingsTabs.h"

namespace game::options {
namespace {

// Rows of this object are created with three arguments after the name: the label text, the action
// number and the controller type.
constexpr int kKeyMappingRow = 1410;  // obj_optionmenu_choose_keymapping
// This object takes a label and a script value instead, so the two kinds of row are not
// interchangeable in a section's list.
constexpr int kScriptRow = 1290;      // obj_optionmenu_button_script
// The values are the controller types that BindingSuits tests, 0 for the pad and 1 for
// keyboard-type codes. They are passed on to the rows, so they cannot be renumbered here alone.
constexpr int kPad = 0, kKeyboard = 1;

struct MappingRow {
    const char* name;
    const char* label;
    // The same action has the same number on both devices: gamepad_up and keyboard_up are both 0.
    // A binding is therefore told apart by action and controller type together.
    int action;
};

struct MappingSection {
    const char* name;
    const char* title;
    // Held once per section and copied into each of its rows, so a section cannot mix pad and
    // keyboard rows.
    int controllerType;
    std::vector<MappingRow> rows;
};

// The order of sections and rows here is the order in which they are handed to the layout. The
// action numbers do not follow it: reset, 7, stands before camera, 6. Rows can be moved freely as
// long as each keeps its own number.
const MappingSection kSections[] = {
    {"gamepad",
     "ui.settings.controls.gamepad",
     kPad,
     {{"gamepad_up", "ui.settings.controls.move_up", 0},
      {"gamepad_down", "ui.settings.controls.move_down", 1},
      {"gamepad_left", "ui.settings.controls.move_left", 2},
      {"gamepad_right", "ui.settings.controls.move_right", 3},
      {"gamepad_aim", "ui.settings.controls.aim_stick", 4},
      {"gamepad_potion", "ui.settings.controls.throw_potion", 5},
      {"gamepad_reset", "ui.settings.controls.reset_level", 7},
      {"gamepad_camera", "ui.settings.controls.camera_mode", 6}}},
    {"gamepad_menu",
     "ui.settings.controls.gamepad_menu",
     kPad,
     {{"gamepad_menu_up", "ui.settings.controls.menu_up", 10},
      {"gamepad_menu_down", "ui.settings.controls.menu_down", 12},
      {"gamepad_menu_left", "ui.settings.controls.menu_left", 11},
      {"gamepad_menu_right", "ui.settings.controls.menu_right", 13},
      {"gamepad_menu_confirm", "ui.settings.controls.menu_confirm", 9},
      {"gamepad_menu_back", "ui.settings.controls.menu_back", 8},
      {"gamepad_menu_special", "ui.settings.controls.menu_special", 18},
      {"gamepad_menu_tab_left", "ui.settings.controls.menu_tab_left", 14},
      {"gamepad_menu_tab_right", "ui.settings.controls.menu_tab_right", 15},
      {"gamepad_menu_tab_left_2", "ui.settings.controls.menu_tab_left_2", 16},
      {"gamepad_menu_tab_right_2", "ui.settings.controls.menu_tab_right_2", 17}}},
    {"keyboard",
     "ui.settings.controls.keyboard",
     kKeyboard,
     {{"keyboard_up", "ui.settings.controls.move_up", 0},
      {"keyboard_down", "ui.settings.controls.move_down", 1},
      {"keyboard_left", "ui.settings.controls.move_left", 2},
      {"keyboard_right", "ui.settings.controls.move_right", 3},
      {"keyboard_potion", "ui.settings.controls.throw_potion", 5},
      {"keyboard_reset", "ui.settings.controls.reset_level", 7},
      {"keyboard_camera", "ui.settings.controls.camera_mode", 6}}},
    {"keyboard_menu",
     "ui.settings.controls.keyboard_menu",
     kKeyboard,
     {{"keyboard_menu_up", "ui.settings.controls.menu_up", 10},
      {"keyboard_menu_down", "ui.settings.controls.menu_down", 12},
      {"keyboard_menu_left", "ui.settings.controls.menu_left", 11},
      {"keyboard_menu_right", "ui.settings.controls.menu_right", 13},
      {"keyboard_menu_confirm", "ui.settings.controls.menu_confirm", 9},
      {"keyboard_menu_back", "ui.settings.controls.menu_back", 8},
      {"keyboard_menu_special", "ui.settings.controls.menu_special", 18},
      {"keyboard_menu_tab_left", "ui.settings.controls.menu_tab_left", 14},
      {"keyboard_menu_tab_right", "ui.settings.controls.menu_tab_right", 15},
      {"keyboard_menu_tab_left_2", "ui.settings.controls.menu_tab_left_2", 16},
      {"keyboard_menu_tab_right_2", "ui.settings.controls.menu_tab_right_2", 17}}},
};

}  // namespace

// Collects the whole page as data first and lays it out in one call at the end. The texts are
// looked up while filling, so the rows carry finished labels rather than keys.
void FillControlsTab(const Code& container, LayoutCursor& cursor) {
    std::vector<PageSection> sections;
    for (const MappingSection& section : kSections) {
        // The reference points into the vector and is valid only until the next emplace_back,
        // which may move the elements. It is used within this one round of the loop, before
        // another section is added.
        PageSection& laid = sections.emplace_back(PageSection{section.name, UpperText(container, section.title), {}});
        for (const MappingRow& row : section.rows) {
            // The order inside the inner braces is the order of the creation arguments. For
            // keyboard_potion they are the translated label, action 5 and type 1.
            laid.rows.push_back(
                {row.name, kKeyMappingRow, {container.CallScript<"str">(row.label), row.action, section.controllerType}});
        }
    }
    // The last header is a fixed English text in every language.
    sections.push_back({"restore_to_default",
                        container.CallScript<"translate">("RESTORE TO DEFAULT"),
                        {{"reset_bindings",
                          kScriptRow,
                          {UpperText(container, "ui.settings.controls.reset_bindings"),
                           container.Get(Global<"scr_reset_bindings">)}}}});
    // Must stay last: the restore section is appended just above, and a section added after this
    // call would not be laid out. The cursor is passed by reference from the caller.
    LayOutPage(container, sections, true, cursor);
}

}  // namespace game::options
