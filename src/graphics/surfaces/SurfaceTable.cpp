/*
 * Owns the surface records and ties each to a render-target texture in the texture table.
 * Creating, resizing and freeing all go through the one map in s_surfaces, and
 * GR_Surface_Release_Texture is the shared step that gives a texture back while keeping the
 * record. The application surface is an ordinary record whose size is also mirrored in
 * g_ApplicationSurface, so code that changes its size must update both.
 */
#include "graphics/surfaces/SurfaceTable.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/surfaces/SurfaceStack.h"
#include "graphics/textures/TextureTable.h"

#include "runtime/diagnostics/ErrorReport.h"

#include <map>
#include <vector>

ApplicationSurfaceState g_ApplicationSurface;
bool g_SurfaceDepthEnabled = true;

namespace {

// Map nodes do not move, so a pointer from GR_Surface_Get holds until that record is erased, even
// as others are added. nextId is where the search for a new id starts.
struct SurfaceTable {
    std::map<int32_t, SurfaceRecord> records;
    int32_t nextId = 0;
};
SurfaceTable s_surfaces;

bool IsApplication(int32_t id) { return id == g_ApplicationSurface.id; }

void Remove(int32_t id) { s_surfaces.records.erase(id); }

}  // namespace

void GR_Surface_ForEach(const std::function<void(const SurfaceRecord&)>& visit) {
    for (const auto& [id, record] : s_surfaces.records) visit(record);
}

int32_t GR_Surface_Count() { return int32_t(s_surfaces.records.size()); }

int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id, int32_t format) {
    if (id == -1) {
        // Ids already present are stepped over: with nextId at 3 and surface 3 existing, the new
        // id is 4 and nextId becomes 5.
        id = s_surfaces.nextId;
        while (s_surfaces.records.count(id)) ++id;
        s_surfaces.nextId = id + 1;
        s_surfaces.records[id] = SurfaceRecord{id, -1, 0, 0};
    } else if (!s_surfaces.records.count(id)) {
        return -1;
    }
    SurfaceRecord& record = s_surfaces.records[id];
    // A side of 0 or less never reaches the texture table and takes the same failure path as a
    // texture that could not be made.
    const int32_t texture =
        width > 0 && height > 0 ? GR_Texture_Create_Empty(width, height, true, g_SurfaceDepthEnabled, format) : -1;
    if (texture >= 0 && GR_Texture_Get_Device_Texture(texture)) {
        record.texture = texture;
        record.width = width;
        record.height = height;
        if (IsApplication(id)) {
            g_ApplicationSurface.width = width;
            g_ApplicationSurface.height = height;
        }
        return id;
    }
    // An index whose device texture is missing must still be given back, or its place in the
    // texture table would leak.
    if (texture >= 0) GR_Texture_Free(texture);
    if (IsApplication(id)) g_ApplicationSurface.width = g_ApplicationSurface.height = 1;
    Remove(id);
    return -1;
}

SurfaceRecord* GR_Surface_Get(int32_t id) {
    const auto found = s_surfaces.records.find(id);
    return found == s_surfaces.records.end() ? nullptr : &found->second;
}

bool GR_Surface_Exists(int32_t id) { return GR_Surface_Get(id) != nullptr; }

// The application surface answers from its mirrored size, even when it has no record.
int32_t GR_Surface_Get_Width(int32_t id) {
    if (IsApplication(id)) return g_ApplicationSurface.width;
    const SurfaceRecord* record = GR_Surface_Get(id);
    return record ? record->width : -1;
}

int32_t GR_Surface_Get_Height(int32_t id) {
    if (IsApplication(id)) return g_ApplicationSurface.height;
    const SurfaceRecord* record = GR_Surface_Get(id);
    return record ? record->height : -1;
}

int32_t GR_Surface_Get_Texture(int32_t id) {
    const SurfaceRecord* record = GR_Surface_Get(id);
    return record ? record->texture : -1;
}

int32_t GR_Surface_Get_Format(int32_t id) {
    const SurfaceRecord* record = GR_Surface_Get(id);
    const DeviceTexture* device = record ? GR_Texture_Get_Device_Texture(record->texture) : nullptr;
    return device ? device->format : 0;
}

bool GR_Surface_Format_Is_Valid(int32_t format) {
    switch (format) {
        case SURFACE_RGBA8:
        case SURFACE_R16F:
        case SURFACE_R32F:
        case SURFACE_RGBA4:
        case SURFACE_R8:
        case SURFACE_RG8:
        case SURFACE_RGBA16F:
        case SURFACE_RGBA32F: return true;
        default: return false;
    }
}

// A surface that is a current target is first reset, which pops one stack entry. Setting the index
// to -1 afterwards keeps a second release from freeing the texture twice.
SurfaceRecord* GR_Surface_Release_Texture(int32_t id) {
    SurfaceRecord* record = GR_Surface_Get(id);
    if (!record) return nullptr;
    if (GR_Surface_Is_Current_Target(id)) GR_Surface_Reset_Target();
    if (record->texture >= 0) GR_Texture_Free(record->texture);
    record->texture = -1;
    return record;
}

bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height) {
    // Saved entries count too, because a later reset would return to the texture that is about to
    // be freed.
    if (GR_Surface_Is_In_Use(id)) {
        Error_Report("Surface in use via surface_set_target(). It can not be resized until it has been removed from "
                     "the surface stack.");
        return false;
    }
    GR_VertexBuilder_Flush();
    SurfaceRecord* record = GR_Surface_Release_Texture(id);
    if (!record) return false;
    record->width = 0;
    if (IsApplication(id)) g_ApplicationSurface.width = g_ApplicationSurface.height = 1;
    // The record still exists here, so Create remakes its texture under the same id; if that
    // fails, the surface is gone and this returns false.
    return GR_Surface_Create(width, height, id, SURFACE_RGBA8) == id;
}

void GR_Surface_Free(int32_t id, bool force) {
    if (IsApplication(id) && !force) return;
    GR_VertexBuilder_Flush();
    if (!GR_Surface_Release_Texture(id)) return;
    Remove(id);
}

void GR_Surface_Free_All() {
    std::vector<int32_t> ids;
    for (const auto& [id, record] : s_surfaces.records) ids.push_back(id);
    // Releasing leaves the records in place; they are dropped together below.
    for (int32_t id : ids) GR_Surface_Release_Texture(id);
    s_surfaces.records.clear();
    g_ApplicationSurface.id = ApplicationSurfaceState::NONE;
}

// Only here does the id count restart; after GR_Surface_Free_All alone, new ids carry on from the
// old count.
void GR_Surface_Reset() {
    GR_Surface_Free_All();
    s_surfaces.nextId = 0;
}
