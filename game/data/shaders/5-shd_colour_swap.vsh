#version 330 core
// Passes sprites and trails through as the built-in shader does. Trails carry no colour, so
// none is read.
layout(std140) uniform VSConstants0 { mat4 ov_Matrices[5]; };
in vec3 POSITION0;
in vec2 TEXCOORD0;
out vec4 vColour;
out vec2 vUv;
void main() {
    gl_Position = ov_Matrices[4] * vec4(POSITION0, 1.0);
    vColour = vec4(1.0);
    vUv = TEXCOORD0;
}
