#pragma once

#include <SDL.h>
#include <imgui.h>

#include <cstdint>

// One dialog window: a top-level window of its own with a software renderer and its own Dear ImGui
// context, so that it never touches the game's GL context and may open from any event. Internal to
// the window layer.
namespace platform {

class DialogSurface {
public:
    DialogSurface() = default;
    ~DialogSurface();
    DialogSurface(const DialogSurface&) = delete;
    DialogSurface& operator=(const DialogSurface&) = delete;

    // Opens the window hidden; false when the system refuses.
    bool Create(const char* caption);
    // Sizes the window's client area and shows it with the focus.
    void Show(int32_t width, int32_t height);
    uint32_t WindowId() const { return windowId_; }

    // Pixels per dialog unit: a quarter of the font's average character width across, an eighth of
    // its height down.
    float UnitX() const;
    float UnitY() const;
    // The height of a text in the dialog's font, wrapped at the width when it is above 0; 0 when empty.
    float TextHeight(const char* text, float wrapWidth) const;

    // Passes an event of this window on to the controls.
    void Feed(const SDL_Event& event);
    // Starts a frame drawn into one window covering the client area; End shows it.
    void Begin();
    void End();

private:
    // Makes the surface's context current for a while and gives the one before back afterwards, so
    // that another user of the library (the debug overlay) finds its own context as it left it.
    class Using {
    public:
        explicit Using(const DialogSurface& surface) : outer_(ImGui::GetCurrentContext()) {
            ImGui::SetCurrentContext(surface.context_);
        }
        ~Using() { ImGui::SetCurrentContext(outer_); }
        Using(const Using&) = delete;
        Using& operator=(const Using&) = delete;

    private:
        ImGuiContext* outer_;
    };

    const ImFont* Font() const;

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* font_ = nullptr;
    ImGuiContext* context_ = nullptr;
    ImGuiContext* outer_ = nullptr;  // current before Begin, current again after End
    uint32_t windowId_ = 0;
};

// The window an event belongs to; 0 for events of no window.
uint32_t DialogSurface_EventWindow(const SDL_Event& event);

}  // namespace platform
