#version 330 core
// Lets its texture through only where the mask texture, laid over the same area, holds something.
#define ov_BaseTexture PSTexture0
#define u_mask PSTexture1
uniform sampler2D ov_BaseTexture;
uniform sampler2D u_mask;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
void main() {
    float inside = texture(u_mask, vUv).a > 0.0 ? 1.0 : 0.0;
    outColour = texture(ov_BaseTexture, vUv) * vColour * inside;
}
