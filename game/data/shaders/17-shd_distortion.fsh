#version 330 core
// Displaces the composed picture by the offset that the distortion map holds around the grey it
// is cleared to, and splits the colours along the displacement: red a little further, blue a
// little less far. Offsets are written with blue left at the grey; anything else that lands in the
// map (a drawing that does not look at the view) has its blue elsewhere and moves nothing.
#define ov_BaseTexture PSTexture0
#define tex_effect PSTexture1
layout(std140) uniform PSConstants0 { float distortion_strength; float abberation_strength; float abberation_weight; vec3 color1; vec3 color2; };
uniform sampler2D ov_BaseTexture;
uniform sampler2D tex_effect;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
// In the map's 8-bit values: its grey then gives no offset at all, however the driver turns texels
// into numbers.
const float kClearGrey = 127.0;
const float kReach = 0.1 / 255.0;
const float kMarkTolerance = 64.0 / 255.0;
void main() {
    vec3 map = floor(texture(tex_effect, vUv).rgb * 255.0 + 0.5);
    float marked = clamp(1.0 - abs(map.b - kClearGrey) * kMarkTolerance, 0.0, 1.0);
    vec2 offset = (map.rg - vec2(kClearGrey)) * distortion_strength * kReach * marked;
    vec2 split = offset * abberation_strength * abberation_weight;
    vec4 middle = texture(ov_BaseTexture, vUv + offset);
    float red = texture(ov_BaseTexture, vUv + offset + split).r;
    float blue = texture(ov_BaseTexture, vUv + offset - split).b;
    outColour = vec4(red, middle.g, blue, middle.a) * vColour;
}
