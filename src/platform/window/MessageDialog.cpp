/*
 * Shows modal message boxes and passes text to and from the clipboard, both through SDL. Each
 * clipboard call goes through ClipboardReady first, which starts the video subsystem on demand,
 * while the dialog gives up at once when Display_IsInteractive says no.
 */
#include "platform/window/MessageDialog.h"

#include "platform/window/Display.h"

#include <SDL.h>

#include <string>
#include <vector>

namespace platform {

int MessageDialog_Show(const char* caption, const char* text, const DialogButton* buttons, int count) {
    if (!Display_IsInteractive()) return -1;
    std::string shown;
    for (const char* c = text; *c; ++c) {
        if (*c != '\r') shown += *c;
    }
    std::vector<SDL_MessageBoxButtonData> data(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        data[size_t(i)] = {buttons[i].isDefault ? Uint32(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) : 0u, buttons[i].id,
                           buttons[i].text};
    }
    // The box only borrows shown and data, so both must live until SDL_ShowMessageBox returns.
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                    nullptr,
                                    caption,
                                    shown.c_str(),
                                    count,
                                    data.data(),
                                    nullptr};
    // SDL writes the id of the chosen button here, not its index in the list.
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
    return pressed;
}

namespace {

// The clipboard lives with the video layer, which stays up once started.
bool ClipboardReady() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return Display_IsAvailable() && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

}  // namespace

bool Clipboard_SetText(const char* text) { return ClipboardReady() && SDL_SetClipboardText(text) == 0; }

std::string Clipboard_GetText() {
    if (!ClipboardReady()) return "";
    // SDL hands over a buffer that must go back through SDL_free, so the text is copied before the
    // release.
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    SDL_free(text);
    return copy;
}

bool Clipboard_HasText() { return ClipboardReady() && SDL_HasClipboardText() == SDL_TRUE; }

}  // namespace platform
