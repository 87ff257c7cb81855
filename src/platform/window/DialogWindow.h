#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Dialog windows: top-level windows of their own beside the game window, laid out from the
// runner's dialog templates, and the file pickers. The procedures that decide what a button does
// live above this layer; the layer shows the controls, reads them and reports the commands.
namespace platform {

// The command that Escape and the close box send.
constexpr int32_t kDialogCancelCommand = 2;
// The command a dialog is given when nobody can answer it: each procedure takes it as its "no".
constexpr int32_t kDialogDeclineCommand = -1;

enum class DialogTemplateId : uint8_t { InputQuery, Question, LoginAsync, MessageAsync };

enum class DialogControlKind : uint8_t { Button, DefaultButton, Edit, PasswordEdit, Text, CentredText };

struct DialogRect {
    int32_t x, y, width, height;
};

struct DialogControl {
    int32_t id;
    DialogControlKind kind;
    DialogRect rect;
    const char* text;
};

// A template: sizes in dialog units, a quarter of the font's average character width across and
// an eighth of its height down.
struct DialogTemplate {
    const char* caption;
    int32_t width, height;
    std::span<const DialogControl> controls;
};

const DialogTemplate& Dialog_Template(DialogTemplateId id);

// Control texts by control id.
using DialogTexts = std::vector<std::pair<int32_t, std::string>>;
// The text of the control, the empty text when it has none.
const std::string& DialogTexts_Get(const DialogTexts& texts, int32_t id);

// The text as an edit field holds it: at most 4,096 UTF-16 units, never cut inside a character.
std::string_view DialogField_Limit(std::string_view text);

// A dialog as laid out on the screen, in pixels; its procedure may fit it to its texts on opening.
struct DialogLayout {
    int32_t width, height;
    std::vector<std::pair<int32_t, DialogRect>> controls;  // by control id
};

// Height in pixels of a text drawn with the dialog's font, wrapped at the width when it is above 0;
// 0 for the empty text.
using DialogTextHeight = float (*)(const char* text, float wrapWidth);

struct DialogProcedure {
    // On opening, with the control texts already set: may change the layout. Null: none.
    void (*open)(DialogLayout* layout, DialogTextHeight measure);
    // A command (a button's id, or the cancel command), with
    // the edit fields' texts. Answers true to close the dialog with the value stored in endValue.
    bool (*command)(int32_t command, const DialogTexts& fields, int32_t* endValue);
};

// What a dialog shows when it opens: its caption (null keeps the template's) and control texts.
struct DialogContent {
    DialogTemplateId templateId;
    const char* caption;
    DialogTexts texts;
};

// Runs the dialog until its procedure closes it and answers the end value; -1 when no window opens.
// The game window's events wait in their order meanwhile.
int32_t DialogWindow_RunModal(const DialogContent& content, const DialogProcedure& procedure);
// Opens the dialog beside the game window; it is handled whenever the game window's messages are
// polled, until its procedure closes it. False when no window opens.
bool DialogWindow_OpenModeless(const DialogContent& content, const DialogProcedure& procedure);

struct FileFilter {
    std::string description;
    std::vector<std::string> patterns;  // shell patterns
};

struct FilePickerRequest {
    bool save;
    std::string title;  // empty: the picker's own
    std::vector<FileFilter> filters;
    std::string name;  // the name field's first text
    std::string folder;  // empty: the current folder
    std::string defaultExtension;  // save: added to a name without an extension, up to its first ';'
};

// Lets the player choose a file: open accepts existing files only; save needs an existing folder
// and asks before overwriting. False when cancelled or no window opens.
bool DialogWindow_PickFile(const FilePickerRequest& request, std::string* path);

struct DialogWindowInfo {
    uint32_t windowId;
    std::string caption;
};
// The dialog windows open now, modal ones included. Any thread may ask.
std::vector<DialogWindowInfo> DialogWindow_List();

// The name as the save picker completes it: "." and the extension up to its first ';' added to a
// name without an extension.
std::string FilePicker_CompleteName(const std::string& name, const std::string& defaultExtension);
// Whether a file name matches one of the patterns.
bool FilePicker_Matches(const std::string& name, const std::vector<std::string>& patterns);

}  // namespace platform
