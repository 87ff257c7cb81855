#pragma once

namespace platform {

// Whether a display is there to open windows and dialogs on: an X or Wayland display is named in
// the environment. Without one nothing may start the video layer.
bool Display_IsAvailable();

}  // namespace platform
