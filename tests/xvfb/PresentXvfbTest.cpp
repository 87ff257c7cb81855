// What a real window shows after each present: the back buffer's pixels, whether the present copied
// them or found the window showing them already. Without an X display every test is skipped.
#include "support/RunnerProcess.h"
#include "xvfb/XvfbGameTest.h"

#include "core/frame/Window.h"
#include "graphics/device/Display.h"
#include "platform/window/GameWindowNative.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
// After the test framework, whose names the X headers' macros would replace.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform;

class PresentXvfbTest : public XvfbGameTest {
protected:
    void SetUp() override {
        BootOnX11();
        if (!game_) return;
        game_->run(2);
        ASSERT_NE(g_Display.swapChain, nullptr);
    }

    // The back buffer as RGBA rows from the top.
    std::vector<uint8_t> BackBuffer() {
        std::vector<uint8_t> rgba;
        UINT width = 0, height = 0;
        EXPECT_TRUE(SwapChain_ReadBackBuffer(g_Display.swapChain, &rgba, &width, &height));
        return rgba;
    }
    // What the window shows on the display, as RGBA rows from the top.
    std::vector<uint8_t> Window() {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(GameWindow_Native(), &info) || info.subsystem != SDL_SYSWM_X11) return {};
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(GameWindow_Native(), &width, &height);
        XSync(info.info.x11.display, False);
        XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, unsigned(width), unsigned(height),
                                  AllPlanes, ZPixmap);
        if (!image) return {};
        std::vector<uint8_t> rgba;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                rgba.insert(rgba.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel), 0xff});
            }
        XDestroyImage(image);
        return rgba;
    }
    void Clear(float r, float g, float b) {
        const float colour[4] = {r, g, b, 1};
        g_Display.context->ClearRenderTargetView(g_Display.backBufferView, colour);
    }
};

TEST_F(PresentXvfbTest, TheWindowShowsTheBackBufferAfterEveryPresent) {
    ID3D11Texture2D* back = nullptr;
    ASSERT_EQ(g_Display.swapChain->GetBuffer(0, &back), S_OK);
    D3D11_TEXTURE2D_DESC desc;
    back->GetDesc(&desc);
    const std::vector<uint32_t> green(size_t(16) * 16, 0xff00ff00);
    const D3D11_BOX box{8, 8, 0, 24, 24, 1};
    // A picture of the back buffer's size, as the runner's frame target, copied whole into it.
    std::vector<uint32_t> stripes(size_t(desc.Width) * desc.Height);
    for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = (i / 7) % 2 ? 0xff2080c0 : 0xffc08020;
    D3D11_TEXTURE2D_DESC pictureDesc = desc;
    pictureDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    const D3D11_SUBRESOURCE_DATA initial{stripes.data(), desc.Width * 4, 0};
    ID3D11Texture2D* picture = nullptr;
    ASSERT_EQ(g_Display.device->CreateTexture2D(&pictureDesc, &initial, &picture), S_OK);
    // Each frame is made on the back buffer, then presented; the window is hidden and shown again
    // (dropping what it showed) before the frames that say so.
    enum Make { kRed, kNothing, kRedThenBlue, kBlueAndPart, kBlue, kCopied };
    const struct {
        const char* frame;
        Make make;
        bool hideFirst;
    } kFrames[] = {
        {"cleared red", kRed, false},
        {"cleared red again", kRed, false},
        {"not touched", kNothing, false},
        {"cleared twice, blue last", kRedThenBlue, false},
        {"partly written", kBlueAndPart, false},
        {"the same again after the window was hidden", kNothing, true},
        {"cleared blue after the window was hidden", kBlue, true},
        {"copied whole from a picture", kCopied, false},
        {"copied again from the same picture", kCopied, false},
        {"cleared red after the copies", kRed, false},
    };
    for (const auto& frame : kFrames) {
        SCOPED_TRACE(frame.frame);
        if (frame.hideFirst) {
            SDL_HideWindow(GameWindow_Native());
            SDL_ShowWindow(GameWindow_Native());
            Run_PumpMessages();
        }
        switch (frame.make) {
        case kRed: Clear(1, 0, 0); break;
        case kNothing: break;
        case kRedThenBlue:
            Clear(1, 0, 0);
            Clear(0, 0, 1);
            break;
        case kBlueAndPart:
            Clear(0, 0, 1);
            g_Display.context->UpdateSubresource(back, 0, &box, green.data(), 16 * 4, 0);
            break;
        case kBlue: Clear(0, 0, 1); break;
        case kCopied: g_Display.context->CopySubresourceRegion(back, 0, 0, 0, 0, picture, 0, nullptr); break;
        }
        ASSERT_EQ(g_Display.swapChain->Present(0, 0), S_OK);
        glFinish();
        const std::vector<uint8_t> shown = Window();
        ASSERT_EQ(shown.size(), size_t(desc.Width) * desc.Height * 4);
        const std::vector<uint8_t> expected = BackBuffer();
        EXPECT_TRUE(shown == expected);
    }
    picture->Release();
    back->Release();
}

}  // namespace
