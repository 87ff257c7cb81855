#version 330 core
// The goo of the blobs: a texel of a shape whose left, right, upper or lower neighbour is clear
// takes `color`, so every blob has an edge one texel wide inside its outline; clear texels stay
// clear, and a blob that runs off the picture has no edge there.
#define ov_BaseTexture PSTexture0
layout(std140) uniform PSConstants0 { float pixelW; float pixelH; vec3 color; };
uniform sampler2D ov_BaseTexture;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
void main() {
    vec4 base = texture(ov_BaseTexture, vUv);
    float left = texture(ov_BaseTexture, vUv - vec2(pixelW, 0.0)).a;
    float right = texture(ov_BaseTexture, vUv + vec2(pixelW, 0.0)).a;
    float up = texture(ov_BaseTexture, vUv - vec2(0.0, pixelH)).a;
    float down = texture(ov_BaseTexture, vUv + vec2(0.0, pixelH)).a;
    float edge = step(0.5, base.a) * (1.0 - step(0.5, min(min(left, right), min(up, down))));
    outColour = vec4(mix(base.rgb, color, edge), base.a) * vColour;
}
