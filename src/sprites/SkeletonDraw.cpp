/*
 * Draws skeleton sprites as batched textured triangles, and their bounds as lines. The entry
 * points choose an instance (the caller's own, a temporary one or a copy), set its animation and
 * skin, pose it with Update and pass its skeleton to DrawSkeleton. That walks the slots in draw
 * order, sets blending and tint, keeps track of clipping and hands regions and meshes to
 * DrawAttachment. The vertex scratch and the tint cache are shared by all draws, so nothing here
 * may run on two threads at once.
 */
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/drawing/ShapeDraw.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/memory/MemoryManager.h"
#include "sprites/SkeletonInstance.h"
#include "sprites/SkeletonSprite.h"
#include "sprites/SpriteDraw.h"
#include "sprites/skeleton/Atlas.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <memory>
#include <span>
#include <string>

namespace {

// Scratch for one attachment's world vertices, shared by every skeleton draw and never shrunk.
struct WorldVertices {
    float* data = nullptr;
    // Counted in floats, and 0 whenever data is null.
    int32_t capacity = 0;
};
WorldVertices s_world;

// The shader of the last skeleton draw, its two-colour tint uniform (-1 without one) and the
// tint last sent to it.
struct TintCache {
    const Shader* shader = nullptr;
    int32_t uniform = -1;
    std::array<float, 4> last{};
};
TintCache s_tint;

constexpr int32_t kRenderSourceBlend = 6;
constexpr int32_t kRenderDestinationBlend = 7;
constexpr int32_t kRenderAlphaSourceBlend = 34;
constexpr int32_t kRenderAlphaDestinationBlend = 35;
// DrawSkeleton saves and restores exactly these states, so a state that SetSlotBlend writes must
// also be listed here.
constexpr int32_t kBlendStates[] = {kRenderSourceBlend, kRenderDestinationBlend, kRenderAlphaSourceBlend,
                                    kRenderAlphaDestinationBlend};

struct BlendFactors {
    uint32_t source, destination;
};
// Per blend mode: the factors for straight and for premultiplied alpha.
constexpr BlendFactors kSlotBlends[][2] = {
    {{5, 6}, {2, 6}},  // normal
    {{5, 2}, {2, 2}},  // additive
    {{9, 6}, {9, 6}},  // multiply
    {{2, 4}, {2, 4}},  // screen
};
// For a mode outside the table; the same pair as normal blending with straight alpha.
constexpr BlendFactors kOtherBlend{5, 6};

void SetSlotBlend(skeleton::BlendMode mode, bool premultiplied) {
    const auto index = size_t(mode);
    // The cast to size_t turns a negative mode into a huge index, so one comparison catches values
    // on both sides of the table.
    const BlendFactors f = index < std::size(kSlotBlends) ? kSlotBlends[index][premultiplied ? 1 : 0] : kOtherBlend;
    g_RenderStates.SetRenderState(kRenderSourceBlend, f.source);
    g_RenderStates.SetRenderState(kRenderDestinationBlend, f.destination);
    g_RenderStates.SetRenderState(kRenderAlphaSourceBlend, f.source);
    g_RenderStates.SetRenderState(kRenderAlphaDestinationBlend, f.destination);
}

// The low byte of the truncated channel value, without a cast of an out-of-range value.
uint32_t ChannelByte(float value) {
    // Values out of range wrap instead of being clamped: 0.5 gives 127, 1.5 gives 382 and so 126,
    // and -0.1 gives -25 and so 231. NaN and infinity give 0.
    const double whole = std::trunc(double(value) * 255.0);
    if (!std::isfinite(whole)) return 0;
    double low = std::fmod(whole, 256.0);
    if (low < 0) low += 256.0;
    return uint32_t(low);
}

const skeleton::Colour kWhite{1, 1, 1, 1};
// Two triangles, 0-1-2 and 2-3-0, that share the diagonal between corners 0 and 2.
constexpr uint16_t kQuad[] = {0, 1, 2, 2, 3, 0};

// The two-colour tint goes to the current shader when it has the uniform; a new value first
// draws what was batched under the old one.
void SendTint(const skeleton::Slot& slot, const skeleton::Colour& tint, bool* shaderChanged) {
    if (!s_tint.shader || s_tint.uniform == -1) return;
    // A slot without a dark colour sends black. Otherwise the draw's tint scales the dark colour,
    // so 0.5 times 0.5 sends 0.25, while alpha comes from the tint alone.
    const skeleton::Colour dark = slot.data && slot.data->hasDarkColour ? slot.darkColour : skeleton::Colour{0, 0, 0, 0};
    const std::array<float, 4> value{tint.r * dark.r, tint.g * dark.g, tint.b * dark.b, tint.a};
    // The cached value says nothing about a shader that has just become current, so the first slot
    // after a change sends its tint even when it equals the last one.
    if (!*shaderChanged && value == s_tint.last) return;
    // The flush has to come before the uniform changes, or vertices already batched would be drawn
    // with the new tint.
    GR_VertexBuilder_Flush();
    s_tint.last = value;
    GR_Shader_SetUniformFArray(s_tint.uniform, 4, value.data());
    *shaderChanged = false;
}

DeviceTexture* AttachmentTexture(const skeleton::Attachment& attachment) {
    if (!attachment.region || !attachment.region->page) return nullptr;
    // The page's renderer object is read as a SkeletonPageTexture, the type MakeCustom stores
    // there; another type would be misread by this cast.
    const auto* record = static_cast<const SkeletonPageTexture*>(attachment.region->page->rendererObject);
    if (!record) return nullptr;
    const Texture* texture = GR_Texture_Get(record->Texture(), false, false, false, true);
    return texture ? texture->device : nullptr;
}

void SkeletonDrawLine(float x1, float y1, float x2, float y2) {
    // With a shader set, the line goes out as textured vertices over the white texture, so that a
    // shader which samples a texture reads white and the draw colour comes through.
    if (!g_ShaderState.current) {
        GR_Draw_Line(x1, y1, x2, y2);
        return;
    }
    DeviceTexture* white = GR_White_Texture();
    if (!white) return;
    auto* out = reinterpret_cast<VertexTextured*>(
        GR_VertexBuilder_Alloc(PRIMITIVE_LINE_LIST, white, VERTEX_FORMAT_TEXTURED, 2));
    if (!out) return;
    const uint32_t colour = g_DrawState.colour;
    out[0] = VertexTextured{0, 0, colour, x1, y1, GR_Depth};
    out[1] = VertexTextured{0, 0, colour, x2, y2, GR_Depth};
}

}  // namespace

// Grows the world-vertex scratch to hold n floats, in powers of two; the contents are not kept.
float* Skeleton_EnsureVertexBuffer(int32_t n) {
    // Asking for 0 floats before anything was allocated returns null, and DrawAttachment then
    // draws nothing.
    if (s_world.capacity >= n) return s_world.data;
    int64_t capacity = 1;
    while (capacity < n) capacity <<= 1;
    // Growing releases the old block, so a pointer from an earlier call must not be used after
    // this one. A request for 100 floats makes room for 128.
    MemoryManager_Free(s_world.data);
    s_world.data = static_cast<float*>(
        MemoryManager_AllocAligned(size_t(capacity) * 8, 128, __FILE__, __LINE__, false));
    s_world.capacity = s_world.data ? int32_t(capacity) : 0;
    return s_world.data;
}

// One region or mesh: its world vertices, cut to the clipping polygon while there is one, turned
// by (c, s) about (x, y) into triangles of the page's texture.
void CSkeletonSprite::DrawAttachment(const skeleton::Slot& slot, const skeleton::Attachment& attachment,
                                     uint32_t colour, float x, float y, float c, float s, float z) const {
    const bool region = attachment.type == skeleton::ATTACHMENT_REGION;
    const auto floats = int32_t(std::min<size_t>(skeleton::Skeleton::WorldVertexFloats(attachment), INT32_MAX));
    float* vertices = Skeleton_EnsureVertexBuffer(floats);
    if (!vertices) return;
    skeleton::Skeleton::ComputeWorldVertices(slot, attachment, vertices);
    const float* uvs = region ? attachment.uvs : attachment.meshUVs.data();
    // A region has four corners with two coordinates each, hence 8; a mesh brings its own count.
    auto uvFloats = int32_t(region ? 8 : std::min<size_t>(attachment.meshUVs.size(), INT32_MAX));
    std::span<const uint16_t> indices = region ? std::span<const uint16_t>(kQuad) : attachment.triangles;
    int32_t vertexFloats = floats;
    if (clipper && clipper->IsClipping()) {
        // The clipper leaves its result in its own vectors, so vertices, coordinates and indices
        // must all be switched together: the clipped indices count clipped vertices.
        clipper->ClipTriangles(vertices, floats, indices.data(), int32_t(std::min<size_t>(indices.size(), INT32_MAX)),
                               uvs, uvFloats);
        vertices = clipper->clippedVertices.data();
        vertexFloats = int32_t(clipper->clippedVertices.size());
        uvs = clipper->clippedUVs.data();
        uvFloats = vertexFloats;
        indices = clipper->clippedTriangles;
    }
    DeviceTexture* texture = AttachmentTexture(attachment);
    // Indices are empty when clipping removed the whole attachment. The check comes before the
    // allocation, so no vertices are reserved that would stay unwritten.
    if (indices.empty() || !texture) return;
    auto* out = reinterpret_cast<VertexTextured*>(GR_VertexBuilder_Alloc(
        PRIMITIVE_TRIANGLE_LIST, texture, VERTEX_FORMAT_TEXTURED, int32_t(std::min<size_t>(indices.size(), INT32_MAX))));
    if (!out) return;
    for (const uint16_t k : indices) {
        // A mesh index past its vertices (a damaged file) draws at the origin rather than reading past.
        const bool inside = int32_t(k) * 2 + 1 < vertexFloats && int32_t(k) * 2 + 1 < uvFloats;
        // The offset from (x, y) is what gets turned, so that point stays fixed. At angle 90, c is
        // 0 and s is -1, and a vertex 10 to the right of it lands 10 above it, as y grows
        // downwards. An index outside gets offset 0 and lands on (x, y).
        const float dx = inside ? vertices[k * 2] - x : 0, dy = inside ? vertices[k * 2 + 1] - y : 0;
        *out++ = VertexTextured{inside ? uvs[k * 2] : 0, inside ? uvs[k * 2 + 1] : 0, colour, x + c * dx - s * dy,
                                y + s * dx + c * dy, z};
    }
}

void CSkeletonSprite::DrawSkeleton(const skeleton::Skeleton& skel, int32_t colour, float alpha, float angle, float x,
                                   float y) const {
    // When this is off, all slots are drawn with whatever blending the caller has set, and the
    // render states are left alone.
    const bool blendModes = g_DrawState.skeletonBlendModes;
    uint32_t savedBlend[std::size(kBlendStates)] = {};
    if (blendModes) {
        for (size_t i = 0; i < std::size(kBlendStates); ++i) savedBlend[i] = g_RenderStates.GetRenderState(kBlendStates[i]);
    }
    // Red is in the low byte of colour, then green, then blue: 0x0000ff gives r = 1, g = 0, b = 0.
    const skeleton::Colour tint{float(colour & 0xff) / 255.0f, float((colour >> 8) & 0xff) / 255.0f,
                                float((colour >> 16) & 0xff) / 255.0f, alpha};
    bool shaderChanged = false;
    // The uniform is looked up only when the shader differs from that of the last skeleton draw,
    // and the flag makes SendTint ignore its cached value.
    if (g_ShaderState.current != s_tint.shader) {
        s_tint.shader = g_ShaderState.current;
        s_tint.uniform = s_tint.shader ? GR_Shader_GetUniform(s_tint.shader, "ov_SpineTintBlackColour") : -1;
        shaderChanged = true;
    }
    // Degrees become radians with the sign reversed, since y grows downwards and a positive angle
    // is to turn counterclockwise on screen.
    const double a = -double(angle) * double(float(M_PI)) / 180.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    const float z = GR_Depth;
    for (const skeleton::Slot* slot : skel.drawOrder) {
        // A slot whose bone needs a skin that is not set shows nothing.
        const skeleton::Attachment* attachment = slot->bone->active ? slot->attachment : nullptr;
        if (!attachment) {
            // A slot that shows nothing may still be the one at which the current clip ends, so
            // the clipper has to hear of it too.
            if (clipper) clipper->ClipEnd(*slot);
            continue;
        }
        if (blendModes && slot->data) SetSlotBlend(slot->data->blendMode, premultiplied);
        const bool coloured =
            attachment->type == skeleton::ATTACHMENT_REGION || attachment->type == skeleton::ATTACHMENT_MESH;
        const skeleton::Colour& own = coloured ? attachment->colour : kWhite;
        // Packed with red in the low byte and alpha in the high one. A slot alpha of 1, an
        // attachment alpha of 0.5 and a draw alpha of 0.5 give 0.25, which is stored as 63.
        const uint32_t packed = ChannelByte(slot->colour.r * own.r * tint.r) |
                                ChannelByte(slot->colour.g * own.g * tint.g) << 8 |
                                ChannelByte(slot->colour.b * own.b * tint.b) << 16 |
                                ChannelByte(slot->colour.a * own.a * alpha) << 24;
        SendTint(*slot, tint, &shaderChanged);
        if (attachment->type == skeleton::ATTACHMENT_CLIPPING) {
            // The clipper is made at the first clipping attachment and kept for later draws, so
            // skeletons without clipping never pay for one.
            if (!clipper) clipper = std::make_unique<skeleton::SkeletonClipping>();
            clipper->ClipStart(*slot, *attachment);
            // Skips the ClipEnd below, so the slot that starts a clip is not also reported as its
            // end.
            continue;
        }
        if (coloured) DrawAttachment(*slot, *attachment, packed, x, y, c, s, z);
        if (clipper) clipper->ClipEnd(*slot);
    }
    // Ends a clip whose end slot never came up in the draw order; otherwise it would cut the next
    // skeleton drawn by this sprite.
    if (clipper) clipper->ClipEnd();
    if (blendModes) {
        for (size_t i = 0; i < std::size(kBlendStates); ++i) g_RenderStates.SetRenderState(kBlendStates[i], savedBlend[i]);
    }
}

void CSkeletonSprite::Draw(float frame, float x, float y, float xscale, float yscale, float angle, int32_t colour,
                           float alpha) const {
    skeleton::Bone::SetYDown(true);
    // The current instance's own skeleton is preferred, as it carries the animation state and
    // skin. Without one, DrawFrame builds a temporary skeleton for this call.
    CSkeletonInstance* own = Skeleton_CurrentInstance ? Skeleton_Host.instanceSkeleton(Skeleton_CurrentInstance) : nullptr;
    if (!own) {
        DrawFrame(nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha, nullptr);
        return;
    }
    if (!own->skeleton) return;
    own->Update(frame, x, y, xscale, yscale, angle, Skeleton_CurrentInstance, nullptr);
    // Update was given the instance and so may raise events, which is why the skeleton is looked
    // at again before it is drawn.
    if (!own->skeleton) return;
    DrawSkeleton(*own->skeleton, colour, alpha, angle, own->skeleton->x, own->skeleton->y);
    if (own->drawCollision && own->bounds) DrawBounds(*own->bounds);
}

void CSkeletonSprite::DrawFrame(const char* animation, const char* skin, float frame, float x, float y, float xscale,
                                float yscale, float angle, int32_t colour, float alpha, CInstance* instance) const {
    skeleton::Bone::SetYDown(true);
    // With an instance, the animation and skin set below stay on its skeleton after the draw;
    // without one, they go away with the temporary.
    CSkeletonInstance* own = instance ? Skeleton_Host.instanceSkeleton(instance) : nullptr;
    std::unique_ptr<CSkeletonInstance> temporary;
    if (!own) {
        temporary = std::make_unique<CSkeletonInstance>(this);
        own = temporary.get();
    }
    if (!own->skeleton) return;
    const skeleton::Animation* before = own->currentAnimation;
    if (!animation) {
        own->SetAnimation(nullptr, true, nullptr);
    } else if (own->GetAnimationName(0) != animation) {
        own->SetAnimation(animation, true, nullptr);
    }
    if (!skin) {
        own->SetSkin(nullptr);
    } else if (own->GetSkinName() != skin) {
        own->SetSkin(skin);
    }
    // A new animation at the same frame and position would look unmoved to Update, so the pose is
    // forced.
    if (own->currentAnimation != before) own->forceUpdate = true;
    own->Update(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    if (!own->skeleton) return;
    DrawSkeleton(*own->skeleton, colour, alpha, angle, own->skeleton->x, own->skeleton->y);
}

void CSkeletonSprite::DrawTime(const char* animation, const char* skin, float time, float x, float y, float xscale,
                               float yscale, float angle, int32_t colour, float alpha) const {
    skeleton::Bone::SetYDown(true);
    CSkeletonInstance temporary(this);
    if (!temporary.skeleton) return;
    temporary.SetAnimation(animation, true, nullptr);
    temporary.SetSkin(skin);
    const skeleton::Animation* current = temporary.currentAnimation;
    const double frames = current ? double(current->duration) * Skeleton_Host.clockFps() : 0;
    // Turns seconds into the nearest frame: for time 0.5, duration 2 and a clock of 60, frames is
    // 120 and the result is floor(30 + 0.5) = 30. A missing or zero-length animation uses frame 0,
    // which also avoids dividing by 0.
    const double frame =
        current && current->duration > 0 ? std::floor(double(time) / double(current->duration) * frames + 0.5) : 0;
    temporary.Update(std::isfinite(frame) ? float(frame) : 0.0f, x, y, xscale, yscale, angle, nullptr, nullptr);
    if (temporary.skeleton) DrawSkeleton(*temporary.skeleton, colour, alpha, angle, temporary.skeleton->x, temporary.skeleton->y);
}

void CSkeletonSprite::DrawInstance(const CSkeletonInstance& source, const char* animation, const char* skin,
                                   float frame, float x, float y, float xscale, float yscale, float angle,
                                   int32_t colour, float alpha) const {
    skeleton::Bone::SetYDown(true);
    // Everything below changes the copy, so the source keeps its own animation, skin and pose.
    CSkeletonInstance copy(nullptr);
    copy.CopyFrom(source);
    if (!copy.skeleton) return;
    copy.SetAnimation(animation, true, nullptr);
    copy.SetSkin(skin);
    copy.Update(frame, x, y, xscale, yscale, angle, nullptr, nullptr);
    // Comes after the skin, animation and pose, so that the source's custom attachments and empty
    // slots have the last word on what is shown.
    copy.ShowCustomAttachmentsOf(source);
    if (copy.skeleton) DrawSkeleton(*copy.skeleton, colour, alpha, angle, copy.skeleton->x, copy.skeleton->y);
}

void CSkeletonSprite::DrawCollision(const char* animation, float frame, float x, float y, float xscale, float yscale,
                                    float angle, const CSprite* sprite) const {
    skeleton::Bone::SetYDown(true);
    CSkeletonInstance temporary(this);
    if (!temporary.skeleton) return;
    temporary.SetAnimation(animation, true, nullptr);
    // The bounds are worked out from the posed bones, so this has to come after Update and before
    // the draw.
    if (temporary.Update(frame, x, y, xscale, yscale, angle, nullptr, sprite)) temporary.UpdateBounds();
    if (temporary.bounds) DrawBounds(*temporary.bounds);
}

// Draws the outer box first and then each polygon. The lines take the current draw colour and get
// no turn here, because bounds are already in room coordinates.
void CSkeletonSprite::DrawBounds(const skeleton::SkeletonBounds& bounds) {
    SkeletonDrawLine(bounds.minX, bounds.minY, bounds.minX, bounds.maxY);
    SkeletonDrawLine(bounds.minX, bounds.maxY, bounds.maxX, bounds.maxY);
    SkeletonDrawLine(bounds.maxX, bounds.maxY, bounds.maxX, bounds.minY);
    SkeletonDrawLine(bounds.maxX, bounds.minY, bounds.minX, bounds.minY);
    for (const auto& polygon : bounds.polygons) {
        const size_t points = polygon.vertices.size() / 2;
        for (size_t i = 0; i < points; ++i) {
            const size_t next = (i + 1) % points;
            SkeletonDrawLine(polygon.vertices[i * 2], polygon.vertices[i * 2 + 1], polygon.vertices[next * 2],
                             polygon.vertices[next * 2 + 1]);
        }
    }
}
