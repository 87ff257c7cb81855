#pragma once

#include <cstdint>

struct DeviceTexture;
class CBitmap32;

// The texture table: scripts and asset code name textures by index into it. Each slot holds the
// texture's device record with the sizes drawing needs, the texture page and group it came from,
// and the loader's flags. Slots are reused; slots of data-file pages are kept while the game runs.
// Main thread only.
struct Texture {
    DeviceTexture* device;  // owned unless borrowed; null while a page is not loaded
    int16_t width;          // of the image inside the device texture
    int16_t height;
    float texelWidth;       // 1 / textureWidth
    float texelHeight;
    int16_t textureWidth;   // of the device texture
    int16_t textureHeight;
    int32_t mipLevels;
    int32_t pageIndex;      // TXTR page, -1 for textures made at run time
    int32_t fileIndex;      // the page's external file within its group
    int32_t group;          // -1 for none
    int32_t loadFailed;     // -1 after a failed load
    uint8_t inUse;
    uint8_t borrowed;       // device is the fallback's record, not owned
    uint8_t builtinGroup;   // the group's name begins with "__TV__"
};

struct TextureTable {
    Texture** slots;
    int32_t count;
    int32_t capacity;
};
extern TextureTable g_Textures;

// The first free slot, cleared (page and group -1), else a new one at the end; inUse is left 0.
int32_t GR_Texture_Alloc_Slot();

// Creation: each returns the new index, with the device record's textureId set to it.
// A TXTR page texture: with an image, measured from it; without, a 1 x 1 placeholder.
int32_t GR_Texture_Create_From_Page(const uint8_t* image, uint32_t size, bool applyScale);
// Raw pixels when the byte count matches the format's size, else an encoded image.
int32_t GR_Texture_Create_From_Pixels(int32_t width, int32_t height, const uint8_t* pixels, int32_t byteCount, int32_t format);
int32_t GR_Texture_Create_From_Bitmap(const CBitmap32* bitmap);
int32_t GR_Texture_Create_Empty(int32_t width, int32_t height, bool renderTarget, bool ignored, int32_t format);
int32_t GR_Texture_Create_From_Image(const uint8_t* image, int32_t size);
// White pixels with the alpha bytes given; -1 when the texture cannot be filled.
int32_t GR_Texture_Create_From_Alpha(int32_t width, int32_t height, const uint8_t* alpha);
int32_t GR_Texture_Create_From_Device_Texture(DeviceTexture* device, int32_t width, int32_t height);

// Drops the texture's own device record and marks its group not loaded; the slot is given back
// unless it belongs to a data-file page.
void GR_Texture_Free(int32_t index);
// Frees every texture, then the records and the table (game end and restart).
void GR_Texture_Free_All();
// Forgets the table without touching device records (graphics start).
void GR_Texture_Table_Clear();

// Whether the texture can be drawn now (or true whenever acceptUnloaded). A texture that is not
// ready is asked of the texture load manager (with its whole group when byGroup and the group
// loads on demand), unless the manager is in explicit mode and the request is not forced.
bool GR_Texture_Request_Load(int32_t index, bool acceptUnloaded, bool force, bool synchronous, bool byGroup);
// The record, borrowing the fallback sprite's first frame, else the fallback image, while the
// texture is not ready; null
// for an index out of range or not in use, and when there is nothing to draw.
Texture* GR_Texture_Get(int32_t index, bool acceptUnloaded, bool force, bool synchronous, bool byGroup);
Texture* GR_Texture_Get_If_Exists(int32_t index);
DeviceTexture* GR_Texture_Get_Device_Texture(int32_t index);
// Recomputes the status of the texture's group (a device record became resident or was released).
void GR_Texture_Notify_Status(int32_t index);
void GR_Texture_Preload(int32_t index);
void GR_Texture_Set_Priority(int32_t index);
bool GR_Surface_Is_Format_Supported(int32_t format);

// A texture handle is a texture index (-1 and values up to the table's capacity) or the address of
// a page entry (larger values), judged on the full 64-bit value.
bool GR_Texture_HandleIsIndex(int64_t handle);
// The width (height) of the handle's image in texture coordinates; 1.0 when there is none.
float GR_Texture_Get_UV_Width(int64_t handle);
float GR_Texture_Get_UV_Height(int64_t handle);

// The built-in image n as a device record, or an empty record when n is not an entry.
DeviceTexture* GR_D3D_Create_Builtin_Texture(int32_t n);
