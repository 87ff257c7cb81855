/*
 * Compiles two small filter shaders from GLSL text, writes them into a data file in memory as a
 * "SHDR" chunk and reads that chunk back with Shader_Load, so tests get their shaders by the
 * loader's own path. Both shaders share one vertex stage. The loaded table is global and lasts
 * until the fixture object is destroyed.
 */
#include "EffectFixture.h"

#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"
#include "datafile/ShaderBlob.h"
#include "graphics/shaders/Shaders.h"
#include "runtime/containers/GameDataView.h"
#include "support/ChunkWalk.h"

#include <string>

namespace {

constexpr const char* kVertex =
    "#version 330 core\n"
    "layout(std140) uniform VSConstants0 { mat4 ov_Matrices[5]; };\n"
    "in vec3 POSITION0;\n"
    "in vec4 COLOR0;\n"
    "in vec2 TEXCOORD0;\n"
    "out vec2 vUv;\n"
    "out vec4 vColour;\n"
    "void main() { gl_Position = ov_Matrices[4] * vec4(POSITION0, 1.0); vUv = TEXCOORD0; vColour = COLOR0; }\n";
// The pattern sample is multiplied by 0.0, which keeps the sampler in use without changing the
// colour. In the std140 block g_Tint starts at byte 48, a multiple of 16, so no padding is needed
// before it.
constexpr const char* kInvertPixel =
    "#version 330 core\n"
    "#define ov_BaseTexture PSTexture0\n"
    "#define g_Pattern PSTexture1\n"
    "layout(std140) uniform PSConstants0 {\n"
    "  float ov_vTime; float ov_pTime; vec2 ov_pSurfaceDimensions; vec2 ov_pSurfaceTexelSize; vec2 ov_pCamOffset;\n"
    "  float ov_pPreMultiplyAlpha; float g_Intensity; vec2 g_PatternDimensions; vec4 g_Tint; vec2 g_PatternTexelSize;\n"
    "};\n"
    "uniform sampler2D ov_BaseTexture;\n"
    "uniform sampler2D g_Pattern;\n"
    "in vec2 vUv;\n"
    "in vec4 vColour;\n"
    "out vec4 outColour;\n"
    "void main() {\n"
    "  vec4 c = texture(ov_BaseTexture, vUv) * vColour;\n"
    "  float scale = ov_pPreMultiplyAlpha > 0.5 ? c.a : 1.0;\n"
    "  outColour = vec4((vec3(1.0) - c.rgb) * scale, c.a) + texture(g_Pattern, vUv) * 0.0;\n"
    "}\n";
constexpr const char* kBarePixel =
    "#version 330 core\n"
    "#define ov_BaseTexture PSTexture0\n"
    "uniform sampler2D ov_BaseTexture;\n"
    "in vec2 vUv;\n"
    "out vec4 outColour;\n"
    "void main() { outColour = texture(ov_BaseTexture, vUv); }\n";

bool Stage(const char* source, bool vertex, datafile::ShaderStage* stage) {
    std::string error;
    int line = 0;
    return datafile::BuildShaderStage(source, vertex, *stage, error, line);
}

}  // namespace

bool EffectShaders::Load() {
    datafile::ShaderStage vertex, invert, bare;
    if (!Stage(kVertex, true, &vertex) || !Stage(kInvertPixel, false, &invert) || !Stage(kBarePixel, false, &bare))
        return false;
    // The attributes come from the shared vertex stage, so only the name and the pixel blob differ
    // between the two.
    auto def = [&](const char* name, const datafile::ShaderStage& pixel) {
        datafile::ShaderDef d;
        d.name = name;
        d.type = 2;
        d.vertexBlob = vertex.blob;
        d.pixelBlob = pixel.blob;
        d.attributes = vertex.inputs;
        return d;
    };
    datafile::DataFileWriter writer;
    datafile::WriteShaders(writer, {def("_filter_invert_shader", invert), def("_filter_bare_shader", bare)});
    file_ = writer.Build();
    return ReadChunk(file_, ChunkTag("SHDR"), Shader_Load);
}

// The body runs before file_ is destroyed, so the table is freed while the bytes it was read from
// still exist.
EffectShaders::~EffectShaders() { Shader_FreeAll(); }
