#pragma once

#include <cstdint>

struct DeviceTexture;

// The built-in particle shapes: pixel, disk, square, line, star, circle, ring, sphere, flare,
// spark, explosion, cloud, smoke and snow. Each has a 64 x 64 device texture made from the
// built-in image table while the device runs; an embedded image of the data file whose name holds
// the shape's name ("pt_shape_disk", ...) is drawn instead when there is one.

inline constexpr int32_t kParticleShapeCount = 14;
// The side of a shape's image, in pixels.
inline constexpr int32_t kParticleShapeSize = 64;

// Made once the device is ready (again after a reset of the device: the old ones go first).
void ParticleShapes_CreateTextures();
// Before the device goes, and at the particles' shutdown; nothing when none are made.
void ParticleShapes_ReleaseTextures();
// After the data file's embedded images are read (or forgotten).
void ParticleShapes_FindImages();

// Null for a shape outside 0-13 or while the textures are not made.
DeviceTexture* ParticleShape_Texture(int32_t shape);
// The page entry record of the embedded image that replaces the shape; null when none does.
const uint8_t* ParticleShape_Image(int32_t shape);
