#pragma once

// Bracket drawing in window pixels over the finished frame (the debug displays, the virtual keys):
// Begin saves the render state and the view and projection and sets up a pixel projection with
// depth test, culling and fog off and blending on; End puts everything back. Main thread only.
void DebugDraw_Begin();
void DebugDraw_End();
