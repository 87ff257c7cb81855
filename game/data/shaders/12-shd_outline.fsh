#version 330 core
// Gives every opaque shape a dark outline one texel wide: a clear texel next to an opaque one
// becomes the outline colour.
#define ov_BaseTexture PSTexture0
layout(std140) uniform PSConstants0 { float pixelW; float pixelH; };
uniform sampler2D ov_BaseTexture;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
void main() {
    vec4 base = texture(ov_BaseTexture, vUv);
    float near = 0.0;
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            near = max(near, texture(ov_BaseTexture, vUv + vec2(float(dx) * pixelW, float(dy) * pixelH)).a);
        }
    }
    vec4 outline = vec4(0.05, 0.05, 0.08, near);
    outColour = mix(outline, base, base.a) * vColour;
}
