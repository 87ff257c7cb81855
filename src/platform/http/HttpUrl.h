#pragma once

#include <cstdint>
#include <string>

// The parts of a URL that a request connects with.
struct HTTP_UrlParts {
    enum Scheme : int32_t { SCHEME_OTHER = 0, SCHEME_HTTP = 3, SCHEME_HTTPS = 4 };

    std::string host;
    std::string path;  // the path followed by the query and fragment
    std::string userName;
    std::string password;
    uint16_t port = 0;
    int32_t scheme = SCHEME_HTTP;
};

// Splits the URL; false, with the parser's reason and the parts left empty, when it is not one.
bool HTTP_CrackUrl(const char* url, HTTP_UrlParts* parts, std::string* error);
