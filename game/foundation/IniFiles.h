#pragma once

#include "common/GameCode.h"

#include <functional>
#include <string_view>

// The game's own ini files, "settings.ini" and "controls.ini". The game writes only section
// headers and key lines; a file holding anything else (bytes that are no text, a line that is
// neither a header, a key, a comment nor blank) is damaged, and the reader would merge such a line
// into the key after it. A missing key is no damage: it keeps its default.
namespace game {

// Whether the text is one the game's ini files may hold.
bool IsSoundIniText(std::string_view text);

// Opens the file as the current ini, calls `read` and closes it. A damaged file is first copied to
// "<file>.bad" and logged; after the read, which takes what the file's sound keys hold, it is
// removed and `write` writes it anew.
void ReadIniFile(const Code& code, const char* file, const std::function<void()>& read,
                 const std::function<void()>& write);

}  // namespace game
