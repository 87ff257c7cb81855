#pragma once

#include "runtime/objects/ObjectBase.h"

#include <cstdint>
#include <vector>

struct EffectInfo;
struct Shader;

// The host struct of a filter (object kind 21): the filter's shader, the handles of the uniforms it
// sends when its layer has been drawn, and its timing. Scripts see the filter's parameters as the
// host's members; the methods the layer and the frame call ("step", "layer_begin", ...) are members
// of the shared prototype.
class FilterHost final : public TVObjectBase {
public:
    FilterHost(Shader* shader, EffectInfo* info);

    void Free(bool keepSmallMap) override;
    // Frees only the host's own arrays: no surface, no device call.
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;

    // The effect uniforms, looked up once; -1 when the shader lacks one.
    enum Uniform : int32_t { VTIME, PTIME, SURFACE_DIMENSIONS, SURFACE_TEXEL_SIZE, CAM_OFFSET, PREMULTIPLY_ALPHA, kUniforms };

    // Around the drawing of the host's layer, in the main draw pass only. Single-layer mode sends
    // the layer into a temporary surface that the end composites back through the shader with
    // premultiplied alpha; multi-layer mode replaces the current target by its filtered copy.
    void LayerBegin();
    void LayerEnd();

    Shader* filterShader;
    EffectInfo* effectInfo;
    int32_t passSurface = -1;  // the temporary surface of a single-layer pass
    int64_t startTime = -1;    // microseconds at the first step
    int64_t elapsed = 0;       // microseconds from the first step to the latest
    int32_t uniforms[kUniforms];
    // One per parameter: a sampler's stage, else the uniform handle.
    std::vector<int32_t> parameterHandles;
    // One per parameter: a sampler's "<name>Dimensions" and "<name>TexelSize" uniforms, else -1.
    std::vector<int32_t> dimensionHandles;
    std::vector<int32_t> texelSizeHandles;
    float savedWorld[16];
    float savedView[16];
    float savedProjection[16];
};
