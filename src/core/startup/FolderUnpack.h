#pragma once

#include <string>

// A game may ship files whose folders were flattened into their names, a '@' in place of each
// separator ("sounds@music@theme.ogg"). Before anything else runs, each such plain file of the
// working folder moves to the nested folders its name spells, which are made as needed.

// The relative path a packed name stands for; the empty text when the name is not one to unpack:
// it has no '@', starts or ends with '@', holds an empty, "." or ".." part, is hidden, or is longer
// than 2,048 bytes.
std::string FolderUnpack_PathFor(const std::string& name);

// Unpacks every writable plain file of the current folder. Never overwrites an existing file and
// never moves anything out of the folder; a file that cannot move stays where it is.
void Runner_UnpackFolders();
