#version 330 core
#define ov_BaseTexture PSTexture0
layout(std140) uniform PSConstants0 { vec4 u_flash_colour; float u_flash_amount; };
uniform sampler2D ov_BaseTexture;
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
void main() {
    vec4 c = texture(ov_BaseTexture, vUv) * vColour;
    outColour = vec4(mix(c.rgb, u_flash_colour.rgb, u_flash_amount), c.a);
}
