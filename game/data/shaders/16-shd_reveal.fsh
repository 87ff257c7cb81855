#version 330 core
// Clears its layer within the inner radius of u_radii around u_position (room pixels), fading back
// in by the outer radius, so that the player sees through it.
#define ov_BaseTexture PSTexture0
layout(std140) uniform PSConstants0 { vec2 u_position; vec2 u_radii; };
uniform sampler2D ov_BaseTexture;
in vec4 vColour;
in vec2 vUv;
in vec2 vRoom;
out vec4 outColour;
void main() {
    outColour = texture(ov_BaseTexture, vUv) * vColour;
    float d = distance(vRoom, u_position);
    float shown = u_radii.y > u_radii.x ? smoothstep(u_radii.x, u_radii.y, d) : step(u_radii.y, d);
    outColour.a *= shown;
}
