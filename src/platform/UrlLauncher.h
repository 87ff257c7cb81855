#pragma once

namespace platform {

enum class UrlLaunchResult {
    Started,
    NoLauncher,    // no "xdg-open" on PATH
    StartFailed,   // found, but the process could not be started
};

// Hands the URL to the desktop's opener ("xdg-open", found on PATH) as its one argument: no shell
// sees it, so quotes, spaces and ';' in it stay part of the URL. The opener runs on its own; it is
// reaped when it ends, and nobody waits for it.
UrlLaunchResult UrlLauncher_Open(const char* url);

}  // namespace platform
