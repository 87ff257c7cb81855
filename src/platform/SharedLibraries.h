#pragma once

namespace platform {

// Keeps every shared library loaded now for the rest of the process. A graphics driver keeps
// tables and caches for the life of the process; once loaded it stays, so that a device made
// again after a loss does not load it again and what it holds stays reachable until exit.
void SharedLibraries_KeepLoaded();

}  // namespace platform
