#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A distortion pass as the game's: the picture moved by what the map holds around its grey, its
// red and blue split along the move. Its constants: strength, split strength, a tint from byte
// 16 and a weight after it.
namespace platform {

inline std::string DistortionShader(const std::string& body = "", const std::string& head = "") {
    return "#version 330 core\n"
           "#define ov_BaseTexture PSTexture0\n"
           "#define tex_effect PSTexture1\n"
           "layout(std140) uniform PSConstants0 { float strength; float split_strength; vec3 tint; float weight; };\n"
           "uniform sampler2D ov_BaseTexture;\n"
           "uniform sampler2D tex_effect;\n"
           "in vec4 vColour;\n"
           "in vec2 vUv;\n"
           "out vec4 outColour;\n"
           "const float kGrey = 127.0;\n"
           "const float kReach = 0.1 / 255.0;\n" +
           head + "void main() {\n" +
           (body.empty() ? "    vec3 map = floor(texture(tex_effect, vUv).rgb * 255.0 + 0.5);\n"
                           "    float marked = clamp(1.0 - abs(map.b - kGrey) * (64.0 / 255.0), 0.0, 1.0);\n"
                           "    vec2 offset = (map.rg - vec2(kGrey)) * strength * kReach * marked;\n"
                           "    vec2 split = offset * split_strength * weight;\n"
                           "    vec4 middle = texture(ov_BaseTexture, vUv + offset);\n"
                           "    float red = texture(ov_BaseTexture, vUv + offset + split).r;\n"
                           "    float blue = texture(ov_BaseTexture, vUv + offset - split).b;\n"
                           "    outColour = vec4(red, middle.g, blue, middle.a) * vColour;\n"
                         : body) +
           "}\n";
}

// The constants' bytes.
inline std::vector<uint8_t> DistortionConstants(float strength, float split = 0.2f, float weight = 0.5f) {
    const float values[] = {strength, split, 0, 0, 1, 1, 1, weight};
    std::vector<uint8_t> bytes(sizeof values);
    std::memcpy(bytes.data(), values, sizeof values);
    return bytes;
}

}  // namespace platform
