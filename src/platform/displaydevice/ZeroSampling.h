#pragma once

#include "platform/displaydevice/DisplayDevice.h"

#include <string>
#include <utility>
#include <vector>

// What the layer reads from shader sources to run a pixel shader whose textures all hold
// transparent black without sampling them (see ZeroSampling.cpp).
namespace platform {

// The outputs of a vertex shader that are one of its `inputs` unchanged: declared, assigned that
// input once and named nowhere else. (output, input) pairs.
std::vector<std::pair<std::string, std::string>> ZeroSampling_PassedInputs(const std::string& text,
                                                                          const std::vector<ShaderInput>& inputs);

}  // namespace platform
