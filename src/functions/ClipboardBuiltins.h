#pragma once

// Registers the clipboard builtins: text to and from the system clipboard.
void Function_Clipboard_Init();
