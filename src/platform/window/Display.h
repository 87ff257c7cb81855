#pragma once

namespace platform {

// Whether a display is there to open windows and dialogs on: an X or Wayland display is named in
// the environment. Without one nothing may start the video layer.
bool Display_IsAvailable();
// Whether a dialog may wait for someone: a display is there and the run is not automated (CI set in
// the environment, as virtual displays of automated runs have a display).
bool Display_IsInteractive();

}  // namespace platform
