#pragma once

#include "platform/displaydevice/DisplayDevice.h"

#include <cstdint>

struct DeviceTexture;

// The display device of the game window: device, context and swap chain, the frame's begin and
// end, the paced vertical-sync wait, present, resize and reset, recovery from a lost device, the
// failure report of device calls, and the drawing size with its full-size view. Main thread only.

// What the runner core owns and the display reads or drives: the window's state, the frame
// pacing values and the services of the loop. Filled by the core before GR_D3D_Init_Display.
struct DisplayHost {
    int32_t* resetCountdown = nullptr;  // frames until a pending display reset; 1 = this frame
    const bool* focus = nullptr;
    bool* verticalSync = nullptr;
    bool* vsyncFallback = nullptr;       // vertical-sync timing found unusable
    float* refreshRate = nullptr;        // display refresh rate, Hz
    const int32_t* targetRate = nullptr;        // frames per second wanted
    const int32_t* vblanksPerFrame = nullptr;   // 0 when the frame wait is not matched to vsync
    const uint8_t* timingMethod = nullptr;      // 0 forces sleep timing
    void (*showWindow)() = nullptr;
    void (*pumpMessages)() = nullptr;
    void (*messageBox)(const char* text) = nullptr;  // top-most box, or the console when quiet
    int64_t (*runIdleTasks)(int64_t budget) = nullptr;  // returns the budget left
    void (*sleep)(int64_t microseconds, bool precise) = nullptr;
    // The client size the window really has, which the window manager may have bent.
    bool (*clientSize)(int32_t* width, int32_t* height) = nullptr;
    bool (*monitorSize)(int32_t* width, int32_t* height) = nullptr;
    // The client size of a windowed window, its top-left corner kept.
    void (*setWindowSize)(int32_t width, int32_t height) = nullptr;
    // The client area of a windowed window placed on the desktop.
    void (*placeWindow)(int32_t x, int32_t y, int32_t width, int32_t height) = nullptr;
    // The window's style: the fullscreen one, or its windowed one.
    void (*setWindowStyle)(bool fullscreen) = nullptr;
    // Brings a window that lies on no display back onto one.
    void (*keepOnDisplay)() = nullptr;
    void (*freeSurfaces)() = nullptr;    // every surface, before the device goes
};
extern DisplayHost g_DisplayHost;

inline constexpr int kVBlankRing = 60;

struct DisplayState {
    platform::ID3D11Device* device = nullptr;
    platform::ID3D11DeviceContext* context = nullptr;
    platform::D3D_FEATURE_LEVEL featureLevel{};
    bool deviceReady = false;
    bool deviceLostReported = false;  // further failures stay silent until a new device
    platform::IDXGISwapChain* swapChain = nullptr;
    platform::ID3D11Texture2D* backBuffer = nullptr;
    platform::ID3D11RenderTargetView* backBufferView = nullptr;
    // The depth-stencil buffer drawing into the back buffer uses; made and sized with it.
    platform::ID3D11Texture2D* backBufferDepth = nullptr;
    platform::ID3D11DepthStencilView* backBufferDepthView = nullptr;
    platform::DXGI_ADAPTER_DESC adapter{};
    uint32_t flags = 0;  // the game's start-up flags
    int32_t swapChainWidth = 0, swapChainHeight = 0;
    int32_t backBufferWidth = 0, backBufferHeight = 0;
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t drawingWidth = 0, drawingHeight = 0;
    int32_t displayWidth = 0, displayHeight = 0;
    // The mode the game asked for, which the reset applies; fullscreenActive is what it got.
    bool fullscreenRequested = false, fullscreenActive = false;
    int32_t pendingWidth = -1, pendingHeight = -1;
    int32_t windowedWidth = 0, windowedHeight = 0;
    int32_t startupWidth = -1, startupHeight = -1;
    bool userSized = false;
    bool swapChainResizing = false;
    float compositorRefreshRate = 60.0f;
    int64_t vblankRing[kVBlankRing] = {};
    int32_t ringWrite = 0, ringRead = 0, overLongCount = 0;
    int64_t lastFrameTime = -1, previousFrameTime = -1;
    int64_t drift = 0;
    int64_t vsyncWaitTime = 0, presentTime = 0;
    int32_t multisampleLevel = 0, multisampleMask = 0;
    bool sceneBegun = false;
    bool firstShowPending = false;
    bool linearFiltering = false, keepAspect = false;
    // The screen view last set: rectangle and angle in degrees.
    float viewX = 0, viewY = 0, viewWidth = 0, viewHeight = 0, viewAngle = 0;
    // Presents in a row that took most of a refresh period: what tells that presents block.
    int32_t blockingPresents = 0;
};
extern DisplayState g_Display;

// Start-up flag bits.
inline constexpr uint32_t DISPLAY_FLAG_FULLSCREEN = 0x1;
inline constexpr uint32_t DISPLAY_FLAG_VSYNC = 0x2;
inline constexpr uint32_t DISPLAY_FLAG_LINEAR_FILTER = 0x8;
inline constexpr uint32_t DISPLAY_FLAG_KEEP_ASPECT = 0x10;
inline constexpr uint32_t DISPLAY_FLAG_SHOW_ONCE = 0x4000;

// Start-up: device, swap chain and default textures at the size, world matrix, render states,
// the cleared target, the full-size view and the white texture. False when no device can be made
// (the failure has been reported).
bool GR_D3D_Init(int32_t width, int32_t height, uint32_t flags);
// Shutdown: the white texture, then everything of the device.
void GR_D3D_Terminate();
// The end of the display-reset countdown: surfaces freed, swap chain and frame target at the new
// size, the target cleared and the render states sent again.
bool GR_Display_Full_Reset();
// The 1 x 1 white texture primitives draw with: its texture index and record.
int32_t GR_White_Texture_Index();
DeviceTexture* GR_White_Texture();

bool GR_D3D_Init_Display(int32_t width, int32_t height, uint32_t flags);
bool GR_D3D_Create_Device();
void GR_D3D_Create_Swap_Chain(int32_t width, int32_t height, uint32_t flags);
bool GR_D3D_Start_Frame();
bool GR_D3D_Finish_Frame(bool present);
void GR_D3D_Begin_Scene();
void GR_D3D_End_Scene();
bool GR_D3D_Present();
// True when it did not wait for a vertical blank.
bool GR_D3D_Wait_VSync();
// The frame target onto the back buffer: copied when both have one size, else one full-screen quad.
void GR_D3D_Blit_Frame_Target();
// Copies the whole of `from` onto `to` on the device after the pending batch, when a copy writes
// what a 1:1 opaque draw of it would: both of one size, single-sampled, of formats the device
// copies between. False (nothing done) otherwise.
bool GR_D3D_Copy_Whole_Texture(platform::ID3D11Texture2D* to, platform::ID3D11Texture2D* from);
bool GR_Display_Reset();
void GR_Display_Apply_Window_Mode();
// A countdown frame before the reset: a pending size goes to a windowed window at once, and the
// drawing size follows; the swap chain waits for the reset.
void GR_Apply_Window_Size();
// A size for the next reset (-1, -1 for none), given by the user or the game: the window stays
// where it is.
void GR_Display_Set_Pending_Size(int32_t width, int32_t height);
// Asks for fullscreen or windowed mode; false, changing nothing, when that is already asked for.
// Leaving windowed mode remembers the back-buffer size to come back to.
bool GR_Display_Request_Fullscreen(bool fullscreen);
bool GR_Display_Fullscreen_Requested();
// Whether the window is windowed: neither asked to be nor still fullscreen.
bool GR_Display_Is_Windowed();
void GR_D3D_Recover_Device();
void GR_D3D_Release_Device();
// Whether presents are seen to wait for the vertical blank: never without a device or while it
// is lost, nor when vertical-sync timing was given up.
bool GR_D3D_PresentBlocks();

// Reports a failed device call (nothing for a success, nor after a lost device was reported):
// the call and where it was made, with the lost device's reason.
void GR_D3D_Check_HResult(platform::HRESULT hr, const char* call, const char* path, int line);
#define GR_D3D_CHECK(hr, call) GR_D3D_Check_HResult((hr), (call), __FILE__, __LINE__)

void GR_Set_Screen_Size(int32_t width, int32_t height);
void GR_Get_Screen_Size(int32_t* width, int32_t* height);
void GR_Set_Screen_View(float x, float y, float width, float height, float angle);
void GR_Set_Viewport_Region(int32_t x, int32_t y, int32_t width, int32_t height);
void GR_Set_Multisample_Level(int32_t count);
void GR_Set_VSync(bool on);
int32_t GR_Window_Get_Width();
int32_t GR_Window_Get_Height();
int32_t GR_Display_Get_Width();
int32_t GR_Display_Get_Height();
