#version 330 core
// Fades the cover tiles inside the revealed area (room pixels; right and bottom exclusive) to u_alpha.
#define ov_BaseTexture PSTexture0
layout(std140) uniform PSConstants0 { vec4 u_area; float u_alpha; };
uniform sampler2D ov_BaseTexture;
in vec4 vColour;
in vec2 vUv;
in vec2 vRoom;
out vec4 outColour;
void main() {
    outColour = texture(ov_BaseTexture, vUv) * vColour;
    bool inside = vRoom.x >= u_area.x && vRoom.y >= u_area.y && vRoom.x < u_area.z && vRoom.y < u_area.w;
    if (inside) outColour.a *= u_alpha;
}
