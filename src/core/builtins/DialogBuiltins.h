#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// The interaction module's dialog families, in registration order: messages, questions, errors
// and the info calls; then the input prompts, the login and the file pickers.
extern const std::span<const BuiltinFunctionRecord> Interaction_MessageBuiltins;
extern const std::span<const BuiltinFunctionRecord> Interaction_PromptBuiltins;
