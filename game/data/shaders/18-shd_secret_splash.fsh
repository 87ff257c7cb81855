#version 330 core
// Draws the secret splashes at u_alpha.
#define ov_BaseTexture PSTexture0
layout(std140) uniform PSConstants0 { float u_alpha; };
uniform sampler2D ov_BaseTexture;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
void main() {
    outColour = texture(ov_BaseTexture, vUv) * vColour;
    outColour.a *= u_alpha;
}
