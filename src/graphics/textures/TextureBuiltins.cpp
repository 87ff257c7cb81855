/*
 * Gives scripts access to texture sizes, UVs, preloading and the global scale, and saves the
 * screen to PNG files. The handlers read their arguments and pass them on; both screen savers go
 * through SaveFrameRectangle, after screen_save_part has cut its rectangle to the window. The
 * Texture functions at the end build script values from a handle or a page entry record, and
 * texture_get_uvs uses them too.
 */
#include "graphics/textures/TextureBuiltins.h"

#include "graphics/GraphicsArrays.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/images/PngWriter.h"
#include "graphics/images/TextureScale.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "platform/window/GameWindow.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"

namespace {

void texture_get_width(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, GR_Texture_Get_UV_Width(Value_GetArgPointer(args, 0)));
}

void texture_get_height(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, GR_Texture_Get_UV_Height(Value_GetArgPointer(args, 0)));
}

void texture_get_uvs(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Texture_GetUVs(result, Value_GetArgPointer(args, 0));
}

void texture_global_scale(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const int32_t scale = Value_GetArgInt32(args, 0);
    // A power of two has a single bit set, so 8 & 7 is 0, while 6 & 5 is 4 and 6 is refused.
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        Error_Report("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    Texture_SetGlobalScale(scale);
}

void texture_preload(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    GR_Texture_Preload(Value_GetArgInt32(args, 0));
}

void texture_set_priority(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    GR_Texture_Set_Priority(Value_GetArgInt32(args, 0));
}

// The client size of the window; 0 x 0 without one.
void WindowSize(int32_t* width, int32_t* height) {
    if (!platform::GameWindow_GetClientSize(width, height)) *width = *height = 0;
}

// Reads the rectangle of the frame and writes it as an opaque PNG; other frame formats are refused
// with the builtin's message.
void SaveFrameRectangle(const char* name, int32_t x, int32_t y, int32_t width, int32_t height, const char* refusal) {
    int32_t format = 0;
    // The block belongs to this function and is freed at the end, also when the format is refused.
    // A failed read ends without a message.
    uint8_t* pixels = GR_D3D_Read_Render_Target_Pixels(x, y, width, height, &format);
    if (!pixels) return;
    if (format == SURFACE_RGBA8) {
        // Sets the fourth byte of each pixel, the alpha, so that transparency left in the frame
        // does not reach the file.
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) pixels[i * 4 + 3] = 255;
        write_png_file(name, pixels, width, height);
    } else {
        // The refusal text is used as a format string and needs exactly one %s, for the format's
        // name.
        Error_Report(refusal, GR_Surface_Format_Name(format));
    }
    MemoryManager_Free(pixels);
}

// The frame is drawn over the whole window until the application surface and its placement exist.
void screen_save(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    int32_t width = 0, height = 0;
    WindowSize(&width, &height);
    SaveFrameRectangle(Value_GetArgString(args, 0), 0, 0, width, height,
                       "screen_save() trying to save screen from surface with unsupported format %s");
}

void screen_save_part(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Kept in 64 bits so that the sums and differences below cannot overflow, whatever int32
    // values the script passes.
    int64_t x = Value_GetArgInt32(args, 1), y = Value_GetArgInt32(args, 2);
    int64_t w = Value_GetArgInt32(args, 3), h = Value_GetArgInt32(args, 4);
    // The size shrinks by the part cut off, and must do so before x is zeroed: x -10 with width 50
    // becomes x 0 with width 40.
    if (x < 0) w += x, x = 0;
    if (y < 0) h += y, y = 0;
    int32_t windowWidth = 0, windowHeight = 0;
    WindowSize(&windowWidth, &windowHeight);
    // In a window 640 wide, x 600 with width 100 leaves 40. An x beyond the right edge makes the
    // width negative, and the test below then returns without writing a file.
    if (w > windowWidth - x) w = windowWidth - x;
    if (h > windowHeight - y) h = windowHeight - y;
    if (w <= 0 || h <= 0) return;
    SaveFrameRectangle(Value_GetArgString(args, 0), int32_t(x), int32_t(y), int32_t(w), int32_t(h),
                       "screen_save_part() trying to save screen from surface with unsupported format %s");
}

const BuiltinFunctionRecord kTextureBuiltins[] = {
    {"texture_get_width", texture_get_width, 1},       {"texture_get_height", texture_get_height, 1},
    {"texture_preload", texture_preload, 1},           {"texture_set_priority", texture_set_priority, 2},
    {"texture_global_scale", texture_global_scale, 1}, {"texture_get_uvs", texture_get_uvs, 1},
    {"screen_save", screen_save, 1},                   {"screen_save_part", screen_save_part, 5},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Texture_Builtins = kTextureBuiltins;

void Texture_SetHandle(RValue& result, int64_t handle) {
    // Releases what the result held before its fields are overwritten.
    Value_Free(&result);
    result.v64 = handle;
    result.flags = 0;
    result.kind = VALUE_PTR;
}

void Texture_EntryUVs(RValue& result, const uint8_t* record) {
    // The UV rectangle on the page (left, top, right, bottom), the x and y offsets of the trimmed
    // image, and the kept fraction of its original width and height. The defaults describe an
    // untrimmed image filling its whole texture.
    double uvs[8] = {0, 0, 1, 1, 0, 0, 1, 1};
    if (record) {
        const TexturePageEntry entry = TexturePageEntry_Read(record);
        if (TexturePageEntry_PageUVs(entry, uvs)) {
            uvs[4] = entry.xOffset;
            uvs[5] = entry.yOffset;
            // An image trimmed from 64 to 48 pixels wide gives 0.75.
            uvs[6] = double(entry.width) / double(entry.originalWidth);
            uvs[7] = double(entry.height) / double(entry.originalHeight);
        }
    }
    Graphics_ArrayFromReals(result, 8, uvs);
}

void Texture_GetUVs(RValue& result, int64_t handle) {
    // The handles -1 and 0 and those that are plain indices have no page entry to read, so they
    // get the default UVs.
    Texture_EntryUVs(result, handle != -1 && handle != 0 && !GR_Texture_HandleIsIndex(handle)
                                 ? TexturePageEntry_FromHandle(handle)
                                 : nullptr);
}
