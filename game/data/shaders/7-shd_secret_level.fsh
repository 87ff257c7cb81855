#version 330 core
// Marks a secret level at a glance: the picture is graded toward violet in its shadows and teal in
// its lights, darkened toward the corners, crossed by faint bands of light drifting diagonally, and
// bent sideways by a texel where a slow wave peaks. The wave and the bands are laid out in room
// pixels (cam plus the texel's place in the picture) so they stay on the level as the camera moves.
// Time is in milliseconds, taken modulo a minute in which every motion turns a whole number of
// times, so that a long session keeps its precision.
#define ov_BaseTexture PSTexture0
layout(std140) uniform PSConstants0 { float Time; vec2 Texel; vec2 cam; };
uniform sampler2D ov_BaseTexture;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
const float kTurn = 6.2831853;
const float kMinute = 60000.0;
const vec3 kShadow = vec3(0.22, 0.06, 0.36);
const vec3 kLight = vec3(0.70, 1.00, 0.95);
const vec3 kBand = vec3(0.55, 0.35, 1.00);
void main() {
    float phase = mod(Time, kMinute) * (kTurn / kMinute);
    bool sized = Texel.x > 0.0 && Texel.y > 0.0;
    vec2 room = cam + (sized ? vUv / Texel : vec2(0.0));
    float wave = sin(room.y * 0.11 + phase * 12.0);
    vec2 uv = vUv + vec2(sized ? round(wave * 0.6) * Texel.x : 0.0, 0.0);
    vec4 base = texture(ov_BaseTexture, uv);

    float luma = dot(base.rgb, vec3(0.299, 0.587, 0.114));
    vec3 toned = mix(kShadow * base.a, kLight * base.a, luma) * (0.35 + luma);
    vec3 graded = mix(base.rgb, toned, 0.45);
    float band = max(sin((room.x + room.y * 0.6) * 0.021 - phase * 6.0), 0.0);
    band *= band;
    band *= band;
    band *= band;
    band *= band;
    graded += kBand * (0.16 * band * base.a);
    vec2 centred = vUv - 0.5;
    vec2 stretched = centred * vec2(1.0, 0.7);
    float corner = smoothstep(0.09, 0.5625, dot(stretched, stretched));
    graded *= 1.0 - 0.4 * corner;
    outColour = vec4(clamp(graded, 0.0, 1.0), base.a) * vColour;
}
