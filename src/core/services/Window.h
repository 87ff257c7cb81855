#pragma once

// The least of the game window and its dialogs that start-up calls, until the window layer is
// built. There is no window yet, so every message goes to the console.

// The top-most message box; its text goes to the release console.
void Window_MessageBoxTopmost(const char* text);

// The open-file dialog for the game file; null when cancelled. Without a window nobody can be
// asked, so always null.
const char* Dialog_OpenGameFile();

// Creates the game window of that client size; true when it exists.
bool Window_Create(int width, int height);

// Drains the window's message queue.
void Run_PumpMessages();
