/*
 * Tracks the open dialog windows and decides for each SDL event whether a dialog or the game
 * window gets it. Modal and modeless dialogs are both entered in s_dialogs.open, which routing
 * searches; modeless ones are also owned by s_dialogs.kept. DialogWindow_Route passes the event
 * on, then destroys modeless dialogs that have closed. The modal loop routes the same way and puts
 * aside what no dialog took.
 */
#include "platform/window/DialogWindowLoop.h"

#include "platform/window/DialogWindow.h"
#include "platform/window/GameWindow.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct OpenDialog {
    // Not owned: a modal dialog belongs to the caller of DialogWindow_RunLoop, a modeless one to
    // kept. The entry must go before the dialog does.
    DialogWindowBase* dialog;
    DialogWindowInfo info;
};

// How many closed dialog windows are remembered, so that their late events reach nobody.
constexpr size_t kClosedRemembered = 16;

struct DialogRegistry {
    std::vector<OpenDialog> open;  // modal ones included
    std::vector<std::unique_ptr<DialogWindowBase>> kept;  // the modeless ones
    std::vector<uint32_t> closed;
    bool focusLent = false;  // the game window lost the focus to a dialog
    std::mutex listLock;  // over open's infos, which other threads may list
};
DialogRegistry s_dialogs;

DialogWindowBase* Find(uint32_t windowId) {
    for (const OpenDialog& entry : s_dialogs.open) {
        if (entry.info.windowId == windowId) return entry.dialog;
    }
    return nullptr;
}

void Register(DialogWindowBase* dialog, const char* caption) {
    std::lock_guard lock(s_dialogs.listLock);
    s_dialogs.open.push_back({dialog, {dialog->surface.WindowId(), caption ? caption : ""}});
}

void Unregister(DialogWindowBase* dialog) {
    std::lock_guard lock(s_dialogs.listLock);
    const uint32_t id = dialog->surface.WindowId();
    std::erase_if(s_dialogs.open, [dialog](const OpenDialog& entry) { return entry.dialog == dialog; });
    if (s_dialogs.closed.size() == kClosedRemembered) s_dialogs.closed.erase(s_dialogs.closed.begin());
    s_dialogs.closed.push_back(id);
}

// Modeless dialogs that have closed go.
void Reap() {
    for (auto it = s_dialogs.kept.begin(); it != s_dialogs.kept.end();) {
        if ((*it)->Closed()) {
            // First, since it still needs the dialog's window id and erase destroys the dialog.
            Unregister(it->get());
            it = s_dialogs.kept.erase(it);
        } else {
            ++it;
        }
    }
}

bool IsDialogWindow(SDL_Window* window) { return window && Find(SDL_GetWindowID(window)); }

}  // namespace

bool DialogWindow_StartVideo() { return SDL_WasInit(SDL_INIT_VIDEO) || Video_Start(false); }

void DialogWindow_RunLoop(DialogWindowBase& dialog, const char* caption) {
    Register(&dialog, caption);
    std::vector<SDL_Event> held;
    SDL_Event event;
    while (!dialog.Closed() && SDL_WaitEvent(&event)) {
        // Put aside rather than pushed back at once, or the loop would fetch the same event again
        // and again.
        if (!DialogWindow_Route(event)) held.push_back(event);
    }
    // Empties the queue before the held events return, so that later ones line up behind them
    // instead of in front.
    while (SDL_PollEvent(&event)) {
        if (!DialogWindow_Route(event)) held.push_back(event);
    }
    Unregister(&dialog);
    for (SDL_Event& waiting : held) SDL_PushEvent(&waiting);
}

void DialogWindow_Keep(std::unique_ptr<DialogWindowBase> dialog, const char* caption) {
    Register(dialog.get(), caption);
    s_dialogs.kept.push_back(std::move(dialog));
}

void DialogWindow_CloseAll() {
    for (const auto& dialog : s_dialogs.kept) Unregister(dialog.get());
    s_dialogs.kept.clear();
}

bool DialogWindow_Route(const SDL_Event& event) {
    const uint32_t windowId = DialogSurface_EventWindow(event);
    if (windowId == 0) return false;
    if (DialogWindowBase* dialog = Find(windowId)) {
        dialog->Handle(event);
        // Only after Handle has returned, as this may destroy the dialog; the pointer must not be
        // used afterwards.
        Reap();
        return true;
    }
    if (std::find(s_dialogs.closed.begin(), s_dialogs.closed.end(), windowId) != s_dialogs.closed.end()) return true;
    if (event.type != SDL_WINDOWEVENT) return false;
    // A loss to a dialog is swallowed and remembered, and the next gain is swallowed to match.
    // When another program takes the focus, no dialog holds it, so the loss goes through to the
    // game window.
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && IsDialogWindow(SDL_GetKeyboardFocus())) {
        s_dialogs.focusLent = true;
        return true;
    }
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && s_dialogs.focusLent) {
        s_dialogs.focusLent = false;
        return true;
    }
    return false;
}

std::vector<DialogWindowInfo> DialogWindow_List() {
    std::lock_guard lock(s_dialogs.listLock);
    std::vector<DialogWindowInfo> list;
    // The infos are copied, so the list stays usable after the lock is released.
    for (const OpenDialog& entry : s_dialogs.open) list.push_back(entry.info);
    return list;
}

}  // namespace platform
