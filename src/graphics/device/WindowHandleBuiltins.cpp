/*
 * Gives scripts two functions that each return a native pointer, the window's handle or the
 * display device, and lists them in a table exported as a span.
 */
#include "graphics/device/WindowHandleBuiltins.h"

#include "graphics/device/Display.h"
#include "platform/window/GameWindow.h"
#include "runtime/values/Value.h"

namespace {

void window_handle(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetPointer(&result, platform::GameWindow_Handle());
}

// Null before the device exists.
void window_device(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetPointer(&result, g_Display.device);
}

const BuiltinFunctionRecord kBuiltins[] = {
    {"window_handle", window_handle, 0},
    {"window_device", window_device, 0},
};

}  // namespace

// The span only points at kBuiltins, which therefore needs static storage.
const std::span<const BuiltinFunctionRecord> Misc_WindowHandleBuiltins{kBuiltins};
