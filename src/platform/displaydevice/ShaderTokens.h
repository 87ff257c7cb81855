#pragma once

#include <map>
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

// The source's tokens, comments left out, with each `#define NAME VALUE` of one token put in
// place (the defines go to `defines` when given); false when the source has another directive than
// those and `#version`, pasted names, or a loop of defines.
bool ShaderTokens_Expanded(const std::string& text, std::vector<std::string>* tokens,
                           std::map<std::string, std::string>* defines = nullptr);
}  // namespace platform
