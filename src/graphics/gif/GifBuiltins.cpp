#include "graphics/gif/GifBuiltins.h"

#include "graphics/gif/GifTable.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"

namespace {

// gif_open(width, height [, background colour]). A size the format cannot hold, or whose frames
// would pass the frame limit, is refused as a missing one is.
void gif_open(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, -1);
    const int32_t width = argc >= 2 ? Value_GetArgInt32(args, 0) : 0;
    const int32_t height = argc >= 2 ? Value_GetArgInt32(args, 1) : 0;
    if (!Gif_SizeAllowed(width, height)) {
        Error_Report("gif_open: must specify dimensions for gif");
        return;
    }
    Value_SetReal(&result, Gif_Open(width, height, argc >= 3 ? Value_GetArgInt32(args, 2) : 0));
}

// gif_add_surface(gif, surface, delay [, x, y [, quality]]).
void gif_add_surface(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const bool offsets = argc >= 5;
    const int32_t quality = argc >= 6 ? Value_GetArgInt32(args, 5) : GIF_QUALITY_DEFAULT;
    Value_SetReal(&result, Gif_AddSurface(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1),
                                          Value_GetArgInt32(args, 2), offsets ? Value_GetArgInt32(args, 3) : 0,
                                          offsets ? Value_GetArgInt32(args, 4) : 0, quality));
}

void gif_save(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, Gif_Save(Value_GetArgInt32(args, 0), Value_GetArgString(args, 1)));
}

void gif_save_buffer(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, Gif_SaveBuffer(Value_GetArgInt32(args, 0)));
}

const BuiltinFunctionRecord kGifBuiltins[] = {
    {"gif_open", gif_open, -1},
    // Reads the offsets when five arguments are given and the quality when six are.
    {"gif_add_surface", gif_add_surface, 3},
    {"gif_save", gif_save, 2},
    {"gif_save_buffer", gif_save_buffer, 1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Misc_GifBuiltins{kGifBuiltins};
