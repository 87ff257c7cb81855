#version 330 core
// Waves its texture sideways, a little over a texel, row by row along a sine that moves with time.
// The game passes the texel width as pixelH and the texel height as pixelW.
#define ov_BaseTexture PSTexture0
layout(std140) uniform PSConstants0 { float pixelH; float pixelW; float time; };
uniform sampler2D ov_BaseTexture;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
void main() {
    float row = pixelW > 0.0 ? vUv.y / pixelW : 0.0;
    vec2 uv = vec2(vUv.x + sin(row * 0.4 + time) * 1.5 * pixelH, vUv.y);
    outColour = texture(ov_BaseTexture, uv) * vColour;
}
