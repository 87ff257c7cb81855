/*
 * Keeps two parallel tables indexed by shape number: the device textures made from the built-in
 * images, and the page entries of embedded images that replace them. The textures follow the life
 * of the device and the entries that of the data file, so each table is refilled on its own. The
 * two getters check the index and return null outside the range.
 */
#include "graphics/particles/ParticleShapes.h"

#include "graphics/device/DeviceTexture.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"

namespace {

// The names the data file's embedded images use to replace the shapes, in shape order.
constexpr const char* kShapeNames[kParticleShapeCount] = {
    "pt_shape_pixel",  "pt_shape_disk",  "pt_shape_square", "pt_shape_line",      "pt_shape_star",
    "pt_shape_circle", "pt_shape_ring",  "pt_shape_sphere", "pt_shape_flare",     "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow",
};

// The built-in image table holds the shapes in shape order from its first entry.
constexpr int32_t kFirstShapeImage = 0;

struct ShapeState {
    DeviceTexture* textures[kParticleShapeCount] = {};
    const uint8_t* images[kParticleShapeCount] = {};
};
ShapeState s_shapes;

}  // namespace

void ParticleShapes_CreateTextures() {
    ParticleShapes_ReleaseTextures();
    for (int32_t i = 0; i < kParticleShapeCount; ++i)
        s_shapes.textures[i] = GR_D3D_Create_Builtin_Texture(kFirstShapeImage + i);
}

void ParticleShapes_ReleaseTextures() {
    // Taken by reference so that the table slot itself is cleared and a second release finds null.
    for (DeviceTexture*& texture : s_shapes.textures) {
        GR_D3D_Delete_Texture(texture);
        texture = nullptr;
    }
}

void ParticleShapes_FindImages() {
    for (int32_t i = 0; i < kParticleShapeCount; ++i) {
        const EmbeddedImage* image = EmbeddedImage_Find(kShapeNames[i], true);
        // Written for each shape, found or not, so an entry from an earlier data file does not
        // stay behind.
        s_shapes.images[i] = image ? image->entry : nullptr;
    }
}

DeviceTexture* ParticleShape_Texture(int32_t shape) {
    return shape >= 0 && shape < kParticleShapeCount ? s_shapes.textures[shape] : nullptr;
}

const uint8_t* ParticleShape_Image(int32_t shape) {
    return shape >= 0 && shape < kParticleShapeCount ? s_shapes.images[shape] : nullptr;
}
