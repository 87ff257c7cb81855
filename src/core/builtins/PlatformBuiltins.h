#pragma once

// The platform builtins: the application surface and the GUI size, virtual keys, device and window
// state, system information, URLs, the cloud and analytics calls that no service answers here,
// the release mode and input recording, with the builtins of other modules that this registrar
// registers (digests, device mouse checks, the CPU details query).

// Registers them all, once, in the start-up registration pass.
void Platform_RegisterFunctions();
// The six read-only platform variables: os_type, os_device, os_version, os_browser, browser_width
// and browser_height, registered right after the global list.
void Platform_RegisterVariables();
