#pragma once

#include "platform/window/DialogSurface.h"

#include <SDL.h>

#include <memory>

// What every dialog window shares: its surface, the routing of events by window id, and the
// modal loop. Internal to the window layer.
namespace platform {

class DialogWindowBase {
public:
    virtual ~DialogWindowBase() = default;
    // Handles one event of this window and redraws.
    virtual void Handle(const SDL_Event& event) = 0;
    bool Closed() const { return closed_; }

    DialogSurface surface;

protected:
    bool closed_ = false;
};

// Starts the video layer when nothing has yet; false when it cannot start.
bool DialogWindow_StartVideo();
// Runs the dialog until it closes. Events of other dialogs are handled meanwhile; every other event
// waits and is queued again, in its order, once the dialog has closed.
void DialogWindow_RunLoop(DialogWindowBase& dialog, const char* caption);
// Keeps an open modeless dialog until it closes; it is handled whenever events are routed.
void DialogWindow_Keep(std::unique_ptr<DialogWindowBase> dialog, const char* caption);
// Closes the modeless dialogs still open, unanswered: the video layer is about to stop.
void DialogWindow_CloseAll();
// Gives an event of a dialog window to that dialog, and swallows the game window's loss and regain
// of the focus to a dialog. False: the event is the game window's.
bool DialogWindow_Route(const SDL_Event& event);

}  // namespace platform
