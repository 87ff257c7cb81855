/*
 * Holds the fixed dialog layouts and the small text rules for fields and file names.
 * TemplateDialog reads a layout through Dialog_Template and walks its controls in table order, so
 * that order decides how they are drawn and which edit field gets the focus first. The functions
 * keep no changing state.
 */
#include "platform/window/DialogWindow.h"

#include <fnmatch.h>

namespace platform {

namespace {

using enum DialogControlKind;

constexpr DialogControl kInputQuery[] = {
    {1, DefaultButton, {205, 53, 50, 14}, "OK"},
    {2, Button, {262, 53, 50, 14}, "Cancel"},
    {1061, Edit, {17, 27, 282, 14}, ""},
    {1055, Text, {17, 16, 248, 8}, "Prompt"},
};
// No button here has the id 2 that Escape and the close box send, so the procedure has to expect a
// command without a button.
constexpr DialogControl kQuestion[] = {
    {1066, DefaultButton, {60, 53, 50, 14}, "Yes"},
    {1067, Button, {211, 53, 50, 14}, "No"},
    {1068, CentredText, {17, 16, 286, 30}, "Prompt"},
};
constexpr DialogControl kLogin[] = {
    {1, DefaultButton, {7, 61, 50, 14}, "OK"},
    {2, Button, {140, 61, 50, 14}, "Cancel"},
    {1070, Edit, {55, 20, 124, 14}, ""},
    {1062, PasswordEdit, {55, 38, 123, 14}, ""},
    {1068, Text, {14, 20, 38, 12}, "Username"},
    {1069, Text, {15, 39, 38, 12}, "Password"},
};
constexpr DialogControl kMessage[] = {
    {1, DefaultButton, {259, 71, 50, 14}, "OK"},
    {1084, Text, {17, 14, 279, 51}, "Static"},
};

// In the order of DialogTemplateId.
const DialogTemplate kTemplates[] = {
    {"Orvane", 319, 74, kInputQuery},
    {"Orvane", 319, 74, kQuestion},
    {"Login", 197, 82, kLogin},
    {"Dialog", 316, 92, kMessage},
};

}  // namespace

const DialogTemplate& Dialog_Template(DialogTemplateId id) { return kTemplates[size_t(id)]; }

// The answer refers into texts, or to a static empty string, so it must not be used once texts is
// gone or changed. With duplicate ids the first wins.
const std::string& DialogTexts_Get(const DialogTexts& texts, int32_t id) {
    static const std::string kEmpty;
    for (const auto& [control, text] : texts) {
        if (control == id) return text;
    }
    return kEmpty;
}

std::string_view DialogField_Limit(std::string_view text) {
    constexpr size_t kFieldUnits = 4096;
    size_t units = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80) continue;
        // A character beyond the basic plane takes two units.
        units += byte >= 0xF0 ? 2 : 1;
        // The cut falls where a character starts: after 4,095 plain letters a four-byte character
        // makes 4,097 units, so the text ends after 4,095 bytes.
        if (units > kFieldUnits) return text.substr(0, i);
    }
    return text;
}

std::string FilePicker_CompleteName(const std::string& name, const std::string& defaultExtension) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    // A dot in a folder name does not count: "saves.v1/game" with "sav;bak" becomes
    // "saves.v1/game.sav".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::string extension = defaultExtension.substr(0, defaultExtension.find(';'));
    if (hasExtension || extension.empty()) return name;
    return name + "." + extension;
}

bool FilePicker_Matches(const std::string& name, const std::vector<std::string>& patterns) {
    for (const std::string& pattern : patterns) {
        // "*.*" has always meant every file, with or without a dot in its name.
        if (pattern == "*.*" || fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
    }
    return false;
}

}  // namespace platform
