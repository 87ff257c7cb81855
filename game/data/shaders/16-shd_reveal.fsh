#version 330 core
// Draws its texture unchanged; it declares the uniforms and samplers that the game sets on it.
#define ov_BaseTexture PSTexture0
layout(std140) uniform PSConstants0 { vec2 u_position; vec2 u_radii; };
uniform sampler2D ov_BaseTexture;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
void main() {
    outColour = texture(ov_BaseTexture, vUv) * vColour;
}
