#pragma once

// Gives the runtime's error reporter what it reads from the runner: whether the error dialog may
// open (not under -headless or -noerrors), whether the game makes every error abort, and the
// message pump that runs while the dialog opens.
void Runner_InstallErrorServices();
