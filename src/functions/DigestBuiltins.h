#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <span>

// base64_encode, base64_decode and the MD5 and SHA-1 digests of texts and files, in their order of
// registration; the platform builtins register them.
extern const std::span<const BuiltinFunctionRecord> Digest_Builtins;
