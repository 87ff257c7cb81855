#pragma once

// The four built-in shader pairs, as the GLSL text the display device takes for shader code.
namespace platform {

enum class BuiltinShader {
    Unlit3D,     // position, normal (not read), colour, texture coordinates
    Lit3D,       // the same, lit by the light buffer
    Untextured,  // position, colour
    Textured2D,  // position, colour, texture coordinates
};

struct BuiltinShaderSource {
    const char* vertex;
    const char* pixel;
    // The pixel shader without the alpha test and fog, for draws with both off: a software
    // rasteriser runs every instruction of the other for every pixel, whatever the switches say.
    const char* plainPixel;
};

const BuiltinShaderSource& BuiltinShader_Source(BuiltinShader which);

}  // namespace platform
