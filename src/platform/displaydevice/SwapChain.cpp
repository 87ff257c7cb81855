#include "platform/displaydevice/DeviceRecord.h"
#include "platform/displaydevice/FrameDump.h"

#include "platform/window/GameWindow.h"
#include "platform/window/GameWindowNative.h"
#include "platform/images/PngEncoder.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

// Waits for the next multiple of the refresh period on the monotonic clock.
class MonotonicRefreshClock final : public RefreshClock {
public:
    void WaitForVBlank(float hertz) override {
        const int64_t period = int64_t(1e9 / double(hertz));
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const int64_t at = (int64_t(now.tv_sec) * 1000000000 + now.tv_nsec) / period * period + period;
        const timespec due = {time_t(at / 1000000000), long(at % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
        }
    }
};

struct PresentState {
    MonotonicRefreshClock monotonic;
    RefreshClock* clock = &monotonic;
    uint64_t presents = 0;  // since the process started
};
PresentState s_present;

// The display rate; 60 when the system does not tell, as offscreen and virtual displays do not.
float RefreshRate() {
    const float rate = Display_GetRefreshRate();
    return rate > 0 ? rate : 60.0f;
}

void CopyText(char16_t* to, size_t capacity, const char* from) {
    size_t i = 0;
    for (; from && from[i] && i + 1 < capacity; ++i) to[i] = char16_t(static_cast<unsigned char>(from[i]));
    to[i] = 0;
}

}  // namespace

uint64_t DisplayDevice_GetPresentCount() { return s_present.presents; }

void DisplayDevice_SetRefreshClock(RefreshClock* clock) { s_present.clock = clock ? clock : &s_present.monotonic; }

HRESULT ID3D11Device::QueryInterface(IDXGIDevice** out) {
    if (!out) return E_INVALIDARG;
    *out = new IDXGIDevice(record_);
    return S_OK;
}

HRESULT IDXGIDevice::GetAdapter(IDXGIAdapter** out) {
    if (!out) return E_INVALIDARG;
    *out = new IDXGIAdapter(record_);
    return S_OK;
}

HRESULT IDXGIAdapter::GetParent(IDXGIFactory** out) {
    if (!out) return E_INVALIDARG;
    *out = new IDXGIFactory(record_);
    return S_OK;
}

HRESULT IDXGIAdapter::GetDesc(DXGI_ADAPTER_DESC* desc) {
    if (!desc) return E_INVALIDARG;
    *desc = {};
    if (!Usable()) return DXGI_ERROR_DEVICE_REMOVED;
    CopyText(desc->Description, std::size(desc->Description), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return S_OK;
}

HRESULT IDXGIAdapter::EnumOutputs(UINT index, IDXGIOutput** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (index >= Display_GetAll().size()) return DXGI_ERROR_NOT_FOUND;
    *out = new IDXGIOutput(record_, int(index));
    return S_OK;
}

HRESULT IDXGIOutput::GetDesc(DXGI_OUTPUT_DESC* desc) {
    if (!desc) return E_INVALIDARG;
    *desc = {};
    const std::vector<ScreenRect> displays = Display_GetAll();
    if (size_t(display_) >= displays.size()) return DXGI_ERROR_NOT_FOUND;
    const ScreenRect& r = displays[size_t(display_)];
    CopyText(desc->DeviceName, std::size(desc->DeviceName), SDL_GetDisplayName(display_));
    desc->DesktopCoordinates = {r.x, r.y, r.x + r.width, r.y + r.height};
    desc->AttachedToDesktop = 1;
    return S_OK;
}

HRESULT IDXGIOutput::WaitForVBlank() {
    s_present.clock->WaitForVBlank(RefreshRate());
    return S_OK;
}

HRESULT IDXGIFactory::CreateSwapChain(ID3D11Device* device, DXGI_SWAP_CHAIN_DESC* desc, IDXGISwapChain** out) {
    if (out) *out = nullptr;
    if (!device || !desc || !out) return E_INVALIDARG;
    if (!Usable() || record_->lost) return DXGI_ERROR_DEVICE_REMOVED;
    auto* chain = new IDXGISwapChain(record_, device, *desc);
    if (const HRESULT hr = chain->MakeBackBuffer(); FAILED(hr)) {
        chain->Release();
        return hr;
    }
    // Fullscreen is the desktop's own mode: nothing can occlude it.
    if (!desc->Windowed) SDL_SetWindowFullscreen(GameWindow_Native(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    *out = chain;
    return S_OK;
}

HRESULT IDXGIFactory::MakeWindowAssociation(void*, UINT) { return S_OK; }

IDXGISwapChain::IDXGISwapChain(std::shared_ptr<DeviceRecord> record, ID3D11Device* device,
                               const DXGI_SWAP_CHAIN_DESC& desc)
    : DeviceObject(std::move(record)), desc_(desc), device_(device) {
    device_->AddRef();
    glGenFramebuffers(1, &readFramebuffer_);
}

IDXGISwapChain::~IDXGISwapChain() {
    SafeRelease(backBuffer_);
    SafeRelease(device_);
}

void IDXGISwapChain::FreeGl() {
    if (readFramebuffer_) glDeleteFramebuffers(1, &readFramebuffer_);
}

HRESULT IDXGISwapChain::MakeBackBuffer() {
    SafeRelease(backBuffer_);
    // A size of 0 takes the window's client size.
    int w = 0, h = 0;
    SDL_GetWindowSize(GameWindow_Native(), &w, &h);
    if (desc_.BufferDesc.Width == 0) desc_.BufferDesc.Width = UINT(std::max(w, 1));
    if (desc_.BufferDesc.Height == 0) desc_.BufferDesc.Height = UINT(std::max(h, 1));
    D3D11_TEXTURE2D_DESC texture = {};
    texture.Width = desc_.BufferDesc.Width;
    texture.Height = desc_.BufferDesc.Height;
    texture.MipLevels = 1;
    texture.ArraySize = 1;
    texture.Format = DXGI_FORMAT_B8G8R8A8_UNORM;
    texture.SampleDesc = {1, 0};
    texture.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    const HRESULT made = device_->CreateTexture2D(&texture, nullptr, &backBuffer_);
    if (backBuffer_) backBuffer_->backBuffer_ = true;
    return made;
}

HRESULT IDXGISwapChain::GetBuffer(UINT index, ID3D11Texture2D** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (index != 0 || !backBuffer_) return DXGI_ERROR_INVALID_CALL;
    backBuffer_->AddRef();
    *out = backBuffer_;
    return S_OK;
}

// A removed or reset device stays lost until a new one is made; other codes fail only this call.
HRESULT IDXGISwapChain::InjectedFailure(HRESULT code, HRESULT reason) {
    if (code == DXGI_ERROR_DEVICE_REMOVED || code == DXGI_ERROR_DEVICE_RESET) {
        record_->lost = true;
        record_->removedReason = reason;
    }
    return code;
}

HRESULT IDXGISwapChain::ResizeBuffers(UINT, UINT width, UINT height, DXGI_FORMAT, UINT) {
    if (const auto [code, reason] = DeviceRecord_TakeInjectedLoss(); FAILED(code)) return InjectedFailure(code, reason);
    if (!Usable() || record_->lost) return DXGI_ERROR_DEVICE_REMOVED;
    // Every reference to the old buffer must be gone, as only then can it be replaced.
    if (backBuffer_) {
        backBuffer_->AddRef();
        if (backBuffer_->Release() > 1) return DXGI_ERROR_INVALID_CALL;
    }
    desc_.BufferDesc.Width = width;
    desc_.BufferDesc.Height = height;
    return MakeBackBuffer();
}

HRESULT IDXGISwapChain::SetFullscreenState(BOOL fullscreen, IDXGIOutput*) {
    if (!Usable() || record_->lost) return DXGI_ERROR_DEVICE_REMOVED;
    desc_.Windowed = !fullscreen;
    return SDL_SetWindowFullscreen(GameWindow_Native(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0
               ? S_OK
               : DXGI_ERROR_NOT_CURRENTLY_AVAILABLE;
}

HRESULT IDXGISwapChain::Present(UINT syncInterval, UINT) {
    if (const auto [code, reason] = DeviceRecord_TakeInjectedLoss(); FAILED(code)) return InjectedFailure(code, reason);
    if (!Usable() || record_->lost) return DXGI_ERROR_DEVICE_REMOVED;
    if (!backBuffer_) return DXGI_ERROR_INVALID_CALL;
    ++s_present.presents;
    if (const char* path = FrameDump_PathForNextPresent(); path && !SwapChain_WriteBackBufferPng(this, path)) {
        std::fprintf(stderr, "RUNNER_DUMP_FRAME: cannot write %s\n", path);
    }
    // What is presented is the frame's pixels: a clear still pending on the back buffer is made,
    // or the source of a copy into it still waiting is shown instead.
    ID3D11Texture2D* const shownTexture = DeviceAccess::PresentedTexture(record_->immediate, backBuffer_);
    SDL_Window* window = GameWindow_Native();
    // The interval paces nothing on offscreen or virtual displays; the refresh clock does. It is
    // context state, so it is only sent when it changes.
    const int interval = syncInterval ? 1 : 0;
    if (interval != swapInterval_) {
        SDL_GL_SetSwapInterval(interval);
        swapInterval_ = interval;
    }
    // The back buffer is what presents and frame dumps read; the window only shows it.
    if (!GameWindow_HasScreen()) return S_OK;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    // A window that shows the back buffer's pixels already keeps them: without a GPU the copy to
    // the window and the swap cost more than many a frame's drawing.
    const Shown shown{backBuffer_->content_, w, h, GameWindow_ShownLostCount()};
    if (shown == shown_) return S_OK;
    shown_ = shown;
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           DeviceAccess::TextureName(shownTexture), 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDrawBuffer(GL_BACK);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The window's rows run bottom up: the top of the back buffer goes to its top.
    const GLint bw = GLint(desc_.BufferDesc.Width), bh = GLint(desc_.BufferDesc.Height);
    glBlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT, bw == w && bh == h ? GL_NEAREST : GL_LINEAR);
    glEnable(GL_SCISSOR_TEST);
    SDL_GL_SwapWindow(window);
    DeviceAccess::MarkContextDirty(record_->immediate);
    return S_OK;
}

HRESULT IDXGISwapChain::GetContainingOutput(IDXGIOutput** out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    const int display = SDL_GetWindowDisplayIndex(GameWindow_Native());
    if (display < 0) return DXGI_ERROR_NOT_FOUND;
    *out = new IDXGIOutput(record_, display);
    return S_OK;
}

HRESULT IDXGISwapChain::GetDesc(DXGI_SWAP_CHAIN_DESC* desc) {
    if (!desc) return E_INVALIDARG;
    *desc = desc_;
    return S_OK;
}

bool SwapChain_ReadBackBuffer(IDXGISwapChain* chain, std::vector<uint8_t>* rgba, UINT* width, UINT* height) {
    if (!chain || !chain->backBuffer_ || !chain->record_->Enter()) return false;
    const UINT w = chain->desc_.BufferDesc.Width, h = chain->desc_.BufferDesc.Height;
    rgba->assign(size_t(w) * h * 4, 0);
    DeviceAccess::MakePendingClear(chain->record_->immediate, chain->backBuffer_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, chain->readFramebuffer_);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           DeviceAccess::TextureName(chain->backBuffer_), 0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    *width = w;
    *height = h;
    return true;
}

bool SwapChain_WriteBackBufferPng(IDXGISwapChain* chain, const char* path) {
    std::vector<uint8_t> rgba;
    UINT w = 0, h = 0;
    if (!SwapChain_ReadBackBuffer(chain, &rgba, &w, &h)) return false;
    // The window shows the back buffer's colours and never its alpha: a game that copies a
    // transparent picture over part of the frame leaves alpha 0 there, which is no hole on screen.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 0xff;
    return Png_WriteRgbaFile(path, w, h, rgba.data());
}

}  // namespace platform
