/*
 * Sizes pixel blocks at four bytes per pixel: 16 x 16 takes 1024.
 */
#include "graphics/images/ImageLimits.h"

#include "runtime/memory/MemoryManager.h"

uint8_t* Image_AllocPixels(int32_t width, int32_t height) {
    return static_cast<uint8_t*>(
        MemoryManager_Alloc(size_t(width) * size_t(height) * 4, __FILE__, __LINE__, true));
}
