#version 330 core
// Passes sprites through as the built-in shader does, and hands on each vertex's room position.
layout(std140) uniform VSConstants0 { mat4 ov_Matrices[5]; };
in vec3 POSITION0;
in vec4 COLOR0;
in vec2 TEXCOORD0;
out vec4 vColour;
out vec2 vUv;
out vec2 vRoom;
void main() {
    gl_Position = ov_Matrices[4] * vec4(POSITION0, 1.0);
    vColour = COLOR0;
    vUv = TEXCOORD0;
    vRoom = POSITION0.xy;
}
