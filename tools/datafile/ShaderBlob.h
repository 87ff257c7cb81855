#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datafile {

// A shader stage's reflection blob: the tables of its constant buffers, uniforms, samplers and
// (vertex stage) input semantics, followed by the stage's code.
struct ShaderBlobDef {
    struct Buffer {
        std::string name;
        uint32_t reg, size;
    };
    // Type codes: 1 bool, 2 int, 3 float scalars and vectors, 5 float matrices.
    struct Uniform {
        std::string name;
        uint32_t buffer, offset, size, type, columns, rows, elements;
    };
    struct Sampler {
        std::string name;
        uint32_t reg;
    };
    struct Input {
        std::string name;  // the semantic
        uint32_t index;
    };
    std::vector<Buffer> buffers;
    std::vector<Uniform> uniforms;
    std::vector<Sampler> samplers;
    std::vector<Input> inputs;
    std::string code;
};
// The blob: a 52-byte header, the four tables, the names they point at, then the code.
std::vector<uint8_t> WriteShaderBlob(const ShaderBlobDef& def);

// A stage read from its GLSL 330 core source's declarations, the source itself as the code the
// display device compiles. Uniforms live in std140 blocks named VSConstants<n> or PSConstants<n>
// (n the register) and are laid out by std140's rules, which pad array elements to 16 bytes as
// the blob's readers expect; a sampler names a PSTexture<n> register directly or through a
// #define of its script-facing name.
struct ShaderStage {
    ShaderBlobDef def;  // the tables read, from which the blob was written
    std::vector<uint8_t> blob;
    std::vector<std::string> inputs;  // the vertex inputs' names, in declaration order
};
// False with the fault in error (and the 1-based line in errorLine) for a source the device
// cannot use.
bool BuildShaderStage(const std::string& source, bool vertex, ShaderStage& out, std::string& error, int& errorLine);

// The stages of a shader that passes positions and colours on.
extern const char* const kPassThroughVertex;
extern const char* const kPassThroughPixel;

}  // namespace datafile
