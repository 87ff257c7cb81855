#pragma once

// The least of the file dialogs that start-up calls, until they are built.

// The open-file dialog for the game file; null when cancelled. No dialog can be shown yet, so
// always null.
const char* Dialog_OpenGameFile();
