#pragma once

struct RValue;
struct TVObjectBase;

// The bodies of the application-surface switches and the GUI size builtins; the platform builtins
// register them.
void application_surface_enable(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void application_surface_is_enabled(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void application_surface_draw_enable(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void display_get_gui_width(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void display_get_gui_height(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void display_set_gui_size(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
// Also under its second name, display_set_gui_maximize.
void display_set_gui_maximise(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
