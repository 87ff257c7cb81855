/*
 * Gives a dialog its window, a software renderer and an ImGui context, and turns SDL events into
 * pixels through them. Create must succeed before the surface is measured with, shown, fed or
 * drawn, since those steps use what it makes without checking. Feed only stores input in the
 * context's IO; the controls see it in the next frame, which Begin opens and End renders and
 * presents. The context that was current before is put back after such work.
 */
#include "platform/window/DialogSurface.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace platform {

namespace {

// Every frame counts as a sixtieth of a second: the dialogs animate nothing.
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr const char kAverageSample[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct KeyLink {
    ImGuiKey_ key;
    SDL_Scancode scancode;
};
// Feed marks keys by scancode, and Create enters these pairs in ImGui's KeyMap so that the library
// finds its own keys there. The letters serve its text field shortcuts, such as copy and paste.
constexpr KeyLink kKeys[] = {
    {ImGuiKey_Tab, SDL_SCANCODE_TAB},          {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
    {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
    {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},   {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
    {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
    {ImGuiKey_End, SDL_SCANCODE_END},          {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
    {ImGuiKey_Delete, SDL_SCANCODE_DELETE},    {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
    {ImGuiKey_Space, SDL_SCANCODE_SPACE},      {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
    {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},    {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
    {ImGuiKey_A, SDL_SCANCODE_A},              {ImGuiKey_C, SDL_SCANCODE_C},
    {ImGuiKey_V, SDL_SCANCODE_V},              {ImGuiKey_X, SDL_SCANCODE_X},
    {ImGuiKey_Y, SDL_SCANCODE_Y},              {ImGuiKey_Z, SDL_SCANCODE_Z},
};

// Draws the frame's lists with the renderer: triangles through SDL_RenderGeometryRaw, each command
// clipped to its rectangle.
void RenderDrawData(SDL_Renderer* renderer, const ImDrawData* data) {
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) continue;
            const ImVec4 clip = cmd.ClipRect;
            if (clip.z <= clip.x || clip.w <= clip.y) continue;
            const SDL_Rect rect = {int(clip.x), int(clip.y), int(clip.z - clip.x), int(clip.w - clip.y)};
            SDL_RenderSetClipRect(renderer, &rect);
            // Indices count from the command's own VtxOffset, not from the start of the list,
            // because Create announces RendererHasVtxOffset. The vertex pointer and the vertex
            // count both have to move by it.
            const ImDrawVert* first = vertices + cmd.VtxOffset;
            constexpr int stride = int(sizeof(ImDrawVert));
            SDL_RenderGeometryRaw(renderer, static_cast<SDL_Texture*>(cmd.GetTexID()),
                                  reinterpret_cast<const float*>(&first->pos), stride,
                                  reinterpret_cast<const SDL_Color*>(&first->col), stride,
                                  reinterpret_cast<const float*>(&first->uv), stride,
                                  list->VtxBuffer.Size - int(cmd.VtxOffset), indices + cmd.IdxOffset,
                                  int(cmd.ElemCount), int(sizeof(ImDrawIdx)));
        }
    }
    SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace

// Texture before renderer before window, since each depends on the next. The null checks let a
// surface be destroyed after Create stopped halfway.
DialogSurface::~DialogSurface() {
    if (context_) ImGui::DestroyContext(context_);
    if (font_) SDL_DestroyTexture(font_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
}

bool DialogSurface::Create(const char* caption) {
    // The size is provisional: the real one is worked out from the font's units, which need the
    // context built below, and Show applies it.
    window_ = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 64, 64, SDL_WINDOW_HIDDEN);
    if (!window_) return false;
    windowId_ = SDL_GetWindowID(window_);
    // The window's pixels go to the display directly: an accelerated stand-in for them would make
    // a GL context of its own current, in place of the game's.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    context_ = ImGui::CreateContext();
    Using use(*this);
    ImGui::StyleColorsLight();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendRendererName = "dialog_sdl_renderer";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    for (const KeyLink& link : kKeys) io.KeyMap[link.key] = link.scancode;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // This call also builds the atlas, with ImGui's default font as none was added, so Fonts[0]
    // exists from here on. The pixels belong to the atlas and are only copied into the texture.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    font_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (font_) {
        SDL_UpdateTexture(font_, nullptr, pixels, width * 4);
        SDL_SetTextureBlendMode(font_, SDL_BLENDMODE_BLEND);
    }
    io.Fonts->SetTexID(font_);
    return font_ != nullptr;
}

void DialogSurface::Show(int32_t width, int32_t height) {
    SDL_SetWindowSize(window_, std::max(width, 1), std::max(height, 1));
    // Centring comes after the resize because it depends on the new size.
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
}

// The font measures outside a frame as well: the atlas was built when the surface was made.
const ImFont* DialogSurface::Font() const {
    // The guard ends with this method, yet the pointer stays good: the font belongs to the
    // context's atlas, which lives as long as the surface.
    Using use(*this);
    return ImGui::GetIO().Fonts->Fonts[0];
}

// Averages over the 52 sample letters: if they measure 364 pixels together, a character is 7 wide
// and a unit 1.75.
float DialogSurface::UnitX() const {
    const ImFont* font = Font();
    const float width = font->CalcTextSizeA(font->FontSize, FLT_MAX, 0.0f, kAverageSample).x;
    return width / float(std::strlen(kAverageSample)) / 4.0f;
}

float DialogSurface::UnitY() const { return Font()->FontSize / 8.0f; }

float DialogSurface::TextHeight(const char* text, float wrapWidth) const {
    // ImGui gives even an empty text the height of one line, so that case is answered here. The
    // text must not be null.
    if (!*text) return 0;
    const ImFont* font = Font();
    return font->CalcTextSizeA(font->FontSize, FLT_MAX, wrapWidth > 0 ? wrapWidth : 0.0f, text).y;
}

void DialogSurface::Feed(const SDL_Event& event) {
    Using use(*this);
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_MOUSEMOTION:
        io.MousePos = ImVec2(float(event.motion.x), float(event.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The click brings its own position, so it hits the right control even when no motion
        // event came before it.
        io.MousePos = ImVec2(float(event.button.x), float(event.button.y));
        if (event.button.button >= 1 && event.button.button <= 3) {
            io.MouseDown[event.button.button - 1] = event.type == SDL_MOUSEBUTTONDOWN;
        }
        break;
    case SDL_MOUSEWHEEL:
        io.MouseWheel += float(event.wheel.y);
        break;
    case SDL_TEXTINPUT:
        io.AddInputCharactersUTF8(event.text.text);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Scancode scancode = event.key.keysym.scancode;
        // The unsigned cast turns a negative scancode into a huge one, so a single comparison
        // guards both ends of the array.
        if (unsigned(scancode) < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[scancode] = event.type == SDL_KEYDOWN;
        const SDL_Keymod mods = SDL_GetModState();
        io.KeyShift = mods & KMOD_SHIFT;
        io.KeyCtrl = mods & KMOD_CTRL;
        io.KeyAlt = mods & KMOD_ALT;
        break;
    }
    default:
        break;
    }
}

// The context is switched by hand because the frame spans two calls, where a Using guard would end
// with the first. Each Begin needs its End before another Begin, or outer_ would be overwritten
// with the surface's own context.
void DialogSurface::Begin() {
    outer_ = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    int width = 0, height = 0;
    SDL_GetWindowSize(window_, &width, &height);
    io.DisplaySize = ImVec2(float(width), float(height));
    io.DeltaTime = kFrameSeconds;
    ImGui::NewFrame();
    // These two apply to the next window begun, so they must stand between NewFrame and
    // ImGui::Begin.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::Begin("##dialog", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
}

void DialogSurface::End() {
    ImGui::End();
    ImGui::Render();
    SDL_SetRenderDrawColor(renderer_, 240, 240, 240, 255);
    SDL_RenderClear(renderer_);
    RenderDrawData(renderer_, ImGui::GetDrawData());
    SDL_RenderPresent(renderer_);
    // Last, because the draw data above is fetched from the current context.
    ImGui::SetCurrentContext(outer_);
}

// Each event type keeps its window id in its own union member, so only the one matching the type
// may be read. 0 is free to mean no window because SDL numbers its windows from 1.
uint32_t DialogSurface_EventWindow(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_TEXTEDITING:
        return event.edit.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    default:
        return 0;
    }
}

}  // namespace platform
