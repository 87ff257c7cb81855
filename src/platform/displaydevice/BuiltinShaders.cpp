#include "platform/displaydevice/BuiltinShaders.h"

namespace platform {

namespace {

// Constant buffers are raw arrays of four-component registers, as the graphics code packs them
// (an int and three floats share one register). Vertex registers: b0 the matrices (world,
// world-view, world-view-projection, four rows each), b1 the material (lighting and fog as int
// bits, fog start, reciprocal fog range), b2 the lights (ambient, then 8 directional and 8 point
// entries of two registers: direction or position with range, colour). Pixel register b0: fog
// enable and fog colour, alpha test enable and reference. Rows as columns of a mat4 make
// `m * p` the row vector p times the matrix.
#define VERTEX_HEAD                                                                 \
    "#version 330 core\n"                                                           \
    "layout(std140) uniform VSConstants0 { vec4 rows[12]; } matrices;\n"            \
    "layout(std140) uniform VSConstants1 { vec4 c; } material;\n"                   \
    "mat4 Matrix(int first) {\n"                                                    \
    "    return mat4(matrices.rows[first], matrices.rows[first + 1],\n"             \
    "                matrices.rows[first + 2], matrices.rows[first + 3]);\n"        \
    "}\n"                                                                           \
    "float Fog(vec4 p) {\n"                                                         \
    "    if (floatBitsToInt(material.c.y) == 0) return 0.0;\n"                      \
    "    return ((Matrix(4) * p).z - material.c.z) * material.c.w;\n"               \
    "}\n"

#define TEXTURED_VARYINGS \
    "out vec4 vColour;\n" \
    "out vec2 vUv;\n"     \
    "out float vFog;\n"

#define INPUTS_3D                \
    "in vec3 POSITION0;\n"       \
    "in vec4 COLOR0;\n"          \
    "in vec2 TEXCOORD0;\n"       \
    "in vec3 NORMAL0;\n"

// Unlit and textured: the vertex transformed, its colour and texture coordinates passed on.
#define TEXTURED_MAIN                           \
    "void main() {\n"                           \
    "    vec4 p = vec4(POSITION0, 1.0);\n"      \
    "    gl_Position = Matrix(8) * p;\n"        \
    "    vColour = COLOR0;\n"                   \
    "    vUv = TEXCOORD0;\n"                    \
    "    vFog = Fog(p);\n"                      \
    "}\n"

#define PIXEL_HEAD                                                                  \
    "#version 330 core\n"                                                           \
    "layout(std140) uniform PSConstants0 { vec4 c[2]; } material;\n"                \
    "in vec4 vColour;\n"                                                            \
    "in float vFog;\n"                                                              \
    "out vec4 outColour;\n"                                                         \
    "vec4 Finish(vec4 c) {\n"                                                       \
    "    if (floatBitsToInt(material.c[1].x) != 0 && c.a <= material.c[1].y) discard;\n" \
    "    if (floatBitsToInt(material.c[0].x) != 0)\n"                               \
    "        c.rgb += clamp(vFog, 0.0, 1.0) * (material.c[0].yzw - c.rgb);\n"       \
    "    return c;\n"                                                               \
    "}\n"

// The same inputs, finished with nothing.
#define PLAIN_PIXEL_HEAD          \
    "#version 330 core\n"         \
    "in vec4 vColour;\n"          \
    "in float vFog;\n"            \
    "out vec4 outColour;\n"       \
    "vec4 Finish(vec4 c) { return c; }\n"

#define TEXTURED_PIXEL_MAIN            \
    "uniform sampler2D PSTexture0;\n"  \
    "in vec2 vUv;\n"                   \
    "void main() { outColour = Finish(texture(PSTexture0, vUv) * vColour); }\n"

#define UNTEXTURED_PIXEL_MAIN "void main() { outColour = Finish(vColour); }\n"

constexpr const char* kTexturedPixel = PIXEL_HEAD TEXTURED_PIXEL_MAIN;
constexpr const char* kPlainTexturedPixel = PLAIN_PIXEL_HEAD TEXTURED_PIXEL_MAIN;
constexpr const char* kUntexturedPixel = PIXEL_HEAD UNTEXTURED_PIXEL_MAIN;
constexpr const char* kPlainUntexturedPixel = PLAIN_PIXEL_HEAD UNTEXTURED_PIXEL_MAIN;

constexpr const char* kUnlit3DVertex = VERTEX_HEAD INPUTS_3D TEXTURED_VARYINGS TEXTURED_MAIN;

// Lights as the fixed-function pipeline lit: directional lights by the normal alone, point
// lights within their range, each unattenuated; ambient added; the result clamped to 1.
constexpr const char* kLit3DVertex = VERTEX_HEAD
    "layout(std140) uniform VSConstants2 { vec4 c[33]; } lights;\n"
    INPUTS_3D TEXTURED_VARYINGS
    "void main() {\n"
    "    vec4 p = vec4(POSITION0, 1.0);\n"
    "    gl_Position = Matrix(8) * p;\n"
    "    vUv = TEXCOORD0;\n"
    "    vFog = Fog(p);\n"
    "    vColour = COLOR0;\n"
    "    if (floatBitsToInt(material.c.x) == 0) return;\n"
    "    mat4 world = Matrix(0);\n"
    "    vec3 n = normalize(mat3(world[0].xyz, world[1].xyz, world[2].xyz) * NORMAL0);\n"
    "    vec3 w = (world * p).xyz;\n"
    "    vec3 sum = vec3(0.0);\n"
    "    for (int i = 0; i < 8; ++i) {\n"
    "        sum += max(dot(-n, lights.c[1 + 2 * i].xyz), 0.0) * lights.c[2 + 2 * i].rgb;\n"
    "        vec3 l = w - lights.c[17 + 2 * i].xyz;\n"
    "        float d = length(l);\n"
    "        if (d > 0.0 && d < lights.c[17 + 2 * i].w)\n"
    "            sum += max(dot(-n, l / d), 0.0) * lights.c[18 + 2 * i].rgb;\n"
    "    }\n"
    "    vColour.rgb = min(sum * COLOR0.rgb + lights.c[0].rgb, vec3(1.0));\n"
    "}\n";

constexpr const char* kUntexturedVertex = VERTEX_HEAD
    "in vec3 POSITION0;\n"
    "in vec4 COLOR0;\n"
    "out vec4 vColour;\n"
    "out float vFog;\n"
    "void main() {\n"
    "    vec4 p = vec4(POSITION0, 1.0);\n"
    "    gl_Position = Matrix(8) * p;\n"
    "    vColour = COLOR0;\n"
    "    vFog = Fog(p);\n"
    "}\n";

constexpr const char* kTextured2DVertex = VERTEX_HEAD
    "in vec3 POSITION0;\n"
    "in vec4 COLOR0;\n"
    "in vec2 TEXCOORD0;\n"
    TEXTURED_VARYINGS TEXTURED_MAIN;

constexpr BuiltinShaderSource kSources[] = {
    {kUnlit3DVertex, kTexturedPixel, kPlainTexturedPixel},
    {kLit3DVertex, kTexturedPixel, kPlainTexturedPixel},
    {kUntexturedVertex, kUntexturedPixel, kPlainUntexturedPixel},
    {kTextured2DVertex, kTexturedPixel, kPlainTexturedPixel},
};

}  // namespace

const BuiltinShaderSource& BuiltinShader_Source(BuiltinShader which) { return kSources[int(which)]; }

}  // namespace platform
