/*
 * Puts Dear ImGui windows over the running game. Init creates the ImGui context and the console
 * hook, and both stay in s_overlay until Shutdown. In between, each BeginFrame copies display,
 * clock, mouse and key state into ImGui and opens a frame, unless one is still open. EndFrame
 * loads window visibility from the overlay flags word, draws the menu bar and visible windows,
 * turns ImGui's lists into batched triangles, and writes the visibility back. With the flags word
 * at 0 nothing is rendered, so the open frame is carried over and BeginFrame leaves it alone.
 */
#include "debug/overlay/DebugOverlay.h"

#include "audio/builtins/SoundBuiltins.h"
#include "core/datafile/GameData.h"
#include "core/frame/FrameLoop.h"
#include "core/startup/RunnerSettings.h"
#include "debug/overlay/OverlayKeys.h"
#include "debug/overlay/OverlayWindows.h"
#include "debug/profiling/DebugTiming.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/Display.h"
#include "graphics/drawing/DebugDraw.h"
#include "graphics/textures/TextureGroups.h"
#include "input/InputState.h"
#include "runtime/diagnostics/Console.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The version of Dear ImGui the overlay is written against.
constexpr const char* kImGuiVersion = "1.86";
// The runner's own version, shown in the menu bar.
constexpr int kRunnerVersion[4] = {1, 0, 0, 0};

// The key codes of the modifier keys, left and right.
constexpr int32_t kLeftShift = 160, kRightShift = 161, kLeftCtrl = 162, kRightCtrl = 163, kLeftAlt = 164, kRightAlt = 165;
constexpr int32_t kLeftSuper = 91, kRightSuper = 92;

// The keys Dear ImGui 1.86 names, and ours they are.
struct NamedKey {
    ImGuiKey imgui;
    OverlayKey key;
};
// Init walks this table to fill io.KeyMap, which holds a virtual-key code for each ImGui key. Tab,
// for example, resolves to code 9, and ImGui then reads KeysDown[9], the entry FeedInput sets.
constexpr NamedKey kNamedKeys[] = {
    {ImGuiKey_Tab, OverlayKey::Tab},           {ImGuiKey_LeftArrow, OverlayKey::LeftArrow},
    {ImGuiKey_RightArrow, OverlayKey::RightArrow}, {ImGuiKey_UpArrow, OverlayKey::UpArrow},
    {ImGuiKey_DownArrow, OverlayKey::DownArrow}, {ImGuiKey_PageUp, OverlayKey::PageUp},
    {ImGuiKey_PageDown, OverlayKey::PageDown}, {ImGuiKey_Home, OverlayKey::Home},
    {ImGuiKey_End, OverlayKey::End},           {ImGuiKey_Insert, OverlayKey::Insert},
    {ImGuiKey_Delete, OverlayKey::Delete},     {ImGuiKey_Backspace, OverlayKey::Backspace},
    {ImGuiKey_Space, OverlayKey::Space},       {ImGuiKey_Enter, OverlayKey::Enter},
    {ImGuiKey_Escape, OverlayKey::Escape},     {ImGuiKey_A, OverlayKey::A},
    {ImGuiKey_C, OverlayKey::C},               {ImGuiKey_V, OverlayKey::V},
    {ImGuiKey_X, OverlayKey::X},               {ImGuiKey_Y, OverlayKey::Y},
    {ImGuiKey_Z, OverlayKey::Z},
};

struct OverlayState {
    // Stays false when the ImGui version is refused: the state then exists without a context, so
    // callers test both.
    bool initialised = false;
    ImGuiContext* context = nullptr;  // made current before every use: others may exist
    int32_t openFrames = 0;  // ImGui frames begun and not rendered
    // Made by the first BeginFrame that opens a frame, and deleted in Shutdown.
    DeviceTexture* fontTexture = nullptr;
    OVFPSWindow fps;
    OVLogWindow log;
    OVAudioWindow audio;
    // Points into this same object, so the state must not be copied or moved. The order is that of
    // the menu and of drawing.
    OVDebugWindowBase* windows[3] = {&fps, &log, &audio};
};

std::unique_ptr<OverlayState> s_overlay;

bool Held(int32_t code) { return IO_KeyDown(code) != 0; }

// Must run before NewFrame, which works out clicks, key repeats and movement from these fields.
void FeedInput(ImGuiIO& io) {
    io.DisplaySize = ImVec2(float(std::max(GR_Window_Get_Width(), 0)), float(std::max(GR_Window_Get_Height(), 0)));
    // A frame within the clock's resolution still moves ImGui's clock on.
    io.DeltaTime = std::max(float(double(Run_FrameClock.deltaTime) / 1000000.0), 1e-6f);
    io.MousePos = ImVec2(float(IO_State.mouse.device0X), float(IO_State.mouse.device0Y));
    for (int32_t button = 0; button < 3; ++button) {
        // ImGui's left, right, middle: the runner's buttons 1, 2, 3.
        io.MouseDown[button] = IO_ButtonDown(button + 1, 0) != 0;
    }
    // KeysDown is indexed by virtual-key code, as KeyMap's values are. Codes that map to None are
    // reported as up: the generic Shift, 16, stays false while 160 or 161 shows the real key.
    for (int32_t code = 0; code < 256; ++code) io.KeysDown[code] = DebugOverlay_MapKey(code) != OverlayKey::None && Held(code);
    io.KeyCtrl = Held(kLeftCtrl) || Held(kRightCtrl);
    io.KeyShift = Held(kLeftShift) || Held(kRightShift);
    io.KeyAlt = Held(kLeftAlt) || Held(kRightAlt);
    io.KeySuper = Held(kLeftSuper) || Held(kRightSuper);
}

// Uploads the font atlas at 4 bytes a pixel, so 512 by 64 takes 131072 bytes. The texture pointer
// doubles as ImGui's texture id, which RenderDrawData casts back when it draws text.
void MakeFontTexture(ImGuiIO& io) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    TextureInfo info{};
    s_overlay->fontTexture =
        GR_D3D_Create_Texture_From_Pixels(pixels, width * height * 4, width, height, &info, SURFACE_RGBA8);
    io.Fonts->SetTexID(static_cast<ImTextureID>(s_overlay->fontTexture));
}

void DrawMenuBar() {
    if (!ImGui::BeginMainMenuBar()) return;
    if (ImGui::BeginMenu("Debug")) {
        for (OVDebugWindowBase* window : s_overlay->windows) {
            // A click only flips the window's own field. Windows are drawn after the menu bar, so
            // the change shows in this frame, and SyncToFlags then carries it to the flags word.
            if (ImGui::MenuItem(window->Name().c_str(), nullptr, window->visible)) window->visible = !window->visible;
        }
        ImGui::EndMenu();
    }
    ImGui::SameLine(ImGui::GetWindowWidth() - 400);
    ImGui::Text("Orvane v%d.%d.%d.%d", kRunnerVersion[0], kRunnerVersion[1], kRunnerVersion[2], kRunnerVersion[3]);
    if (g_GameData.headerOffset != 0) {
        const int32_t* v = g_GameData.gameVersion;
        ImGui::SameLine();
        ImGui::Text(" - v%d.%d.%d.%d %s", v[0], v[1], v[2], v[3], g_GameData.displayName.c_str());
    }
    ImGui::EndMainMenuBar();
}

}  // namespace

// Goes straight to the locked log text and touches neither s_overlay nor ImGui, so it does not
// depend on the main thread's state.
void DebugOverlay_AppendLog(const char* text) { OverlayLog_Append(text); }

void DebugOverlay_AddInputCharacter(uint32_t codePoint) {
    if (!s_overlay || !s_overlay->initialised) return;
    ImGui::SetCurrentContext(s_overlay->context);
    ImGui::GetIO().AddInputCharacter(codePoint);
}

// The timing is reset on each call, but the overlay is built once. After a version mismatch the
// uninitialised state remains, so another Init does not try again until Shutdown has run.
void DebugOverlay_Init() {
    DebugTiming_Reset();
    if (s_overlay) return;
    s_overlay = std::make_unique<OverlayState>();
    // The whole string must match: "1.86" passes, "1.86 WIP" and "1.87" do not.
    if (std::strcmp(ImGui::GetVersion(), kImGuiVersion) != 0) {
        g_DebugConsole->Output("Debug overlay: Dear ImGui %s where %s was expected\n", ImGui::GetVersion(), kImGuiVersion);
        return;
    }
    s_overlay->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(s_overlay->context);
    ImGui::StyleColorsDark();
    ImGuiIO& io = ImGui::GetIO();
    // The overlay writes no file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "imgui_impl_OV";
    io.BackendRendererName = "imgui_impl_ov_gfx";
    // The vertex offset flag lets ImGui put more vertices in one list than a 16-bit index can
    // reach; RenderDrawData must therefore add each command's VtxOffset.
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_RendererHasVtxOffset;
    for (const NamedKey& named : kNamedKeys) io.KeyMap[named.imgui] = DebugOverlay_KeyCode(named.key);
    s_overlay->initialised = true;
    Console_SetOverlayHook(DebugOverlay_AppendLog);
}

// The context is destroyed only if Init got as far as creating it. Resetting the pointer lets a
// later Init start afresh; the log text lives outside this state and survives.
void DebugOverlay_Shutdown() {
    if (!s_overlay) return;
    Console_SetOverlayHook(nullptr);
    if (s_overlay->initialised) ImGui::DestroyContext(s_overlay->context);
    if (s_overlay->fontTexture) GR_D3D_Delete_Texture(s_overlay->fontTexture);
    s_overlay.reset();
}

void DebugOverlay_BeginFrame() {
    DebugTiming_BeginFrame();
    // A frame still open here was left by an EndFrame that found the flags word at 0. A second
    // NewFrame without a Render between them would break ImGui's frame pairing.
    if (!s_overlay || !s_overlay->initialised || s_overlay->openFrames > 0) return;
    ImGui::SetCurrentContext(s_overlay->context);
    ImGuiIO& io = ImGui::GetIO();
    FeedInput(io);
    if (!s_overlay->fontTexture) MakeFontTexture(io);
    ImGui::NewFrame();
    ++s_overlay->openFrames;
}

// The flags word is read before the windows draw and written after, so changes made elsewhere and
// clicks made in the overlay both take hold. The displays at the end depend only on their flags,
// so they run even when ImGui was not initialised.
void DebugOverlay_EndFrame() {
    DebugTiming_EndFrame();
    uint32_t& flags = g_RunnerSettings.debugOverlayFlags;
    if (s_overlay && s_overlay->initialised && s_overlay->openFrames > 0 && flags != 0) {
        ImGui::SetCurrentContext(s_overlay->context);
        // Done before the menu bar, so that its ticks show the current flags.
        for (OVDebugWindowBase* window : s_overlay->windows) window->SyncFromFlags(flags);
        DrawMenuBar();
        for (OVDebugWindowBase* window : s_overlay->windows) {
            if (window->visible) window->Draw();
        }
        ImGui::Render();
        DebugOverlay_RenderDrawData(ImGui::GetDrawData());
        s_overlay->openFrames = 0;
        // Picks up menu clicks and the windows' close buttons, which clear visible while drawing.
        for (OVDebugWindowBase* window : s_overlay->windows) window->SyncToFlags(&flags);
    }
    // The debug displays of other subsystems, queued now and drawn over everything.
    DebugDraw_Begin();
    if (flags & kOverlayAudioDebug) Audio_DrawSyncGroupDebug();
    if (flags & kOverlayTextureGroups) TextureGroup_DrawDebugInfo();
    Debug_FlushDrawBatch();
    DebugDraw_End();
}

// Expands ImGui's indexed lists into plain triangle lists, one allocation per command, each under
// its own scissor rectangle. The viewport is saved first and put back at the end.
void DebugOverlay_RenderDrawData(const ImDrawData* data) {
    if (!data) return;
    const ImVec2 scale = data->FramebufferScale;
    const float fbWidth = data->DisplaySize.x * scale.x, fbHeight = data->DisplaySize.y * scale.y;
    // Written as a negated test so that NaN sizes are refused along with empty and huge ones.
    if (!(fbWidth >= 1 && fbHeight >= 1 && fbWidth < 65536 && fbHeight < 65536)) return;
    const DeviceViewport saved = g_Viewport;
    GR_D3D_Set_Viewport(0, 0, int32_t(fbWidth), int32_t(fbHeight));
    DebugDraw_Begin();
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // The reset marker is a special value, not a function, so it must not be called.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            // Clip rectangles come in ImGui's display coordinates; taking off DisplayPos and
            // scaling gives framebuffer pixels.
            const float x1 = (cmd.ClipRect.x - data->DisplayPos.x) * scale.x, y1 = (cmd.ClipRect.y - data->DisplayPos.y) * scale.y;
            const float x2 = (cmd.ClipRect.z - data->DisplayPos.x) * scale.x, y2 = (cmd.ClipRect.w - data->DisplayPos.y) * scale.y;
            if (!(x1 < x2 && y1 < y2)) continue;
            // Bounds the integer clip and the vertex reads by what the list holds.
            if (cmd.IdxOffset + cmd.ElemCount > unsigned(list->IdxBuffer.Size)) continue;
            // Triangles already batched belong to the previous command, so they must go out before
            // the scissor changes.
            GR_VertexBuilder_Flush();
            const auto clamp = [](float v, float hi) { return int32_t(std::clamp(v, 0.0f, hi)); };
            const int32_t cx = clamp(x1, fbWidth), cy = clamp(y1, fbHeight);
            // The clip is cut to the framebuffer, then given as origin and size: on a 1280-wide
            // target, x from -10 to 1300 becomes origin 0, width 1280.
            GR_D3D_SetScissor(cx, cy, clamp(x2, fbWidth) - cx, clamp(y2, fbHeight) - cy);
            auto* v = reinterpret_cast<VertexTextured*>(GR_VertexBuilder_Alloc(
                PRIMITIVE_TRIANGLE_LIST, static_cast<DeviceTexture*>(cmd.GetTexID()), VERTEX_FORMAT_TEXTURED, int32_t(cmd.ElemCount)));
            if (!v) continue;
            for (unsigned k = 0; k < cmd.ElemCount; ++k) {
                // Indices count from the command's own vertex base: VtxOffset 70000 and index 5
                // mean vertex 70005.
                const unsigned index = cmd.VtxOffset + list->IdxBuffer[int(cmd.IdxOffset + k)];
                // An index past the vertex list takes vertex 0 instead of reading beyond the end.
                const ImDrawVert& vertex = index < unsigned(list->VtxBuffer.Size) ? list->VtxBuffer[int(index)] : list->VtxBuffer[0];
                v[k] = {vertex.uv.x, vertex.uv.y, vertex.col, vertex.pos.x, vertex.pos.y, 0.0f};
            }
        }
    }
    // Sends the last command's triangles while its scissor and this viewport still apply.
    GR_VertexBuilder_Flush();
    DebugDraw_End();
    GR_D3D_Set_Viewport(saved.x, saved.y, saved.width, saved.height);
}

// Also true between frames while the flags word is 0, since the frame then stays open.
bool DebugOverlay_FrameOpen() { return s_overlay && s_overlay->openFrames > 0; }
// The pointer is into s_overlay, so it must not be kept past Shutdown.
const OVFPSWindow* DebugOverlay_FpsWindow() { return s_overlay ? &s_overlay->fps : nullptr; }
