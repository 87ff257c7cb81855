#pragma once

// The least of sprites, drawing and views that the room variables call, until that subsystem is
// built.

// Raised when a view rectangle, port or angle changed; the drawing code rebuilds its views and
// matrices from the room before it next draws, and lowers it.
extern bool GR_ViewDirty;

void GR_Set_View_Dirty();
