#pragma once

// The game's trace lines (show_debug_message) and the copy of them, and of every debug_event
// command, that the remote debugger takes.

// Queues a text for the remote debugger. Null while no debugger link takes them; the link sets it
// only when the game was built for debugging with it.
using DebugEchoHook = void (*)(const char* text);
extern DebugEchoHook Debug_DebuggerEcho;

// Writes the text to the release console as one line. The console formats at most a few kilobytes
// at a time, so a text above 1024 bytes goes in pieces of 1023 bytes, the last (1 to 1023 bytes)
// ending the line. The whole text is then echoed to the debugger.
void Debug_WriteMessage(const char* text);

// Registers show_debug_message and show_debug_message_ext.
void Function_DebugOutput_Init();
