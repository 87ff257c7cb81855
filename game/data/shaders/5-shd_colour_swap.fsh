#version 330 core
// Recolours a strip by its texture coordinates: the inner colour inside the rectangle of
// inner_uvs (u0, v0, u1, v1), the outer colour along the strip's border outside it.
layout(std140) uniform PSConstants0 { vec3 color_in; vec3 color_out; vec4 inner_uvs; };
in vec4 vColour;
in vec2 vUv;
out vec4 outColour;
void main() {
    bool inside = vUv.x >= inner_uvs.x && vUv.y >= inner_uvs.y && vUv.x <= inner_uvs.z && vUv.y <= inner_uvs.w;
    outColour = vec4(inside ? color_in : color_out, 1.0) * vColour;
}
