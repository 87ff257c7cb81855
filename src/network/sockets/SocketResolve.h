#pragma once

#include <cstdint>
#include <string>

// Name resolution for sockets, over one replaceable resolver so that tests never ask a name server.
// A resolver answers 0 with the IPv4 address (network byte order) or a non-zero failure code.
using SocketResolver = int (*)(const char* name, uint32_t* ip);
// Installs the resolver; null restores the system's.
void Socket_SetResolver(SocketResolver resolver);

// "localhost" is 127.0.0.1 without asking; dotted text is used as it is; any other name goes to
// the resolver. False when it fails (the failure becomes the last socket error).
bool Socket_ResolveAddress(const char* text, uint32_t* ip);
// The resolved address as "%d.%d.%d.%d"; empty when resolving fails.
std::string Socket_ResolveToText(const char* text);
