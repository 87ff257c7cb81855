#version 330 core
// Draws its texture unchanged; it declares the uniforms and samplers that the game sets on it.
#define ov_BaseTexture PSTexture0
#define u_mask PSTexture1
uniform sampler2D ov_BaseTexture;
uniform sampler2D u_mask;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
void main() {
    outColour = texture(ov_BaseTexture, vUv) * vColour;
}
