/*
 * Implements the surface_* script functions on top of the surface table, the target stack, the
 * copy routine and texture readback. The bodies read their arguments from args and answer through
 * result, and bad sizes, formats or ids are mostly turned into error reports. ReadPixel does the
 * work for both getpixel forms and SaveRectangle for both save forms. Resizing the application
 * surface only records the new size for later, while other surfaces are resized at once. The table
 * at the end ties each script name to its body and is handed out as Surface_Builtins.
 */
#include "graphics/surfaces/SurfaceBuiltins.h"

#include "graphics/cameras/ViewHost.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/PixelValue.h"
#include "graphics/images/PngWriter.h"
#include "graphics/surfaces/SurfaceCopy.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/textures/TextureBuiltins.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Value.h"

namespace {

constexpr const char* kMissingSurface = "Trying to use non-existing surface.";

void SetTruth(RValue& result, bool truth) { Value_SetReal(&result, truth ? 1 : 0); }

void surface_create(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    const int32_t width = Value_GetArgInt32(args, 0), height = Value_GetArgInt32(args, 1);
    // The early returns below leave this 0 as the answer, unlike a side over SURFACE_MAX_SIDE,
    // which answers -1.
    Value_SetReal(&result, 0);
    if (width <= 0 || height <= 0) {
        Error_Report("Can't create a surface with either a width or height with a value less than or equal to zero");
        return;
    }
    int32_t format = SURFACE_RGBA8;
    // The third argument is optional and rgba8 is used without it. An unknown format number and a
    // known format the device lacks are told apart, so each gets its own message.
    if (argc >= 3) {
        format = Value_GetArgInt32(args, 2);
        if (!GR_Surface_Format_Is_Valid(format)) {
            Error_Report("Surface can't be created with format %d\n", format);
            return;
        }
        if (!GR_Surface_Is_Format_Supported(format)) {
            Error_Report("Platform doesn't support surface created with format %d\n", format);
            return;
        }
    }
    // Larger sides than any device takes are refused like a failed creation, before memory is asked for.
    const int32_t id = width > SURFACE_MAX_SIDE || height > SURFACE_MAX_SIDE ? -1 : GR_Surface_Create(width, height, -1, format);
    Value_SetReal(&result, id);
    // An id of -1 in this line means the creation failed.
    if (View_IsVersion2()) g_DebugConsole->Output("Create %ix%i surface (id %i)\n", width, height, id);
}

void surface_create_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // The -1 matches what surface_create answers for a side that is too large, so a script can
    // test both results the same way.
    Error_Report("surface_create_ext() not supported");
    Value_SetReal(&result, -1);
}

void surface_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    SetTruth(result, GR_Surface_Exists(Value_GetArgInt32(args, 0)));
}

void surface_free(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t id = Value_GetArgInt32(args, 0);
    // Negative ids are passed over without an error, so freeing the -1 of a failed creation does
    // nothing. ApplicationSurfaceState::NONE is negative as an int32_t and is passed over too.
    if (id < 0) return;
    // A surface that is still a render target has to outlive its place on the stack, so the script
    // must call surface_reset_target before freeing it.
    if (GR_Surface_Is_In_Use(id)) {
        Error_Report("Surface in use via surface_set_target(). It can not be freed until it has been removed from the "
                     "surface stack.");
        return;
    }
    GR_Surface_Free(id, false);
    if (View_IsVersion2()) g_DebugConsole->Output("Free surface (id %i)\n", id);
}

void surface_resize(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t id = Value_GetArgInt32(args, 0), width = Value_GetArgInt32(args, 1), height = Value_GetArgInt32(args, 2);
    // Both sides must lie between 1 and SURFACE_MAX_SIDE. The test comes before the application
    // surface's branch, so a pending size is in range as well.
    if (width < 1 || width > SURFACE_MAX_SIDE || height < 1 || height > SURFACE_MAX_SIDE) {
        Error_Report("Invalid surface dimensions");
        return;
    }
    // The surface itself is untouched here: the size waits in the pending fields, and the script
    // already gets 1. Two calls before the size is applied leave only the second one's size.
    // Reading the width straight after the call therefore does not show the size asked for.
    if (id == g_ApplicationSurface.id) {
        g_ApplicationSurface.pendingWidth = width;
        g_ApplicationSurface.pendingHeight = height;
        g_ApplicationSurface.resizePending = true;
        Value_SetReal(&result, 1);
        return;
    }
    if (!GR_Surface_Exists(id)) {
        Error_Report("Surface does not exist");
        return;
    }
    if (!GR_Surface_Resize(id, width, height)) return;
    Value_SetReal(&result, 1);
    if (View_IsVersion2()) g_DebugConsole->Output("Resize surface to %ix%i (id %i)\n", width, height, id);
}

void surface_get_width(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, GR_Surface_Get_Width(Value_GetArgInt32(args, 0)));
}

void surface_get_height(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, GR_Surface_Get_Height(Value_GetArgInt32(args, 0)));
}

void surface_get_format(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, GR_Surface_Get_Format(Value_GetArgInt32(args, 0)));
}

void surface_format_is_supported(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t format = Value_GetArgInt32(args, 0);
    // An unknown format number stops at the first test, so it never reaches the support query and
    // answers 0 without an error.
    SetTruth(result, GR_Surface_Format_Is_Valid(format) && GR_Surface_Is_Format_Supported(format));
}

void surface_get_texture(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Texture_SetHandle(result, GR_Surface_Get_Texture(Value_GetArgInt32(args, 0)));
}

void surface_depth_disable(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The script's argument is the opposite of the stored flag: true clears g_SurfaceDepthEnabled,
    // and surface_get_depth_disable turns it round again when answering.
    g_SurfaceDepthEnabled = !Value_GetArgBool(args, 0);
}

void surface_get_depth_disable(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    SetTruth(result, !g_SurfaceDepthEnabled);
}

void surface_set_target(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Slot 0 is fixed here, while surface_set_target_ext takes the slot as its first argument and
    // the surface as its second.
    SetTruth(result, GR_Surface_Set_Target(0, Value_GetArgInt32(args, 0)));
}

void surface_set_target_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    SetTruth(result, GR_Surface_Set_Target(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1)));
}

void surface_reset_target(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    SetTruth(result, GR_Surface_Reset_Target());
}

void surface_get_target(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    Value_SetReal(&result, GR_Surface_Get_Target());
}

void surface_get_target_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, GR_Surface_Get_Target_Ext(Value_GetArgInt32(args, 0)));
}

// One pixel of the surface as a value; false (the result 0) when the surface is missing or its
// format cannot be read as a value.
bool ReadPixel(RValue& result, RValue* args) {
    Value_SetReal(&result, 0);
    const int32_t id = Value_GetArgInt32(args, 0);
    const SurfaceRecord* record = GR_Surface_Get(id);
    if (!record) {
        Error_Report("%s", kMissingSurface);
        return false;
    }
    DeviceTexture* device = GR_Texture_Get_Device_Texture(record->texture);
    // A surface without a device texture, or a read that yields nothing, ends quietly: only a
    // missing surface or an unreadable format is reported.
    if (!device) return false;
    uint8_t* pixel = GR_D3D_Read_Texture_Pixels(device, Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2), 1, 1);
    if (!pixel) return false;
    const bool converted = Graphics_PixelToValue(result, pixel, device->format) >= 0;
    // The pixel buffer is owned by this function, and freeing it before the outcome is examined
    // releases it on both paths.
    MemoryManager_Free(pixel);
    if (!converted) {
        Error_Report("F_SurfaceGetPixelExt trying to get pixel from surface with unsupported format %s",
                     GR_Surface_Format_Name(device->format));
    }
    return converted;
}

// Passes on the value just as converted, including what surface_getpixel cuts off. The outcome can
// be ignored because ReadPixel has already put a value in result.
void surface_getpixel_ext(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) { ReadPixel(result, args); }

void surface_getpixel(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (!ReadPixel(result, args)) return;
    // A packed colour keeps its low 24 bits, so 0xFF336699 becomes 0x336699. A format that
    // converts to an array keeps its first three items, and arrays of three or fewer stay as they
    // are.
    if (Value_Kind(&result) == VALUE_REAL) {
        Value_SetReal(&result, double(uint32_t(result.real) & 0xffffff));
    } else if (Value_Kind(&result) == VALUE_ARRAY && result.array->length > 3) {
        // The surplus items are released while the length still counts them; shrinking the length
        // first would make this loop run zero times and leave them unreleased.
        for (int32_t i = 3; i < result.array->length; ++i) Value_Free(&result.array->items[i]);
        result.array->length = 3;
    }
}

// Writes a rectangle of an rgba8 surface as a PNG file; other formats are refused with the text.
void SaveRectangle(RValue* args, int32_t x, int32_t y, int32_t width, int32_t height, const char* refusal) {
    const SurfaceRecord* record = GR_Surface_Get(Value_GetArgInt32(args, 0));
    if (!record) {
        Error_Report("%s", kMissingSurface);
        return;
    }
    DeviceTexture* device = GR_Texture_Get_Device_Texture(record->texture);
    if (!device) return;
    if (device->format != SURFACE_RGBA8) {
        // The refusal text is a format string that must hold two %s, filled with the surface's own
        // format name and then the required one.
        Error_Report(refusal, GR_Surface_Format_Name(device->format), GR_Surface_Format_Name(SURFACE_RGBA8));
        return;
    }
    uint8_t* pixels = GR_D3D_Read_Texture_Pixels(device, x, y, width, height);
    // Without pixels no file is written and no error is reported.
    if (!pixels) return;
    write_png_file(Value_GetArgString(args, 1), pixels, width, height);
    MemoryManager_Free(pixels);
}

void surface_save(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t id = Value_GetArgInt32(args, 0);
    // The sizes are looked up before the surface is known to exist. That does no harm, because
    // SaveRectangle reports a missing surface and returns before it uses them.
    SaveRectangle(args, 0, 0, GR_Surface_Get_Width(id), GR_Surface_Get_Height(id),
                  "F_SurfaceSave: surface format is %s but must be %s");
}

void surface_save_part(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Arguments 2 to 5 are x, y, width and height. The surface id and the file name stay at 0 and
    // 1, as in surface_save, because SaveRectangle reads them there itself.
    SaveRectangle(args, Value_GetArgInt32(args, 2), Value_GetArgInt32(args, 3), Value_GetArgInt32(args, 4),
                  Value_GetArgInt32(args, 5), "F_SurfaceSavePart: surface format is %s but must be %s");
}

void surface_copy(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t source = Value_GetArgInt32(args, 3);
    // The source id is the fourth argument, after the destination and its x and y. The rectangle
    // starts at (0, 0) and takes the source's full size, so the copy is never scaled.
    Surface_Copy(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2), source, 0, 0,
                 GR_Surface_Get_Width(source), GR_Surface_Get_Height(source));
}

void surface_copy_part(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // The arguments already come in Surface_Copy's own order: destination, x, y, source, left,
    // top, width, height.
    Surface_Copy(Value_GetArgInt32(args, 0), Value_GetArgInt32(args, 1), Value_GetArgInt32(args, 2),
                 Value_GetArgInt32(args, 3), Value_GetArgInt32(args, 4), Value_GetArgInt32(args, 5),
                 Value_GetArgInt32(args, 6), Value_GetArgInt32(args, 7));
}

// The last number in a row is the argument count. The bodies with a fixed count read args without
// looking at argc, so the number must be greater than the highest index read: surface_copy_part
// reads index 7 and lists 8. Only surface_create looks at argc itself, and its row has -1.
const BuiltinFunctionRecord kSurfaceBuiltins[] = {
    {"surface_create", surface_create, -1},
    {"surface_create_ext", surface_create_ext, 3},
    {"surface_exists", surface_exists, 1},
    {"surface_free", surface_free, 1},
    {"surface_resize", surface_resize, 3},
    {"surface_get_width", surface_get_width, 1},
    {"surface_get_height", surface_get_height, 1},
    {"surface_get_format", surface_get_format, 1},
    {"surface_format_is_supported", surface_format_is_supported, 1},
    {"surface_get_texture", surface_get_texture, 1},
    {"surface_depth_disable", surface_depth_disable, 1},
    {"surface_get_depth_disable", surface_get_depth_disable, 0},
    {"surface_set_target", surface_set_target, 1},
    {"surface_set_target_ext", surface_set_target_ext, 2},
    {"surface_reset_target", surface_reset_target, 0},
    {"surface_get_target", surface_get_target, 0},
    {"surface_get_target_ext", surface_get_target_ext, 1},
    {"surface_getpixel", surface_getpixel, 3},
    {"surface_getpixel_ext", surface_getpixel_ext, 3},
    {"surface_save", surface_save, 2},
    {"surface_save_part", surface_save_part, 6},
    {"surface_copy", surface_copy, 4},
    {"surface_copy_part", surface_copy_part, 8},
};

}  // namespace

// The span takes its length from the array, so a new row needs no other change here. The array
// lives as long as the program, which keeps the span valid.
const std::span<const BuiltinFunctionRecord> Surface_Builtins = kSurfaceBuiltins;
