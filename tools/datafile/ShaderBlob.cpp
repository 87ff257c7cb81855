/*
 * Turns GLSL source into a binary reflection blob, using regular expressions over the text rather
 * than a GLSL parser. BuildShaderStage blanks the comments, collects #define aliases, lays out the
 * uniform blocks, then matches samplers and vertex inputs; WriteShaderBlob serialises the
 * resulting tables with the source behind them. Offsets into the blanked text stay valid in the
 * source, and the error lines rest on that. The caller's stage is filled in only after the last
 * check that can report a fault.
 */
#include "datafile/ShaderBlob.h"

#include <algorithm>
#include <map>
#include <regex>

namespace datafile {

// Read by BuildShaderStage, this gives one buffer at register 0 of 5 * 64 = 320 bytes and the
// inputs POSITION and COLOR, both with index 0. The extern declaration in the header is what gives
// the const pointer external linkage.
const char* const kPassThroughVertex =
    "#version 330 core\n"
    "layout(std140) uniform VSConstants0 { mat4 ov_Matrices[5]; };\n"
    "in vec3 POSITION0;\n"
    "in vec4 COLOR0;\n"
    "out vec4 vColour;\n"
    "void main() {\n"
    "    gl_Position = ov_Matrices[4] * vec4(POSITION0, 1.0);\n"
    "    vColour = COLOR0;\n"
    "}\n";
const char* const kPassThroughPixel =
    "#version 330 core\n"
    "in vec4 vColour;\n"
    "out vec4 outColour;\n"
    "void main() { outColour = vColour; }\n";

namespace {

// A GLSL type's place in a std140 block, and how the reflection describes it.
struct TypeInfo {
    const char* name;
    // Size and align are in bytes. A vec3 takes 12 but aligns to 16, so a float after it fills the
    // last 4; a mat3 takes three 16-byte columns, hence 48.
    uint32_t size, align, columns, rows, code;
};
// Type codes: 1 bool, 2 int, 3 float scalars and vectors, 5 float matrices.
constexpr TypeInfo kTypes[] = {
    {"float", 4, 4, 1, 1, 3},  {"vec2", 8, 8, 2, 1, 3},    {"vec3", 12, 16, 3, 1, 3},  {"vec4", 16, 16, 4, 1, 3},
    {"int", 4, 4, 1, 1, 2},    {"ivec2", 8, 8, 2, 1, 2},   {"ivec3", 12, 16, 3, 1, 2}, {"ivec4", 16, 16, 4, 1, 2},
    {"bool", 4, 4, 1, 1, 1},   {"mat3", 48, 16, 3, 3, 5},  {"mat4", 64, 16, 4, 4, 5},
};

// 20 with a step of 16 gives 35 / 16 * 16 = 32, while 16 stays 16. The step must not be zero.
uint32_t RoundUp(uint32_t value, uint32_t step) { return (value + step - 1) / step * step; }

int LineOfOffset(const std::string& text, size_t offset) {
    return 1 + int(std::count(text.begin(), text.begin() + std::min(offset, text.size()), '\n'));
}

// Comments become spaces, so offsets and lines stay where they were.
std::string WithoutComments(std::string text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '/' && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') text[i++] = ' ';
        } else if (text[i] == '/' && text[i + 1] == '*') {
            // Newlines are kept so that line numbers hold; an unclosed comment is blanked to the
            // end of the text.
            for (; i < text.size() && !(text[i] == '*' && i + 1 < text.size() && text[i + 1] == '/'); ++i) {
                if (text[i] != '\n') text[i] = ' ';
            }
            if (i + 1 < text.size()) text[i] = text[i + 1] = ' ';
        }
    }
    return text;
}

void Put(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}
// Overwrites four bytes that Put has already reserved; it does not grow the vector.
void Set(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * i));
}

}  // namespace

// Writes zeros where offsets belong and patches them once the positions of their targets are
// known. The header is 7 words of counts and 6 of offsets, so with one 20-byte buffer entry the
// uniform table starts at 52 + 20 = 72.
std::vector<uint8_t> WriteShaderBlob(const ShaderBlobDef& def) {
    std::vector<uint8_t> blob;
    for (uint32_t value : {0u, uint32_t(def.buffers.size()), uint32_t(def.uniforms.size()), uint32_t(def.samplers.size()),
                           0u, uint32_t(def.inputs.size()), uint32_t(def.code.size())}) {
        Put(blob, value);
    }
    const size_t offsets = blob.size();
    for (int i = 0; i < 6; ++i) Put(blob, 0);
    // Position of a table entry and the name its first word must point at. Positions are kept
    // rather than pointers, as the vector may reallocate while it grows.
    std::vector<std::pair<size_t, std::string>> names;
    Set(blob, offsets, uint32_t(blob.size()));
    for (const ShaderBlobDef::Buffer& b : def.buffers) {
        names.push_back({blob.size(), b.name});
        for (uint32_t value : {0u, b.reg, 0u, 0u, b.size}) Put(blob, value);
    }
    Set(blob, offsets + 4, uint32_t(blob.size()));
    for (const ShaderBlobDef::Uniform& u : def.uniforms) {
        names.push_back({blob.size(), u.name});
        for (uint32_t value : {0u, u.buffer, u.offset, u.size, u.type, u.columns, u.rows, u.elements}) Put(blob, value);
    }
    Set(blob, offsets + 8, uint32_t(blob.size()));
    for (const ShaderBlobDef::Sampler& s : def.samplers) {
        names.push_back({blob.size(), s.name});
        for (uint32_t value : {0u, s.reg, 0u}) Put(blob, value);
    }
    Set(blob, offsets + 12, uint32_t(blob.size()));  // the further table, empty
    Set(blob, offsets + 16, uint32_t(blob.size()));
    for (const ShaderBlobDef::Input& in : def.inputs) {
        names.push_back({blob.size(), in.name});
        for (uint32_t value : {0u, in.index, 0u, 0u, 0u}) Put(blob, value);
    }
    // Names are NUL-terminated and found by their offset from the blob's start; the padding after
    // them puts the code on a 4-byte boundary.
    for (const auto& [entry, name] : names) {
        Set(blob, entry, uint32_t(blob.size()));
        blob.insert(blob.end(), name.begin(), name.end());
        blob.push_back(0);
    }
    while (blob.size() % 4) blob.push_back(0);
    Set(blob, offsets + 20, uint32_t(blob.size()));
    blob.insert(blob.end(), def.code.begin(), def.code.end());
    return blob;
}

bool BuildShaderStage(const std::string& source, bool vertex, ShaderStage& out, std::string& error, int& errorLine) {
    auto fail = [&](size_t at, const std::string& message) {
        error = message;
        errorLine = LineOfOffset(source, at);
        return false;
    };
    // Tested on the raw source, so even a comment ahead of the directive is refused.
    if (source.compare(0, 17, "#version 330 core") != 0) return fail(0, "the source does not begin with #version 330 core");
    const std::string text = WithoutComments(source);
    const std::string prefix = vertex ? "VSConstants" : "PSConstants";

    std::map<std::string, std::string> defines;
    static const std::regex kDefine(R"(#define\s+(\w+)\s+(\w+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kDefine); it != std::sregex_iterator(); ++it) {
        defines[(*it)[1].str()] = (*it)[2].str();
    }

    std::vector<ShaderBlobDef::Buffer> buffers;
    std::vector<ShaderBlobDef::Uniform> uniforms;
    static const std::regex kBlock(R"(layout\s*\(\s*std140\s*\)\s*uniform\s+(\w+)\s*\{([^}]*)\}\s*\w*\s*;)");
    static const std::regex kMember(R"((\w+)\s+(\w+)\s*(?:\[\s*(\d+)\s*\])?\s*;)");
    std::string rest;  // the text outside the blocks, searched for stray uniforms
    size_t last = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kBlock); it != std::sregex_iterator(); ++it) {
        const std::smatch& block = *it;
        rest += text.substr(last, size_t(block.position(0)) - last);
        last = size_t(block.position(0) + block.length(0));
        const std::string name = block[1].str();
        // At least one digit and nothing but digits may follow the prefix: VSConstants2 gives
        // register 2, while VSConstants and VSConstants2b are refused.
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() == prefix.size() ||
            name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) {
            return fail(size_t(block.position(0)), "uniform block " + name + " is not named " + prefix + "<register>");
        }
        ShaderBlobDef::Buffer buffer{name, uint32_t(std::stoul(name.substr(prefix.size()))), 0};
        // The regex iterators point into this string, so it needs to outlive the loop.
        const std::string members = block[2].str();
        for (auto m = std::sregex_iterator(members.begin(), members.end(), kMember); m != std::sregex_iterator(); ++m) {
            const std::string type = (*m)[1].str();
            const auto info = std::find_if(std::begin(kTypes), std::end(kTypes), [&](const TypeInfo& t) { return type == t.name; });
            if (info == std::end(kTypes)) return fail(size_t(block.position(2) + m->position(0)), "uniform type " + type + " is not supported");
            const uint32_t elements = (*m)[3].matched ? uint32_t(std::stoul((*m)[3].str())) : 0;
            // std140: array elements and matrices start on 16-byte boundaries.
            const uint32_t align = elements ? 16 : info->align;
            const uint32_t size = elements ? RoundUp(info->size, 16) * elements : info->size;
            // For float a; vec3 b; float c the offsets are 0, 16 and 28, and the block ends at 32.
            // A float[3] takes 3 * 16 = 48 bytes.
            buffer.size = RoundUp(buffer.size, align);
            // The block is pushed after its members, so buffers.size() is already its index.
            uniforms.push_back({(*m)[2].str(), uint32_t(buffers.size()), buffer.size, size, info->code, info->columns, info->rows, elements});
            buffer.size += size;
        }
        buffer.size = RoundUp(buffer.size, 16);
        buffers.push_back(buffer);
    }
    rest += text.substr(last);

    std::vector<ShaderBlobDef::Sampler> samplers;
    static const std::regex kUniform(R"(\buniform\s+(\w+)\s+(\w+)\s*;)");
    for (auto it = std::sregex_iterator(rest.begin(), rest.end(), kUniform); it != std::sregex_iterator(); ++it) {
        const std::string type = (*it)[1].str(), name = (*it)[2].str();
        const auto define = defines.find(name);
        const std::string target = define == defines.end() ? name : define->second;
        // Cutting out the blocks shifts the offsets in rest, so the line is looked up through text
        // instead.
        const size_t at = text.find(name);
        if (type != "sampler2D") return fail(at, "uniform " + name + " lies outside a " + prefix + "<register> block");
        // Samplers are accepted in the pixel stage alone. With #define Tex PSTexture3, a sampler
        // Tex is stored under its own name with register 3.
        if (vertex || target.compare(0, 9, "PSTexture") != 0 || target.size() == 9 ||
            target.find_first_not_of("0123456789", 9) != std::string::npos) {
            return fail(at, "sampler " + name + " does not name a PSTexture<register>");
        }
        samplers.push_back({name, uint32_t(std::stoul(target.substr(9)))});
    }

    std::vector<ShaderBlobDef::Input> inputs;
    if (vertex) {
        // The lazy name leaves the trailing digits to the second group: TEXCOORD1 splits into
        // TEXCOORD and 1, and a name without digits gets index 0.
        static const std::regex kInput(R"(\bin\s+\w+\s+([A-Za-z_]+?)(\d*)\s*;)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), kInput); it != std::sregex_iterator(); ++it) {
            inputs.push_back({(*it)[1].str(), (*it)[2].length() ? uint32_t(std::stoul((*it)[2].str())) : 0});
            out.inputs.push_back((*it)[1].str() + (*it)[2].str());
        }
    }

    ShaderBlobDef& def = out.def;
    def.buffers = std::move(buffers);
    def.uniforms = std::move(uniforms);
    def.samplers = std::move(samplers);
    def.inputs = std::move(inputs);
    def.code = source;
    out.blob = WriteShaderBlob(def);
    return true;
}

}  // namespace datafile
