#version 330 core
// One direction of a Gaussian blur: taps one step apart along blur_vector, weighted by a bell whose
// standard deviation is sigma times the step count (the pause's 0.2 over 10 steps: two taps).
// A step is texel_size, the window's texel, but never less than a texel of the picture: a closer
// tap only reads the texel its neighbour read. Taps past three deviations weigh under one percent
// and are left out, and the count is bounded whatever the game asks for.
#define ov_BaseTexture PSTexture0
layout(std140) uniform PSConstants0 { float blur_steps; float sigma; vec2 texel_size; vec2 blur_vector; };
uniform sampler2D ov_BaseTexture;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
const float kMostTaps = 24.0;
void main() {
    float deviation = sigma * blur_steps;
    float reach = min(min(ceil(3.0 * deviation), floor(blur_steps)), kMostTaps);
    if (!(deviation > 0.0) || !(reach >= 1.0)) {
        outColour = texture(ov_BaseTexture, vUv) * vColour;
        return;
    }
    vec2 step = max(abs(texel_size), 1.0 / vec2(textureSize(ov_BaseTexture, 0))) * blur_vector;
    float spread = -0.5 / (deviation * deviation);
    int taps = int(reach);
    vec4 sum = texture(ov_BaseTexture, vUv);
    float total = 1.0;
    for (int i = 1; i <= taps; ++i) {
        float weight = exp(spread * float(i * i));
        sum += (texture(ov_BaseTexture, vUv + step * float(i)) + texture(ov_BaseTexture, vUv - step * float(i))) * weight;
        total += 2.0 * weight;
    }
    outColour = sum / total * vColour;
}
