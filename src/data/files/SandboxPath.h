#pragma once

#include <string>
#include <string_view>

// Path arithmetic of the file sandbox. Every decision about where a name leads is taken on the
// folded form, so that no spelling of a name ("a/../..", "\\", "//") can reach past a prefix test,
// and is then confirmed on the real file system, so that no link can.

// The absolute form of a name: relative names are taken against the current directory, '\' is a
// separator like '/', "." and ".." steps are folded (".." stops at the root), and doubled and
// final separators are dropped.
std::string SandboxPath_Full(std::string_view name, std::string_view currentDirectory);

// The path is the folder itself or lies below it. Both are folded; the match ends at a separator,
// so "/save" does not hold "/saved".
bool SandboxPath_IsInside(std::string_view path, std::string_view folder);

// The rest of a path that lies inside the folder, without the separator that follows the folder.
std::string_view SandboxPath_After(std::string_view path, std::string_view folder);

// Where the path really leads, with every existing link followed, stays inside the real location
// of the root. Parts of either that do not exist yet are taken as written; a broken link or an
// unreadable folder on the way refuses.
bool SandboxPath_StaysInside(const std::string& path, const std::string& root);
