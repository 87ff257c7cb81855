#version 330 core
// Draws its texture unchanged; it declares the uniforms and samplers that the game sets on it.
#define ov_BaseTexture PSTexture0
#define tex_effect PSTexture1
layout(std140) uniform PSConstants0 { float distortion_strength; float abberation_strength; float abberation_weight; vec3 color1; vec3 color2; };
uniform sampler2D ov_BaseTexture;
uniform sampler2D tex_effect;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
void main() {
    outColour = texture(ov_BaseTexture, vUv) * vColour;
}
