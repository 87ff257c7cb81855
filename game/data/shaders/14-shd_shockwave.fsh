#version 330 core
// Writes a ring as an offset around mid grey: red and green push the picture along the ring's
// slope, outwards on its outer side and inwards on its inner one, as strongly as the ring's fade
// lets. Drawn with doubled multiply blending over the grey, 0.5 leaves the surface as it is, and
// blue always stays there: the distortion pass moves the picture only where blue is the grey.
#define ov_BaseTexture PSTexture0
uniform sampler2D ov_BaseTexture;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
void main() {
    vec2 texel = 1.0 / vec2(textureSize(ov_BaseTexture, 0));
    float left = texture(ov_BaseTexture, vUv - vec2(texel.x, 0.0)).a;
    float right = texture(ov_BaseTexture, vUv + vec2(texel.x, 0.0)).a;
    float up = texture(ov_BaseTexture, vUv - vec2(0.0, texel.y)).a;
    float down = texture(ov_BaseTexture, vUv + vec2(0.0, texel.y)).a;
    vec2 slope = clamp(vec2(left - right, up - down) * 4.0, -1.0, 1.0);
    outColour = vec4(vec2(0.5) + 0.5 * slope * vColour.a, 0.5, 0.5);
}
