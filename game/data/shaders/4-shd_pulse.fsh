#version 330 core
// A pulse of colour split: red drawn a little to one side and blue to the other, swaying row by row
// with a ripple that runs down the picture. The split grows with the square root of intensity, so
// the faint pulse of a secret level (0.1) shows as a texel or two and the full one after a cauldron
// (1) as six; intensity 0 draws the picture unchanged. The ripple turns once every 30 ticks of
// timer, taken modulo that period so that a long session keeps its precision.
#define ov_BaseTexture PSTexture0
layout(std140) uniform PSConstants0 { float timer; float intensity; };
uniform sampler2D ov_BaseTexture;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
const float kTurn = 6.2831853;
const float kPeriod = 30.0;
const float kLargest = 4.0;
void main() {
    float strength = sqrt(intensity > 0.0 ? min(intensity, kLargest) : 0.0);
    // At rest, as a secret level is for four fifths of its time, the picture is only copied.
    if (strength == 0.0) {
        outColour = texture(ov_BaseTexture, vUv) * vColour;
        return;
    }
    vec2 texel = 1.0 / vec2(textureSize(ov_BaseTexture, 0));
    float phase = mod(timer, kPeriod) * (kTurn / kPeriod);
    float ripple = sin(vUv.y / texel.y * 0.15 - phase);
    vec2 split = vec2(6.0 * strength * (0.75 + 0.25 * ripple) * texel.x, 0.0);
    vec2 sway = vec2(1.5 * strength * ripple * texel.x, 0.0);
    vec4 middle = texture(ov_BaseTexture, vUv + sway);
    float red = texture(ov_BaseTexture, vUv + sway + split).r;
    float blue = texture(ov_BaseTexture, vUv + sway - split).b;
    outColour = vec4(red, middle.g, blue, middle.a) * vColour;
}
