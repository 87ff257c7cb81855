#pragma once

#include <span>
#include <string>

namespace platform {

// Logical processors available to the process; at least 1.
int SystemInfo_ProcessorCount();

// The user's language and region as the locale environment names them: the first non-empty of
// LC_ALL, LC_MESSAGES and LANG, split as language[_REGION][.charset][@modifier]. "de_AT.UTF-8"
// gives "de" and "AT"; a part the name lacks is empty.
struct LocaleCodes {
    std::string language, region;
};
LocaleCodes SystemInfo_LocaleCodes();

// A release text such as the kernel's "6.1.0-18-amd64" as major x 65536 + minor; -1 when it does
// not start with two numbers joined by a dot.
double SystemInfo_VersionNumber(const char* release);
// The running kernel's release through SystemInfo_VersionNumber; -1 when it cannot be read.
double SystemInfo_Version();

// Whether an interface other than loopback is up and running.
bool SystemInfo_HasNetworkConnection();

// The files that may hold the machine's identifier, in the order they are tried: the system's own,
// then the message bus's.
inline constexpr const char* kMachineIdFiles[] = {"/etc/machine-id", "/var/lib/dbus/machine-id"};
inline constexpr const char kMachineIdUnknown[] = "NOT SUPPORTED";
// The first line of the first of the files that holds a non-empty one, else kMachineIdUnknown.
std::string SystemInfo_MachineId(std::span<const char* const> files = kMachineIdFiles);

}  // namespace platform
