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
};

const BuiltinShaderSource& BuiltinShader_Source(BuiltinShader which);

}  // namespace platform
