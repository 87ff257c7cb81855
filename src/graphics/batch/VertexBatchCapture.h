#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

struct DeviceTexture;

// What the vertex batch was asked to draw, for tests: each run of vertices as it was written when
// the batch hands it on (fans before their conversion to lists), with or without a device.
struct CapturedBatch {
    int32_t kind;
    DeviceTexture* texture;
    int32_t format;
    int32_t count;
    std::vector<uint8_t> bytes;

    // Vertex i in the layout the test expects (VertexColour or VertexTextured).
    template <class Vertex>
    Vertex At(int32_t i) const {
        Vertex vertex;
        std::memcpy(&vertex, bytes.data() + size_t(i) * sizeof(Vertex), sizeof(Vertex));
        return vertex;
    }
};

// Draws what is pending, then records every later run into `into` until called with null.
void GR_VertexBuilder_Capture(std::vector<CapturedBatch>* into);
