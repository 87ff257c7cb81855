/*
 * Turns host text into an IPv4 address, trying the forms that need no lookup before it calls a
 * resolver.
 */
#include "network/sockets/SocketResolve.h"

#include "network/sockets/SocketErrors.h"
#include "platform/net/Socket.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<SocketResolver> s_resolver{nullptr};

}  // namespace

void Socket_SetResolver(SocketResolver resolver) { s_resolver = resolver; }

bool Socket_ResolveAddress(const char* text, uint32_t* ip) {
    if (!text) {
        Socket_SetLastError(kSocketLookupFailed);
        return false;
    }
    if (std::strcmp(text, "localhost") == 0) text = "127.0.0.1";
    if (platform::Net_ParseDotted(text, ip)) return true;
    // Loaded once, so a resolver removed by another thread between the test and the call cannot
    // leave a null pointer to call.
    const SocketResolver resolver = s_resolver.load();
    if ((resolver ? resolver : platform::Net_Resolve)(text, ip) != 0) {
        Socket_SetLastError(kSocketLookupFailed);
        return false;
    }
    return true;
}

std::string Socket_ResolveToText(const char* text) {
    uint32_t ip = 0;
    return Socket_ResolveAddress(text, &ip) ? platform::Net_AddressText(ip) : std::string();
}
