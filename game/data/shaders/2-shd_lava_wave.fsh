#version 330 core
// Bends a lava pool's body along its four edges by the displacements of their spring chains. The
// body lies in its surface inside a margin of 32 pixels. The spring texture holds a row per chain
// (top, bottom, left, right) and a column per spring, one every 4 pixels along the edge, each the
// displacement plus 128: whole pixels in red, 256ths in green. A positive displacement moves the
// top and bottom edges up and the left and right edges to the left; between two edges the shift
// passes from one to the other.
#define ov_BaseTexture PSTexture0
#define u_springs PSTexture1
layout(std140) uniform PSConstants0 { float pixelH; float pixelW; float springCount; float springCount_v; float time; };
uniform sampler2D ov_BaseTexture;
uniform sampler2D u_springs;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;

const float kMargin = 32.0;
const float kSpacing = 4.0;
const float kColumns = 1000.0;
const float kRows = 4.0;

float Displacement(float column, float row) {
    vec4 texel = texture(u_springs, vec2((column + 0.5) / kColumns, (row + 0.5) / kRows));
    return floor(texel.r * 255.0 + 0.5) + floor(texel.g * 255.0 + 0.5) / 256.0 - 128.0;
}

// The chain's displacement at a distance along its edge, between its two nearest springs.
float Chain(float row, float along, float last) {
    float end = min(last, kColumns - 1.0);
    float at = clamp(along / kSpacing, 0.0, end);
    float below = floor(at);
    return mix(Displacement(below, row), Displacement(min(below + 1.0, end), row), at - below);
}

void main() {
    vec2 size = vec2(pixelW > 0.0 ? 1.0 / pixelW : 1.0, pixelH > 0.0 ? 1.0 / pixelH : 1.0);
    vec2 body = max(size - 2.0 * kMargin, vec2(1.0));
    vec2 at = vUv * size - kMargin;
    vec2 share = clamp(at / body, 0.0, 1.0);
    float down = mix(Chain(0.0, at.x, springCount), Chain(1.0, at.x, springCount), share.y);
    float across = mix(Chain(2.0, at.y, springCount_v), Chain(3.0, at.y, springCount_v), share.x);
    vec2 uv = vUv + vec2(across * pixelW, down * pixelH);
    outColour = texture(ov_BaseTexture, uv) * vColour;
}
