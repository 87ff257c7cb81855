/*
 * Builds vertex layouts one element at a time and keeps the ended ones in a table keyed by id.
 * VertexFormat_Begin opens the single format under construction, VertexFormat_Add appends to it,
 * and VertexFormat_End gives it an id and its device elements, so a format cannot be found before
 * it ends. Lookups go through a one-entry cache, which the freeing functions must clear along with
 * the table.
 */
#include "graphics/vertexbuffers/VertexFormat.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/vertexbuffers/VertexBuffer.h"
#include "runtime/containers/HashMap.h"

using namespace platform;

namespace {

struct FormatTable {
    HashMap<int32_t, VertexFormat*> formats{16};
    VertexFormat* lastFound = nullptr;
    VertexFormat* building = nullptr;
    uint32_t nextBit = 0;  // 0 after 32 elements
    int32_t ended = 0;     // formats ended so far: the next id's number
};
FormatTable s_table;

void Destroy(VertexFormat* format) {
    // The pointer is still valid here, so this must come before the delete. The table row is left
    // for the caller to remove.
    VertexBuffer_ForgetFormat(format);
    GR_VertexFormat_Free_Elements(format);
    delete format;
}

}  // namespace

VertexFormatBuild VertexFormat_Begin() {
    if (s_table.building) return VertexFormatBuild::AlreadyStarted;
    s_table.building = new VertexFormat;
    s_table.nextBit = 1;
    return VertexFormatBuild::Ok;
}

VertexFormatBuild VertexFormat_Add(int32_t type, int32_t usage) {
    VertexFormat* format = s_table.building;
    if (!format) return VertexFormatBuild::NotStarted;
    if (s_table.nextBit == 0) return VertexFormatBuild::TooManyElements;
    const int32_t offset = format->stride;
    // Each element starts where the stride stood: FLOAT3, COLOUR, FLOAT2 get offsets 0, 12 and 16,
    // bits 1, 2 and 4, and a final stride of 24.
    format->elements[format->count++] = {offset, type, usage, s_table.nextBit};
    format->elementMask |= s_table.nextBit;
    format->stride = offset + VertexElement_Size(type);
    format->usageMask |= 1u << usage;
    s_table.nextBit <<= 1;
    return VertexFormatBuild::Ok;
}

VertexFormatBuild VertexFormat_End(int32_t* id) {
    VertexFormat* format = s_table.building;
    if (!format) return VertexFormatBuild::NotStarted;
    format->id = VERTEX_FORMAT_CUSTOM + s_table.ended++;
    s_table.formats.Insert(format->id, format);
    GR_VertexFormat_Build_Elements(format);
    s_table.building = nullptr;
    s_table.nextBit = 0;
    *id = format->id;
    return VertexFormatBuild::Ok;
}

VertexFormat* VertexFormat_Find(int32_t id) {
    if (s_table.lastFound && s_table.lastFound->id == id) return s_table.lastFound;
    auto* found = s_table.formats.Find(id);
    if (!found) return nullptr;
    s_table.lastFound = found->value;
    return found->value;
}

void VertexFormat_Delete(int32_t id) {
    VertexFormat* format = VertexFormat_Find(id);
    if (!format) return;
    // The batch may hold vertices in the format.
    GR_VertexBuilder_Flush();
    s_table.formats.Delete(id);
    // The lookup above has just cached this format, so without the reset the next
    // VertexFormat_Find would read freed memory.
    if (s_table.lastFound == format) s_table.lastFound = nullptr;
    Destroy(format);
}

void VertexFormat_FreeAll() {
    GR_VertexBuilder_Flush();
    // The ids are gathered first so that the map is not changed while ForEach walks it.
    std::vector<int32_t> ids;
    s_table.formats.ForEach([&](auto& element) { ids.push_back(element.key); });
    for (int32_t id : ids) {
        Destroy(s_table.formats.Find(id)->value);
        s_table.formats.Delete(id);
    }
    s_table.lastFound = nullptr;
    // An unended format is not in the map, so the loop has not freed it; with none open this
    // deletes null, which does nothing.
    delete s_table.building;
    s_table.building = nullptr;
    s_table.nextBit = 0;
}

void GR_VertexFormat_Build_Elements(VertexFormat* format) {
    static constexpr DXGI_FORMAT kByType[] = {DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R32_FLOAT,
                                              DXGI_FORMAT_R32G32_FLOAT,       DXGI_FORMAT_R32G32B32_FLOAT,
                                              DXGI_FORMAT_R32G32B32A32_FLOAT, DXGI_FORMAT_R8G8B8A8_UNORM,
                                              DXGI_FORMAT_R8G8B8A8_UINT};
    format->inputElements.clear();
    for (int32_t i = 0; i < format->count; ++i) {
        const VertexElement& element = format->elements[i];
        uint32_t sameUsage = 0;
        // Counts earlier elements only, so two texcoord elements get semantic indices 0 and 1.
        for (int32_t j = 0; j < i; ++j) sameUsage += format->elements[j].usage == element.usage;
        // Types outside 1..6 take entry 0, which keeps the array index in range.
        const int32_t type = element.type >= 1 && element.type <= VERTEX_TYPE_UBYTE4 ? element.type : 0;
        format->inputElements.push_back({element.usage, sameUsage, kByType[type], uint32_t(element.offset)});
    }
}

void GR_VertexFormat_Free_Elements(VertexFormat* format) {
    format->inputElements.clear();
    format->inputElements.shrink_to_fit();
}
