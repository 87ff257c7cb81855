#pragma once

#include "platform/window/DialogWindow.h"

#include <optional>
#include <string>
#include <vector>

// The open-file and save-file pickers of the file-name builtins. The filter lists description and
// pattern pairs separated by "|"; ";" separates the patterns of one pair. The path comes back at its
// full length; nothing when the picker was cancelled or failed. The current directory is the same
// afterwards whatever the picker did.
std::optional<std::string> Dialog_GetOpenFileName(const char* filter, const char* name, const char* folder,
                                                  const char* title);
std::optional<std::string> Dialog_GetSaveFileName(const char* filter, const char* name, const char* folder,
                                                  const char* title);

// The filter's description and pattern pairs; a description without a pattern is dropped.
std::vector<platform::FileFilter> Dialog_SplitFilter(const char* filter);
// What the save picker adds to a name without an extension: the text after the first "." that
// follows the first "|", up to the next "|"; empty when there is no such dot.
std::string Dialog_DefaultExtension(const char* filter);
