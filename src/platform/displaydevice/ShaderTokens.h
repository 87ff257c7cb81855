#pragma once

#include <string>
#include <vector>

// The words and marks of shader source, for the layer's small readings of what a shader does.
namespace platform {

bool ShaderTokens_IdentifierChar(char c);
// The source without its comments, each replaced by a space (line breaks kept).
std::string ShaderTokens_WithoutComments(const std::string& text);
// The source's words and marks, comments left out: names and numbers whole (a dot stays inside
// one: `a.x`, `1.0`), any other mark alone.
std::vector<std::string> ShaderTokens_Of(const std::string& text);
bool ShaderTokens_IsName(const std::string& token);

}  // namespace platform
