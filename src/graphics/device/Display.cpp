/*
 * Brings up, presents, resizes, recovers and shuts down the Direct3D 11 device and swap chain
 * behind the game window. GR_D3D_Init comes first: it reads the window's size, opens the device
 * through GR_D3D_Init_Display and OpenDevice, then sets default states and textures. A frame is
 * drawn into the frame target between GR_D3D_Begin_Scene and GR_D3D_End_Scene, and GR_D3D_Present
 * brings that target to the back buffer, paces the frame and shows it. Requests for a new size or
 * mode are noted in g_Display and take full effect in GR_Display_Apply_Window_Mode, which resizes
 * the swap chain. A present or resize that finds the device lost ends in GR_D3D_Recover_Device,
 * which opens everything again.
 */
#include "graphics/device/Display.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/DeviceStateBlock.h"
#include "graphics/device/DeviceTargets.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/device/StateManager.h"
#include "graphics/particles/ParticleShapes.h"
#include "graphics/shaders/ShaderBackend.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/textures/TextureTable.h"
#include "graphics/vertexbuffers/VertexBuffer.h"
#include "platform/window/GameWindow.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/threads/Timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace platform;

// Hooks and shared settings of the window and timing side. The code below tests each pointer
// before using it, so a host may leave any of them unset; a new use has to keep that test.
DisplayHost g_DisplayHost;
DisplayState g_Display;

namespace {

// Newest first, since D3D11CreateDevice takes the first level the adapter supports. 11_1 has to
// stay at the front: the retry in GR_D3D_Create_Device drops it by passing kFeatureLevels + 1 with
// a count of 6. The counts 7 and 6 are written out there, so a change to this list must change
// them too.
constexpr D3D_FEATURE_LEVEL kFeatureLevels[] = {
    D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0,
    D3D_FEATURE_LEVEL_9_3,  D3D_FEATURE_LEVEL_9_2,  D3D_FEATURE_LEVEL_9_1,
};
constexpr DXGI_FORMAT kSwapChainFormat = DXGI_FORMAT_B8G8R8A8_UNORM;
// The texture-table index of the white texture; -1 before start-up.
int32_t s_whiteTexture = -1;

constexpr const char* kOccluded = "Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n";

// An unset countdown reads as 0, which the tests for 1 in GR_D3D_Present and GR_D3D_Wait_VSync
// take as no reset being due.
int32_t ResetCountdown() { return g_DisplayHost.resetCountdown ? *g_DisplayHost.resetCountdown : 0; }
float RefreshRate() { return g_DisplayHost.refreshRate ? *g_DisplayHost.refreshRate : 60.0f; }

void SetVsyncFallback(bool on) {
    if (g_DisplayHost.vsyncFallback) *g_DisplayHost.vsyncFallback = on;
}

// Equal read and write positions mean an empty ring; the old durations may stay in the array
// because they are overwritten before they are read again.
void ResetVBlankRing() { g_Display.ringWrite = g_Display.ringRead = g_Display.overLongCount = 0; }

// A bound view holds a reference to its texture, so this has to run before the back buffer is
// released for a resize: ResizeBuffers fails while any reference to a buffer remains.
void UnbindRenderTargets() {
    if (g_Display.context) g_Display.context->OMSetRenderTargets(0, nullptr, nullptr);
}

void ReleaseBackBuffer() {
    DisplayState& d = g_Display;
    SafeRelease(d.backBufferDepthView);
    SafeRelease(d.backBufferDepth);
    SafeRelease(d.backBufferView);
    SafeRelease(d.backBuffer);
}

// A D24S8 buffer of the back buffer's size, so that drawing straight into the back buffer can be
// depth-tested like drawing into the frame target.
void CreateBackBufferDepth() {
    DisplayState& d = g_Display;
    // Starting from the back buffer's own description carries over its size and sample count.
    // Direct3D requires both to match between a depth view and the colour view bound with it.
    D3D11_TEXTURE2D_DESC desc{};
    d.backBuffer->GetDesc(&desc);
    desc.Format = DXGI_FORMAT_D24_UNORM_S8_UINT;
    desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    GR_D3D_CHECK(d.device->CreateTexture2D(&desc, nullptr, &d.backBufferDepth), "GR_D3D_Device->CreateTexture2D");
    if (d.backBufferDepth)
        GR_D3D_CHECK(d.device->CreateDepthStencilView(d.backBufferDepth, nullptr, &d.backBufferDepthView),
                     "GR_D3D_Device->CreateDepthStencilView");
}

// Records one vertical-blank wait; ten over-long waits among the last sixty give up vsync timing.
void RecordVBlankWait(int64_t duration, float period) {
    DisplayState& d = g_Display;
    // One slot stays free, so that a full ring (next equals ringRead) can be told from an empty
    // one. When full, the oldest wait leaves first and takes its over-long mark with it, then the
    // new one is written and counted. At 60 Hz the period is about 16667 microseconds and the
    // limit about 18333, so a wait of 20000 counts and one of 17000 does not.
    const int32_t next = (d.ringWrite + 1) % kVBlankRing;
    if (next == d.ringRead) {
        if (float(d.vblankRing[d.ringRead]) > 1.1f * period) --d.overLongCount;
        d.ringRead = (d.ringRead + 1) % kVBlankRing;
    }
    d.vblankRing[d.ringWrite] = duration;
    if (float(duration) > 1.1f * period) ++d.overLongCount;
    d.ringWrite = next;
    // The ring is emptied along with the switch, so that when GR_Display_Apply_Window_Mode turns
    // the fallback off again the count starts from nothing instead of tripping on old waits.
    if (d.overLongCount >= 10) {
        g_DebugConsole->Output("Vsync wait times out of bounds - reverting to sleep based timing\n");
        SetVsyncFallback(true);
        ResetVBlankRing();
    }
}

// A present that took most of a refresh period waited for the vertical blank.
void NotePresentDuration(int64_t duration, UINT interval) {
    // Microseconds per refresh, with the rate held to at least 1 to avoid a division by zero. At
    // 60 Hz a present counts as blocking from about 12500 microseconds on. One shorter present, or
    // one with interval 0, sets the run back to 0; the cap of 1000 keeps the counter from growing
    // without end, while GR_D3D_PresentBlocks needs just 3.
    const float period = 1000000.0f / std::max(RefreshRate(), 1.0f);
    if (interval > 0 && float(duration) >= 0.75f * period)
        g_Display.blockingPresents = std::min(g_Display.blockingPresents + 1, 1000);
    else
        g_Display.blockingPresents = 0;
}

// The flush comes first because vertices still in the batch were meant for the old viewport and
// would otherwise be drawn with the new one.
void SetFullSizeViewport(int32_t width, int32_t height) {
    GR_VertexBuilder_Flush();
    GR_D3D_Set_Viewport(0, 0, width, height);
}

// Makes the device and everything drawn with it. The first start and the recovery from a lost
// device share it, so that a recovered device comes back with all that the first one had.
bool OpenDevice(int32_t width, int32_t height, uint32_t flags) {
    // Only a failed device creation is reported to the caller; a swap chain that could not be made
    // leaves its pointer null, which the present path tests for.
    if (!GR_D3D_Create_Device()) return false;
    GR_D3D_Create_Swap_Chain(width, height, flags);
    GR_Default_Textures_Create();
    GR_D3D_Create_Builtin_Shaders();
    GR_Shader_RecreateAll();
    // A new context starts with Direct3D's default state, so every state is marked as changed and
    // none is skipped as already set.
    g_DeviceState.dirty = 0xFFFFFFFFu;
    g_Display.deviceReady = true;
    return true;
}

}  // namespace

// Reports a failed call once per device loss. Success codes are zero or positive, so
// DXGI_STATUS_OCCLUDED passes in silence. After a removed device has been reported, later failures
// are dropped, since each call on that device would fail too; GR_D3D_Create_Device clears the
// mark.
void GR_D3D_Check_HResult(HRESULT hr, const char* call, const char* path, int line) {
    if (hr >= 0 || g_Display.deviceLostReported) return;
    const char* file = path ? path : "";
    // Moves on to the last path separator and keeps it: "src/device/Display.cpp" is printed as
    // "/Display.cpp".
    for (const char* p = file; *p; ++p)
        if (*p == '\\' || *p == '/') file = p;
    char text[1024];
    int length = std::snprintf(text, sizeof text, "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s",
                               uint32_t(hr), call ? call : "", line, file);
    // snprintf returns the length the text would have had, which can exceed the buffer, or a
    // negative value on error. Clamped to 0..1023, it is a valid offset for the second snprintf,
    // which then has at least the one byte for its terminator.
    length = std::clamp(length, 0, int(sizeof text) - 1);
    if (hr == DXGI_ERROR_DEVICE_REMOVED) {
        g_Display.deviceLostReported = true;
        const HRESULT reason = g_Display.device ? g_Display.device->GetDeviceRemovedReason() : hr;
        std::snprintf(text + length, sizeof text - size_t(length), "\nDevice lost - reason: 0x%x\n", uint32_t(reason));
        // With the plain removed reason the text goes to the console and no message box stops the
        // game, so recovery can go on. Other reasons fall through and are shown through the
        // message box when there is one.
        if (reason == DXGI_ERROR_DEVICE_REMOVED) {
            g_ReleaseConsole->Output("%s", text);
            return;
        }
    }
    if (g_DisplayHost.messageBox)
        g_DisplayHost.messageBox(text);
    else
        g_ReleaseConsole->Output("%s\n", text);
}

// Tries the graphics card first and WARP, the software rasteriser, second; the first success ends
// the loop. If both fail, the error of the last attempt is reported and false is returned.
// Clearing deviceLostReported at the top lets failures of the new device be reported again.
bool GR_D3D_Create_Device() {
    DisplayState& d = g_Display;
    d.deviceLostReported = false;
    static constexpr D3D_DRIVER_TYPE kDrivers[] = {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP};
    HRESULT hr = E_FAIL;
    D3D_DRIVER_TYPE used = D3D_DRIVER_TYPE_HARDWARE;
    for (D3D_DRIVER_TYPE driver : kDrivers) {
        used = driver;
        hr = D3D11CreateDevice(nullptr, driver, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, kFeatureLevels, 7,
                               D3D11_SDK_VERSION, &d.device, &d.featureLevel, &d.context);
        // A runtime that does not know the newest level refuses the whole list.
        if (hr == E_INVALIDARG)
            hr = D3D11CreateDevice(nullptr, driver, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, kFeatureLevels + 1, 6,
                                   D3D11_SDK_VERSION, &d.device, &d.featureLevel, &d.context);
        if (SUCCEEDED(hr)) break;
    }
    GR_D3D_Check_HResult(hr, "", __FILE__, __LINE__);
    if (FAILED(hr)) return false;
    g_DebugConsole->Output(used == D3D_DRIVER_TYPE_HARDWARE ? "DirectX11: Using hardware device\n"
                                                            : "DirectX11: Using warp device\n");
    return true;
}

// Resizes the swap chain if there is one, else creates it, then in both cases takes the new back
// buffer, makes its views, and binds and clears it to black. It needs a device and does nothing
// without one. The size and flags are stored before any call that can fail, because recovery reads
// them back from g_Display.
void GR_D3D_Create_Swap_Chain(int32_t width, int32_t height, uint32_t flags) {
    DisplayState& d = g_Display;
    if (!d.device) return;
    d.flags = flags;
    d.backBufferWidth = d.swapChainWidth = width;
    d.backBufferHeight = d.swapChainHeight = height;
    if (d.swapChain) {
        g_DebugConsole->Output("Resizing swap chain...\n");
        d.swapChainResizing = true;
        // Unbinding and releasing must both come before ResizeBuffers, which refuses to work while
        // the back buffer is still referenced.
        UnbindRenderTargets();
        ReleaseBackBuffer();
        d.swapChain->ResizeBuffers(2, UINT(width), UINT(height), kSwapChainFormat, 0);
        // The mode switch sits between two resizes: DXGI expects the buffers to be resized again
        // after a fullscreen change, so the second call, whose result is checked, is the one that
        // counts. A refused switch clears fullscreenActive but leaves fullscreenRequested set, so
        // the next GR_Display_Apply_Window_Mode tries again.
        if (d.fullscreenRequested) {
            const HRESULT state = d.swapChain->SetFullscreenState(1, nullptr);
            d.fullscreenActive = state != DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
            if (!d.fullscreenActive) g_DebugConsole->Output("%s", kOccluded);
        } else {
            d.swapChain->SetFullscreenState(0, nullptr);
            d.fullscreenActive = false;
        }
        const HRESULT hr = d.swapChain->ResizeBuffers(2, UINT(width), UINT(height), kSwapChainFormat, 0);
        d.swapChainResizing = false;
        // A reset device is as lost as a removed one.
        if (hr == DXGI_ERROR_DEVICE_REMOVED || hr == DXGI_ERROR_DEVICE_RESET) {
            // Recovery releases this swap chain and calls this function again through OpenDevice,
            // which takes the creation branch and sets up the back buffer. Going on here would do
            // that work twice, hence the return.
            GR_D3D_Recover_Device();
            return;
        }
        GR_D3D_CHECK(hr, "g_SwapChain->ResizeBuffers");
    } else {
        UnbindRenderTargets();
        d.backBuffer = nullptr;
        d.backBufferView = nullptr;
        d.backBufferDepth = nullptr;
        d.backBufferDepthView = nullptr;
        d.context->Flush();
        IDXGIDevice* dxgiDevice = nullptr;
        IDXGIAdapter* adapter = nullptr;
        IDXGIFactory* factory = nullptr;
        // The factory is reached from the device through its adapter, because a swap chain has to
        // come from the same factory that the device was made with.
        GR_D3D_CHECK(d.device->QueryInterface(&dxgiDevice), "GR_D3D_Device->QueryInterface");
        if (dxgiDevice) GR_D3D_CHECK(dxgiDevice->GetAdapter(&adapter), "pDXGIDevice->GetAdapter");
        if (adapter) {
            GR_D3D_CHECK(adapter->GetParent(&factory), "pDXGIAdapter->GetParent");
            GR_D3D_CHECK(adapter->GetDesc(&d.adapter), "pDXGIAdapter->GetDesc");
            IDXGIOutput* output = nullptr;
            // An adapter can be without outputs; the display size then keeps its earlier value.
            if (adapter->EnumOutputs(0, &output) != DXGI_ERROR_NOT_FOUND && output) {
                DXGI_OUTPUT_DESC desc{};
                output->GetDesc(&desc);
                d.displayWidth = desc.DesktopCoordinates.right;
                d.displayHeight = desc.DesktopCoordinates.bottom;
            }
            SafeRelease(output);
        }
        if (factory) {
            DXGI_SWAP_CHAIN_DESC desc{};
            desc.BufferDesc = {UINT(width), UINT(height), {0, 1}, kSwapChainFormat, 0, 0};
            desc.SampleDesc = {1, 0};
            desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
            desc.BufferCount = 1;
            desc.Windowed = d.fullscreenRequested ? 0 : 1;
            desc.Flags = 2;
            const HRESULT hr = factory->CreateSwapChain(d.device, &desc, &d.swapChain);
            // DXGI_STATUS_OCCLUDED is a success code: the swap chain exists, but could not go
            // fullscreen. The check below therefore accepts it, and only fullscreenActive records
            // the difference.
            if (d.fullscreenRequested && hr == DXGI_STATUS_OCCLUDED) {
                g_DebugConsole->Output("%s", kOccluded);
                d.fullscreenActive = false;
            } else {
                d.fullscreenActive = d.fullscreenRequested;
            }
            GR_D3D_CHECK(hr, "pDXGIFactory->CreateSwapChain");
            factory->MakeWindowAssociation(nullptr, 2);
        }
        SafeRelease(factory);
        SafeRelease(adapter);
        SafeRelease(dxgiDevice);
    }
    // Without a swap chain there is no back buffer to view, bind or clear; the device itself stays
    // usable.
    if (!d.swapChain) return;
    GR_D3D_CHECK(d.swapChain->GetBuffer(0, &d.backBuffer), "g_SwapChain->GetBuffer");
    if (d.backBuffer) {
        GR_D3D_CHECK(d.device->CreateRenderTargetView(d.backBuffer, nullptr, &d.backBufferView),
                     "GR_D3D_Device->CreateRenderTargetView");
        CreateBackBufferDepth();
    }
    const D3D11_VIEWPORT viewport{0, 0, float(width), float(height), 0.0f, 1.0f};
    d.context->RSSetViewports(1, &viewport);
    if (d.backBufferView) {
        d.context->OMSetRenderTargets(1, &d.backBufferView, nullptr);
        static constexpr float kBlack[4] = {0, 0, 0, 1};
        d.context->ClearRenderTargetView(d.backBufferView, kBlack);
    }
}

// Sets up the display for a new run. The client size is read first, because the drawing size is
// limited to it: asking for 1920 x 1080 in a client area of 1600 x 900 draws at 1600 x 900. False
// means that no device could be made, and then none of the states or textures below exist.
bool GR_D3D_Init(int32_t width, int32_t height, uint32_t flags) {
    DisplayState& d = g_Display;
    if (g_DisplayHost.clientSize) g_DisplayHost.clientSize(&d.clientWidth, &d.clientHeight);
    d.windowedWidth = d.clientWidth;
    d.windowedHeight = d.clientHeight;
    d.drawingWidth = std::min(width, d.clientWidth);
    d.drawingHeight = std::min(height, d.clientHeight);
    // The swap chain takes the client size, which the window fitted the asked size into.
    if (!GR_D3D_Init_Display(d.clientWidth, d.clientHeight, flags)) return false;
    float identity[16];
    GR_Matrix_Identity(identity);
    GR_D3D_Set_Matrix(MATRIX_WORLD, identity);
    // The table is cleared before the white and particle textures are made, as clearing it later
    // would drop them. An index from an earlier run means nothing in the new table, so it is
    // forgotten as well.
    GR_Texture_Table_Clear();
    s_whiteTexture = -1;
    g_RenderStates.SetDefaults();
    GR_Reset_Render_States();
    GR_D3D_Clear(0, 1.0f, 0, 7);
    SetFullSizeViewport(d.backBufferWidth, d.backBufferHeight);
    GR_Set_Screen_View(0, 0, float(d.backBufferWidth), float(d.backBufferHeight), 0);
    // One RGBA8 pixel, so 1 x 1 x 4 = 4 bytes; with all bytes equal the order of the channels does
    // not matter.
    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    s_whiteTexture = GR_Texture_Create_From_Pixels(1, 1, reinterpret_cast<const uint8_t*>(&kWhite), 4, SURFACE_RGBA8);
    ParticleShapes_CreateTextures();
    return true;
}

// Textures, surfaces and vertex buffers go while the device still exists; the device is released
// last. Resetting the index to -1 makes GR_White_Texture return null from here on.
void GR_D3D_Terminate() {
    if (s_whiteTexture >= 0) GR_Texture_Free(s_whiteTexture);
    s_whiteTexture = -1;
    ParticleShapes_ReleaseTextures();
    if (g_DisplayHost.freeSurfaces) g_DisplayHost.freeSurfaces();
    VertexBuffer_DeleteAll();
    GR_D3D_Release_Device();
}

// Frees the surfaces before the swap chain is resized, then sets the render states again, since
// the reset changes viewport and targets underneath them. The result is true in every case.
bool GR_Display_Full_Reset() {
    if (g_DisplayHost.freeSurfaces) g_DisplayHost.freeSurfaces();
    GR_Display_Reset();
    GR_D3D_Clear(0, 1.0f, 0, 7);
    if (g_DeviceState.modeWord > 1)
        g_RenderStates.ApplyAll();
    else
        GR_Reset_Render_States();
    return true;
}

int32_t GR_White_Texture_Index() { return s_whiteTexture; }

// Looks the record up by index on each call and gives null while no white texture exists, before
// GR_D3D_Init and after GR_D3D_Terminate.
DeviceTexture* GR_White_Texture() { return s_whiteTexture >= 0 ? GR_Texture_Get_Device_Texture(s_whiteTexture) : nullptr; }

// Opens the device for the given size or, in fullscreen, for the monitor's. In fullscreen the
// asked size is set aside first: 1280 x 720 on a 1920 x 1080 monitor gives a 1920 x 1080 back
// buffer and a start-up size of 1280 x 720, which GR_Display_Apply_Window_Mode gives the window
// when it first leaves fullscreen.
bool GR_D3D_Init_Display(int32_t width, int32_t height, uint32_t flags) {
    DisplayState& d = g_Display;
    // Nothing waits to be applied to a new window: no size of an earlier run, no start-up size.
    d.pendingWidth = d.pendingHeight = -1;
    d.startupWidth = d.startupHeight = -1;
    d.userSized = false;
    if (flags & DISPLAY_FLAG_FULLSCREEN) {
        d.startupWidth = width;
        d.startupHeight = height;
        if (g_DisplayHost.monitorSize && g_DisplayHost.monitorSize(&width, &height)) {
            d.backBufferWidth = d.clientWidth = width;
            d.backBufferHeight = d.clientHeight = height;
        }
        d.fullscreenRequested = true;
    } else {
        d.fullscreenRequested = false;
    }
    d.fullscreenActive = d.fullscreenRequested;
    d.multisampleLevel = 0;
    if (g_DisplayHost.verticalSync) *g_DisplayHost.verticalSync = (flags & DISPLAY_FLAG_VSYNC) != 0;
    if (!OpenDevice(width, height, flags)) return false;
    d.linearFiltering = (flags & DISPLAY_FLAG_LINEAR_FILTER) != 0;
    d.keepAspect = (flags & DISPLAY_FLAG_KEEP_ASPECT) != 0;
    // Each count is a single bit, so it serves as its own mask bit. The first loop adds the counts
    // that colour supports, the second removes those that depth does not, because both buffers
    // need the same count. Colour with 2, 4 and 8 gives 14; depth with only 2 and 4 brings it to
    // 6.
    static constexpr UINT kCounts[] = {2, 4, 8, 16};
    d.multisampleMask = 0;
    for (UINT count : kCounts) {
        UINT levels = 0;
        GR_D3D_CHECK(d.device->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, count, &levels),
                     "GR_D3D_Device->CheckMultisampleQualityLevels");
        if (levels) d.multisampleMask |= int32_t(count);
    }
    for (UINT count : kCounts) {
        UINT levels = 0;
        GR_D3D_CHECK(d.device->CheckMultisampleQualityLevels(DXGI_FORMAT_D24_UNORM_S8_UINT, count, &levels),
                     "GR_D3D_Device->CheckMultisampleQualityLevels");
        if (!levels) d.multisampleMask &= ~int32_t(count);
    }
    return true;
}

bool GR_D3D_Start_Frame() {
    if (!g_Display.device) return false;
    GR_D3D_Begin_Scene();
    return true;
}

// Ends the scene and shows the frame, or just paces it when nothing is to be shown. The time spent
// waiting for the vertical blank is taken off presentTime: 9000 microseconds in all with 6000 of
// waiting gives 3000.
bool GR_D3D_Finish_Frame(bool present) {
    if (!g_Display.device) return false;
    const int64_t start = Timing_Now();
    GR_D3D_End_Scene();
    if (present) {
        GR_D3D_Present();
        g_Display.presentTime = std::max<int64_t>(Timing_Now() - start - g_Display.vsyncWaitTime, 0);
    } else {
        GR_D3D_Wait_VSync();
        g_Display.presentTime = 0;
    }
    return true;
}

// A second call before GR_D3D_End_Scene does nothing, so the frame target is not bound again over
// a target that was set during the frame.
void GR_D3D_Begin_Scene() {
    if (g_Display.sceneBegun || !g_Display.device) return;
    GR_D3D_Bind_Default_Textures();
    GR_RenderTarget_Set(0, GR_Frame_Target());
    g_Display.sceneBegun = true;
}

// The batch is flushed before the builder ends its frame, or the last vertices would be lost. The
// mark is cleared even without a device, so that the next frame can begin once there is one.
void GR_D3D_End_Scene() {
    if (!g_Display.sceneBegun) return;
    if (g_Display.device) {
        GR_VertexBuilder_Flush();
        GR_VertexBuilder_End_Frame();
    }
    g_Display.sceneBegun = false;
}

// Shows the window on the first call, brings the frame to the back buffer, chooses how to wait,
// presents, and deals with the result. A lost device is recovered here, so callers get true
// whatever happened.
bool GR_D3D_Present() {
    DisplayState& d = g_Display;
    if (d.firstShowPending) {
        const int times = (d.flags & DISPLAY_FLAG_SHOW_ONCE) ? 1 : 10;
        for (int i = 0; i < times; ++i) {
            if (g_DisplayHost.showWindow) g_DisplayHost.showWindow();
            if (g_DisplayHost.pumpMessages) g_DisplayHost.pumpMessages();
        }
        d.firstShowPending = false;
    }
    GR_D3D_Blit_Frame_Target();
    d.vsyncWaitTime = 0;
    // With the countdown at 1 the present is skipped, and vsyncWaitTime stays at the 0 set above.
    if (ResetCountdown() != 1 && d.swapChain) {
        const bool verticalSync = g_DisplayHost.verticalSync && *g_DisplayHost.verticalSync;
        const bool sleepForced = g_DisplayHost.timingMethod && *g_DisplayHost.timingMethod == 0;
        const bool fallback = g_DisplayHost.vsyncFallback && *g_DisplayHost.vsyncFallback;
        UINT interval;
        // When timing is by sleep, the vertical sync setting alone decides whether the present
        // waits. Otherwise GR_D3D_Wait_VSync has its turn first, and the present also syncs if
        // that call returned false or if the game asks for blanks per frame: 0 blanks gives
        // interval 0, 1 blank gives interval 1 even for a late frame.
        if (sleepForced || fallback) {
            interval = verticalSync ? 1 : 0;
        } else {
            const int64_t waitStart = Timing_Now();
            const bool noWait = GR_D3D_Wait_VSync();
            d.vsyncWaitTime = Timing_Now() - waitStart;
            const int32_t vblanks = g_DisplayHost.vblanksPerFrame ? *g_DisplayHost.vblanksPerFrame : 0;
            interval = !noWait || vblanks != 0 ? 1 : 0;
        }
        const int64_t presentStart = Timing_Now();
        const HRESULT hr = d.swapChain->Present(interval, 0);
        // The earlier wait is added because it may already have used up the blank: 12000
        // microseconds of waiting and 1500 in Present make 13500, which counts as blocking at 60
        // Hz though the present alone was short.
        NotePresentDuration(Timing_Now() - presentStart + d.vsyncWaitTime, interval);
        if (hr == DXGI_ERROR_DEVICE_REMOVED || hr == DXGI_ERROR_DEVICE_RESET) {
            d.blockingPresents = 0;
            GR_D3D_Recover_Device();
        } else if (hr == DXGI_ERROR_INVALID_CALL) {
            if (g_DisplayHost.focus && *g_DisplayHost.focus) {
                GR_D3D_Create_Swap_Chain(d.swapChainWidth, d.swapChainHeight, d.flags);
                GR_Frame_Target_Recreate();
                if (g_DisplayHost.sleep) g_DisplayHost.sleep(1000000, false);
            }
        } else {
            GR_D3D_Check_HResult(hr, "", __FILE__, __LINE__);
        }
    }
    // The window layer tells one rate for the display under the window; 0 keeps the last.
    const float rate = Display_GetRefreshRate();
    if (rate > 0 && g_DisplayHost.refreshRate) {
        d.compositorRefreshRate = rate;
        *g_DisplayHost.refreshRate = std::min(rate, d.compositorRefreshRate);
    }
    return true;
}

// Holds an early frame back until the vertical blank and keeps account of how far frames stray
// from the target rate. It returns false when a reset is due or the frame was early enough to
// wait, and true when there was nothing to wait for: no blanks asked for, or a frame already late.
// Times are in microseconds, and a lastFrameTime of -1 means that no frame has been timed yet.
bool GR_D3D_Wait_VSync() {
    DisplayState& d = g_Display;
    d.previousFrameTime = d.lastFrameTime;
    const int64_t now = Timing_Now();
    if (d.lastFrameTime == -1) d.lastFrameTime = now;
    const int32_t target = g_DisplayHost.targetRate ? std::max(*g_DisplayHost.targetRate, 1) : 60;
    const int64_t frameTime = int64_t(1000000.0 / double(target));
    const float period = 1000000.0f / std::max(RefreshRate(), 1.0f);
    const int32_t vblanks = g_DisplayHost.vblanksPerFrame ? *g_DisplayHost.vblanksPerFrame : 0;
    bool result = true;
    if (ResetCountdown() == 1) {
        result = false;
    } else if (vblanks >= 1) {
        const int64_t elapsed = now - d.lastFrameTime;
        // A positive drift means earlier frames ended ahead of time, so this one may wait longer;
        // a negative one shortens the wait.
        if (elapsed - d.drift < frameTime) {
            // Time to fill before the blank, less 1500 microseconds so that a sleep that overruns
            // does not miss it. At a target of 60, with 5000 elapsed and no drift, 16666 - 1500 -
            // 5000 leaves 10166. Idle tasks may use part of it, and what they return is slept
            // away.
            const float budget =
                std::clamp(float(frameTime) - 1500.0f - float(elapsed) + float(d.drift), 0.0f, 1000000.0f);
            int64_t left = int64_t(budget);
            if (g_DisplayHost.runIdleTasks) left = g_DisplayHost.runIdleTasks(left);
            if (left > 0 && g_DisplayHost.sleep) g_DisplayHost.sleep(left, true);
            IDXGIOutput* output = nullptr;
            // Without an output there is no blank to wait for. Turning on the fallback makes the
            // next present choose its interval by the sleep rule, so this is not tried again until
            // the window mode is applied.
            if (!d.swapChain || FAILED(d.swapChain->GetContainingOutput(&output)) || !output) {
                g_DebugConsole->Output(
                    "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
                SetVsyncFallback(true);
                ResetVBlankRing();
            } else {
                const int64_t start = Timing_Now();
                output->WaitForVBlank();
                RecordVBlankWait(Timing_Now() - start, period);
                output->Release();
            }
            result = false;
        }
    }
    d.lastFrameTime = Timing_Now();
    // Adds this frame's error to the drift: a frame of 17166 against a target of 16666 moves it by
    // -500, and the next wait is 500 shorter. The limit of one refresh period keeps a long stall,
    // such as a level load, from being made up by a run of rushed frames.
    if (d.previousFrameTime != -1) {
        const int64_t limit = int64_t(period);
        d.drift = std::clamp(d.previousFrameTime + frameTime + d.drift - d.lastFrameTime, -limit, limit);
    }
    return result;
}

// Copies the top level of one texture to another, or returns false with nothing changed. The tests
// come first because CopySubresourceRegion returns no error for a copy it cannot do. The flush
// puts batched drawing into the source before it is read, and is spared when the copy is refused.
bool GR_D3D_Copy_Whole_Texture(ID3D11Texture2D* to, ID3D11Texture2D* from) {
    if (!g_Display.context || !to || !from) return false;
    D3D11_TEXTURE2D_DESC t{}, f{};
    to->GetDesc(&t);
    from->GetDesc(&f);
    if (t.Width != f.Width || t.Height != f.Height || t.SampleDesc.Count != 1 || f.SampleDesc.Count != 1 ||
        !DisplayDevice_CopiesBetween(t.Format, f.Format))
        return false;
    GR_VertexBuilder_Flush();
    g_Display.context->CopySubresourceRegion(to, 0, 0, 0, 0, from, 0, nullptr);
    return true;
}

// Brings the frame target to the back buffer, by a plain copy where size, sample count and format
// allow it, else by drawing a textured quad. A frame record without device objects takes the quad
// path. Both ways leave the same blend state and viewport, so later drawing need not know which
// one ran.
void GR_D3D_Blit_Frame_Target() {
    DisplayState& d = g_Display;
    DeviceTexture* frame = GR_Frame_Target();
    if (!d.device || !frame) return;
    // The copy spares the software rasteriser a full-screen textured pass every frame; the state
    // it leaves is the quad's: blending on, the viewport over the back buffer.
    if (frame->device && GR_D3D_Copy_Whole_Texture(d.backBuffer, frame->device->texture)) {
        GR_D3D_Set_Render_State(12, 1);
        GR_D3D_Set_Viewport(0, 0, d.backBufferWidth, d.backBufferHeight);
        return;
    }
    // With every level taken the blit would pop a surface's level instead of its own.
    if (!GR_RenderTarget_Push()) return;
    g_RenderTargets = {};  // no colour and no depth: the back buffer
    GR_RenderTarget_Bind();
    // With all three matrices at identity, the quad's corners at -1 and 1 are clip coordinates and
    // cover the viewport whatever its size. The old matrices are put back after the quad is drawn.
    float saved[3][16], identity[16];
    GR_Matrix_Identity(identity);
    for (int i = 0; i < 3; ++i) {
        GR_D3D_Get_Matrix(i, saved[i]);
        GR_D3D_Set_Matrix(i, identity);
        GR_Set_View_Dirty();
    }
    GR_D3D_Set_Render_State(12, 0);
    // The states set from here to the pop are undone by it. State 12 was set to 0 before the push,
    // so the pop leaves it at 0, and it has to be set to 1 after the pop.
    GR_D3D_Push_State_Block();
    GR_D3D_Set_Render_State(24, 15);
    GR_D3D_Set_Render_State(5, 0);
    GR_D3D_Set_Render_State(8, 0);
    GR_D3D_Set_Render_State(1, 0);
    GR_D3D_Set_Viewport(0, 0, d.swapChainWidth, d.swapChainHeight);
    auto* v = reinterpret_cast<VertexTextured*>(
        GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_STRIP, frame, VERTEX_FORMAT_TEXTURED, 4));
    // Texture rows run downwards while clip space runs upwards, so the lower left corner (-1, -1)
    // takes texture coordinate (0, 1) and the image comes out upright.
    v[0] = {0, 1, 0xFFFFFFFFu, -1, -1, 0};
    v[1] = {0, 0, 0xFFFFFFFFu, -1, 1, 0};
    v[2] = {1, 1, 0xFFFFFFFFu, 1, -1, 0};
    v[3] = {1, 0, 0xFFFFFFFFu, 1, 1, 0};
    // The quad has to be drawn now: left in the batch, it would go out with the restored matrices,
    // states and target.
    GR_VertexBuilder_Flush();
    for (int i = 0; i < 3; ++i) {
        GR_D3D_Set_Matrix(i, saved[i]);
        GR_Set_View_Dirty();
    }
    GR_D3D_Pop_State_Block();
    GR_D3D_Set_Render_State(12, 1);
    GR_D3D_Set_Viewport(0, 0, d.backBufferWidth, d.backBufferHeight);
    GR_RenderTarget_Pop();
}

bool GR_Display_Reset() {
    GR_Display_Apply_Window_Mode();
    return true;
}

// Makes window and swap chain match the requested mode and size. The size is chosen in this order:
// a pending one, then the windowed size when leaving fullscreen, then the present back buffer. The
// window is changed first and the swap chain after it, followed by the frame target and the
// drawing size, which depend on the sizes stored on the way.
void GR_Display_Apply_Window_Mode() {
    DisplayState& d = g_Display;
    const DisplayHost& host = g_DisplayHost;
    // A new mode or display may time the vertical blank well, so the earlier fallback is dropped
    // and vsync timing gets another try.
    SetVsyncFallback(false);
    bool staying = false, leaving = false;
    // The first change to a window after a start in fullscreen. The start-up size becomes the
    // pending one unless another was asked for since, and is then used up.
    if (!d.fullscreenRequested && d.startupWidth != -1) {
        if (d.pendingWidth == -1) {
            d.pendingWidth = d.startupWidth;
            d.pendingHeight = d.startupHeight;
        }
        d.startupWidth = d.startupHeight = -1;
        leaving = true;
    } else {
        leaving = d.fullscreenActive;
        staying = d.fullscreenRequested && d.fullscreenActive;
    }
    // While the window stays fullscreen a pending size is not applied but kept, so that it takes
    // effect on the return to a window.
    const bool pending = d.pendingWidth != -1 && !staying;
    // A window leaving fullscreen keeps the display's size: the size it is to return to is the
    // windowed one, which the window is given back below.
    int32_t targetWidth = d.backBufferWidth, targetHeight = d.backBufferHeight;
    if (pending) {
        targetWidth = d.pendingWidth;
        targetHeight = d.pendingHeight;
    } else if (leaving && !d.fullscreenRequested) {
        targetWidth = d.windowedWidth;
        targetHeight = d.windowedHeight;
    }
    // With no change of size, the window must not be centred again, as that would move it from
    // where the user put it.
    if ((targetWidth == d.backBufferWidth && targetHeight == d.backBufferHeight) || staying) d.userSized = true;
    if (!d.fullscreenRequested) {
        if (leaving && host.setWindowStyle) host.setWindowStyle(false);
        int32_t width = targetWidth, height = targetHeight;
        if (pending) {
            d.windowedWidth = width;
            d.windowedHeight = height;
        }
        if (d.userSized) {
            if (host.setWindowSize) host.setWindowSize(width, height);
        } else {
            // Centres the window on the monitor: 1280 x 720 on 1920 x 1080 is placed at (320,
            // 180). Without a monitor size the offsets come out as 0.
            g_DebugConsole->Output("Resizing window...");
            int32_t monitorWidth = width, monitorHeight = height;
            if (host.monitorSize) host.monitorSize(&monitorWidth, &monitorHeight);
            if (host.placeWindow)
                host.placeWindow((monitorWidth - width) / 2, (monitorHeight - height) / 2, width, height);
        }
        // The swap chain takes the size the window really got.
        if (host.clientSize) host.clientSize(&width, &height);
        // A minimised window reports a client size of 0 x 0, which is no use for a back buffer, so
        // the previous size stays.
        if (width > 0 && height > 0) {
            d.clientWidth = d.backBufferWidth = width;
            d.clientHeight = d.backBufferHeight = height;
        }
        GR_D3D_Create_Swap_Chain(d.backBufferWidth, d.backBufferHeight, d.flags);
        if (host.keepOnDisplay) host.keepOnDisplay();
    } else {
        if (!staying) {
            if (host.setWindowStyle) host.setWindowStyle(true);
            int32_t width = d.backBufferWidth, height = d.backBufferHeight;
            if (host.monitorSize && host.monitorSize(&width, &height)) {
                d.backBufferWidth = d.clientWidth = d.displayWidth = width;
                d.backBufferHeight = d.clientHeight = d.displayHeight = height;
            }
            // The pending size is stored as the windowed one, so it is not lost when the pending
            // fields are cleared at the end but used on leaving fullscreen.
            if (pending) {
                d.windowedWidth = d.pendingWidth;
                d.windowedHeight = d.pendingHeight;
            }
        }
        // A desktop-fullscreen window covers its display wherever it was placed: no centring.
        GR_D3D_Create_Swap_Chain(d.backBufferWidth, d.backBufferHeight, d.flags);
    }
    // The mark holds for one call; the next change of size centres the window unless
    // GR_Display_Set_Pending_Size sets it again.
    d.userSized = false;
    GR_Frame_Target_Recreate();
    GR_Set_Screen_Size(d.backBufferWidth, d.backBufferHeight);
    GR_D3D_Clear(0, 1.0f, 0, 7);
    if (!staying) d.pendingWidth = d.pendingHeight = -1;
}

// Gives a window its pending size at once and leaves the swap chain alone. The pending size is not
// cleared, so GR_Display_Apply_Window_Mode can still bring the back buffer to it.
void GR_Apply_Window_Size() {
    const DisplayState& d = g_Display;
    if (d.fullscreenRequested || d.fullscreenActive || d.pendingWidth == -1) return;
    if (g_DisplayHost.setWindowSize) g_DisplayHost.setWindowSize(d.pendingWidth, d.pendingHeight);
    GR_Set_Screen_Size(d.pendingWidth, d.pendingHeight);
}

// Only notes the size; -1 stands for none. Setting userSized makes the later change resize the
// window where it is instead of centring it.
void GR_Display_Set_Pending_Size(int32_t width, int32_t height) {
    g_Display.pendingWidth = width;
    g_Display.pendingHeight = height;
    g_Display.userSized = true;
}

// Records the wish and returns whether it changed anything; GR_Display_Apply_Window_Mode does the
// switch. On the way into fullscreen the back buffer's size is saved here, because it is about to
// be replaced by the monitor's.
bool GR_Display_Request_Fullscreen(bool fullscreen) {
    DisplayState& d = g_Display;
    if (d.fullscreenRequested == fullscreen) return false;
    if (!d.fullscreenRequested && d.backBufferWidth > 0 && d.backBufferHeight > 0) {
        d.windowedWidth = d.backBufferWidth;
        d.windowedHeight = d.backBufferHeight;
    }
    d.fullscreenRequested = fullscreen;
    return true;
}

bool GR_Display_Fullscreen_Requested() { return g_Display.fullscreenRequested; }

// The request changes at once but fullscreenActive follows with the swap chain, so both must be
// off. In between, this is false even though a window may have been asked for.
bool GR_Display_Is_Windowed() { return !g_Display.fullscreenRequested && !g_Display.fullscreenActive; }

// Drops everything made from the lost device and opens a new one with the stored size and flags.
// Texture records stay in place: the forced eviction releases their device objects, even of
// textures marked to be kept, and they are made again on use. If no device can be opened,
// deviceReady stays false and the target and viewport are not restored.
void GR_D3D_Recover_Device() {
    DisplayState& d = g_Display;
    ReleaseBackBuffer();
    SafeRelease(d.swapChain);
    UnbindRenderTargets();
    if (d.context) d.context->Flush();
    if (g_DisplayHost.freeSurfaces) g_DisplayHost.freeSurfaces();
    SafeRelease(d.context);
    SafeRelease(d.device);
    GR_Default_Textures_Free();
    GR_D3D_Release_Builtin_Shaders();
    GR_Shader_ReleaseAll();
    GR_D3D_Evict_All_Textures(true);
    GR_D3D_StateManager_Release();
    d.deviceReady = false;
    if (!OpenDevice(d.swapChainWidth, d.swapChainHeight, d.flags)) return;
    // The new context has nothing bound: the frame's target and the viewport go back.
    GR_RenderTarget_Bind();
    GR_D3D_Set_Viewport(g_Viewport.x, g_Viewport.y, g_Viewport.width, g_Viewport.height);
}

// Shuts the device down with the context and device released last, after the objects made from
// them. Textures and surfaces are evicted only when both exist; the releases after that block
// cover the case of just one being there. Clearing sceneBegun lets a later device begin its first
// frame.
void GR_D3D_Release_Device() {
    DisplayState& d = g_Display;
    GR_Default_Textures_Free();
    GR_D3D_Release_Builtin_Shaders();
    GR_Shader_ReleaseAll();
    GR_D3D_StateManager_Release();
    ReleaseBackBuffer();
    SafeRelease(d.swapChain);
    if (d.context && d.device) {
        UnbindRenderTargets();
        d.context->Flush();
        if (g_DisplayHost.freeSurfaces) g_DisplayHost.freeSurfaces();
        GR_D3D_Evict_All_Textures(true);
        SafeRelease(d.context);
        SafeRelease(d.device);
    }
    SafeRelease(d.context);
    SafeRelease(d.device);
    d.deviceReady = false;
    d.sceneBegun = false;
}

// Lets a caller rely on the present for pacing. Three blocking presents in a row are needed, so
// one slow present is not mistaken for vertical sync.
bool GR_D3D_PresentBlocks() {
    const bool fallback = g_DisplayHost.vsyncFallback && *g_DisplayHost.vsyncFallback;
    return g_Display.swapChain && !g_Display.deviceLostReported && !fallback && g_Display.blockingPresents >= 3;
}

// Limits the drawing size to the client area and returns early if nothing changes, which spares a
// flush. The client size must be up to date before the call, or a growing window would be held to
// its old size.
void GR_Set_Screen_Size(int32_t width, int32_t height) {
    DisplayState& d = g_Display;
    width = std::min(width, d.clientWidth);
    height = std::min(height, d.clientHeight);
    if (width == d.drawingWidth && height == d.drawingHeight) return;
    d.drawingWidth = width;
    d.drawingHeight = height;
    if (d.device) SetFullSizeViewport(width, height);
    GR_Set_Screen_View(0, 0, float(width), float(height), 0);
}

void GR_Get_Screen_Size(int32_t* width, int32_t* height) {
    *width = g_Display.drawingWidth;
    *height = g_Display.drawingHeight;
}

// Builds a view that looks at the middle of the given area from z = -16000. With a near plane of 1
// and a far plane of 32000, depths from -15999 to 16000 are visible. The negative height turns y
// round so that it grows downwards. The angle is in degrees and turns the up vector: 0 gives (0,
// 1, 0) and 90 gives (-1, 0, 0).
void GR_Set_Screen_View(float x, float y, float width, float height, float angle) {
    DisplayState& d = g_Display;
    d.viewX = x;
    d.viewY = y;
    d.viewWidth = width;
    d.viewHeight = height;
    d.viewAngle = angle;
    const float a = -angle * 0.017453292f;
    const float eye[3] = {x + width * 0.5f, y + height * 0.5f, -16000.0f};
    const float target[3] = {eye[0], eye[1], 0.0f};
    const float up[3] = {std::sin(a), std::cos(a), 0.0f};
    float view[16], projection[16];
    GR_Matrix_Build_Look_At(view, eye, target, up);
    GR_Matrix_Build_Ortho(projection, width, -height, 1.0f, 32000.0f);
    GR_D3D_Set_Matrices(nullptr, view, projection);
}

// Draws what is batched under the old viewport before changing it.
void GR_Set_Viewport_Region(int32_t x, int32_t y, int32_t width, int32_t height) {
    GR_VertexBuilder_Flush();
    GR_D3D_Set_Viewport(x, y, width, height);
}

// Only a count the device offers is kept: one of the single bits of the mask, so that a count such
// as 3, which shares a bit with a supported 2, is refused.
void GR_Set_Multisample_Level(int32_t count) {
    const bool single = count > 0 && (count & (count - 1)) == 0;
    // A refused count becomes 0, not the nearest one offered. With a mask of 6, 4 is kept while 8
    // gives 0, as does 1, whose bit is not among the counts that GR_D3D_Init_Display tests.
    g_Display.multisampleLevel = single && (count & g_Display.multisampleMask) != 0 ? count : 0;
}

void GR_Set_VSync(bool on) {
    if (g_DisplayHost.verticalSync) *g_DisplayHost.verticalSync = on;
}

int32_t GR_Window_Get_Width() { return g_Display.clientWidth; }
int32_t GR_Window_Get_Height() { return g_Display.clientHeight; }
int32_t GR_Display_Get_Width() { return g_Display.displayWidth; }
int32_t GR_Display_Get_Height() { return g_Display.displayHeight; }
