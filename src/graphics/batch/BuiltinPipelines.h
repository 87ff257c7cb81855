#pragma once

#include "platform/displaydevice/DisplayDevice.h"

// The built-in shader pairs and the input layouts of the three built-in vertex formats.
struct BuiltinPipeline {
    platform::ID3D11VertexShader* vertex;
    platform::ID3D11PixelShader* pixel;
    platform::ID3D11InputLayout* layout;  // null: no layout for the format
};

// The pipeline that draws a format, by the lighting state for 3D formats; custom formats get the
// pair their elements call for, with a layout made for them. The untextured pair with the 3D
// layout for formats no pair fits.
BuiltinPipeline BuiltinPipelines_ForFormat(int32_t format);
void BuiltinPipelines_Release();
