#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <cstdint>
#include <span>
#include <string>

// http_get, http_get_file, http_post_string, http_request and the cross-origin pair: requests
// that deliver their answer in the HTTP event (Other 62).
extern const std::span<const BuiltinFunctionRecord> HTTP_Builtins;

// The header lines of a script's header map, "key: value\r\n" each; "" for no map. The smallest
// "Content-Length" value lowers contentLength (a negative one is replaced), a "Cookie" key sets
// hasCookie. An entry whose key is no header name or whose text holds a line break is left out
// with a console line, so that no script text can add headers of its own.
std::string HTTP_HeadersText(int32_t map, int32_t* contentLength, bool* hasCookie);
