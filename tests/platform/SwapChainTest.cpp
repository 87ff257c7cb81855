/*
 * Drives the display device through its D3D11 and DXGI interfaces and checks the results by
 * reading pixels or raw bytes back. The swap chain tests cover presenting, device loss, frame
 * dumps, delayed copies, resizing and vertical blanks; the others use only the base fixture, for
 * device creation, formats, multisampling, copies and culling. The swap chain fixture holds one
 * view of the back buffer, which has to be unbound and released before the chain can be resized.
 * Switches such as the injected loss or the refresh clock are set through free functions, outside
 * the fixture's members.
 */
#include "DeviceFixture.h"

#include "platform/displaydevice/FrameDump.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace devicetest {
namespace {

// Pixels are packed with red in the lowest byte and alpha in the highest, so 0xff0000ff is opaque
// red.
constexpr uint32_t kRed = 0xff0000ff, kGreen = 0xff00ff00, kBlue = 0xffff0000, kWhite = 0xffffffff;

// Fills all three 4 x 4 matrices, stored one after another as 16 floats each, with the identity,
// so the vertices used with them are given directly in clip space.
Constants IdentityConstants() {
    Constants c;
    for (int m = 0; m < 3; ++m) {
        const auto identity = Identity();
        std::copy(identity.begin(), identity.end(), c.matrices.begin() + 16 * m);
    }
    return c;
}

// A swap chain on the window, its back buffer bound as the render target.
class SwapChainTest : public DeviceTest {
protected:
    // The base fixture goes first because the chain is made from its device.
    void SetUp() override {
        DeviceTest::SetUp();
        MakeSwapChain();
    }
    // The chain goes before the base fixture takes down the device it was made from.
    void TearDown() override {
        ReleaseSwapChain();
        DeviceTest::TearDown();
    }
    // Walks from the device to its adapter and on to the factory that owns the adapter, since a
    // swap chain has to come from the factory its device belongs to. It returns void because the
    // ASSERT macros need that.
    void MakeSwapChain() {
        IDXGIDevice* dxgi = nullptr;
        IDXGIAdapter* adapter = nullptr;
        IDXGIFactory* factory = nullptr;
        ASSERT_EQ(device_->QueryInterface(&dxgi), S_OK);
        ASSERT_EQ(dxgi->GetAdapter(&adapter), S_OK);
        ASSERT_EQ(adapter->GetParent(&factory), S_OK);
        DXGI_SWAP_CHAIN_DESC desc = {};
        // The buffer stores blue first, while the textures drawn and copied into it in these tests
        // are mostly red first.
        desc.BufferDesc = {kSize, kSize, {0, 1}, DXGI_FORMAT_B8G8R8A8_UNORM, 0, 0};
        desc.SampleDesc = {1, 0};
        desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
        desc.BufferCount = 1;
        desc.Windowed = 1;
        ASSERT_EQ(factory->CreateSwapChain(device_, &desc, &chain_), S_OK);
        SafeRelease(factory);
        SafeRelease(adapter);
        SafeRelease(dxgi);
        BindBackBuffer();
    }
    // Makes backView_ for the current buffer and binds it. Any earlier view has to be released
    // before the call, as the pointer is overwritten.
    void BindBackBuffer() {
        ID3D11Texture2D* buffer = nullptr;
        ASSERT_EQ(chain_->GetBuffer(0, &buffer), S_OK);
        ASSERT_EQ(device_->CreateRenderTargetView(buffer, nullptr, &backView_), S_OK);
        // The view keeps its own reference to the buffer, so from here on the view is what holds
        // it.
        buffer->Release();
        context_->OMSetRenderTargets(1, &backView_, nullptr);
    }
    // Unbinds before releasing, because the context holds a reference to a bound target and would
    // keep the back buffer alive.
    void ReleaseSwapChain() {
        if (context_) context_->OMSetRenderTargets(0, nullptr, nullptr);
        SafeRelease(backView_);
        SafeRelease(chain_);
    }
    // Four quadrants from a point-sampled 2 x 2 texture over the back buffer.
    void DrawQuadrants() {
        // Row by row from the top: red and green above, blue and white below. Point sampling keeps
        // the quadrants pure, so a corner pixel can be compared exactly.
        const uint32_t texels[4] = {kRed, kGreen, kBlue, kWhite};
        ID3D11Texture2D* texture = MakeTexture(2, 2, DXGI_FORMAT_R8G8B8A8_UNORM, texels, D3D11_BIND_SHADER_RESOURCE);
        UseTexture(MakeView(texture));
        UsePair(BuiltinShader::Textured2D, IdentityConstants());
        DrawVertices(Quad2D(-1, 1, 1, -1, 0.5f, kWhite), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
        texture->Release();
    }
    testimage::Image BackBuffer() {
        testimage::Image image;
        // EXPECT, not ASSERT, since a fatal assertion cannot return from a function that has a
        // value to give back.
        EXPECT_TRUE(SwapChain_ReadBackBuffer(chain_, &image.rgba, &image.width, &image.height));
        return image;
    }

    IDXGISwapChain* chain_ = nullptr;
    // An owned reference; while it lives, ResizeBuffers is refused.
    ID3D11RenderTargetView* backView_ = nullptr;
};

TEST_F(SwapChainTest, AnInjectedLossReportsItsCodeAndReasonAndARecreatedDeviceDrawsTheSamePixels) {
    DrawQuadrants();
    ASSERT_EQ(chain_->Present(0, 0), S_OK);
    // A copy in ordinary memory, so it outlives the device and can be compared with the new
    // device's frame.
    const testimage::Image before = BackBuffer();
    EXPECT_EQ(before.At(0, 0), kRed);
    EXPECT_EQ(before.At(63, 63), kWhite);

    // The first code is what calls return from now on; the second is the reason the device gives
    // when asked.
    DisplayDevice_InjectLoss(DXGI_ERROR_DEVICE_REMOVED, DXGI_ERROR_DEVICE_HUNG);
    EXPECT_EQ(chain_->Present(0, 0), DXGI_ERROR_DEVICE_REMOVED);
    EXPECT_EQ(device_->GetDeviceRemovedReason(), DXGI_ERROR_DEVICE_HUNG);
    // A lost device makes nothing until it is made anew.
    const D3D11_BUFFER_DESC desc = {16, D3D11_USAGE_DEFAULT, D3D11_BIND_CONSTANT_BUFFER, 0, 0, 0};
    ID3D11Buffer* buffer = nullptr;
    EXPECT_EQ(device_->CreateBuffer(&desc, nullptr, &buffer), DXGI_ERROR_DEVICE_REMOVED);
    // The loss is not used up by the first call that reports it.
    EXPECT_EQ(chain_->Present(0, 0), DXGI_ERROR_DEVICE_REMOVED);

    // Everything made from the lost device goes before the device itself, and the new chain is
    // made only once a new device exists.
    ReleaseSwapChain();
    ReleaseDevice();
    CreateDevice();
    MakeSwapChain();
    DrawQuadrants();
    ASSERT_EQ(chain_->Present(0, 0), S_OK);
    EXPECT_TRUE(testimage::Matches(BackBuffer(), before, {}, "after_recovery"));
}

// RUNNER_DUMP_FRAME for one test: presents are counted from its start, whatever others presented.
struct DumpRequest {
    // Takes the present's number, a colon and the path, as in "2:/tmp/a.png". The variable is set
    // before the restart, so the count starts with the request in place.
    explicit DumpRequest(const std::string& value) {
        setenv("RUNNER_DUMP_FRAME", value.c_str(), 1);
        FrameDump_Restart();
    }
    ~DumpRequest() {
        // Cleared before the restart, so that later tests begin with no dump asked for.
        unsetenv("RUNNER_DUMP_FRAME");
        FrameDump_Restart();
    }
};

TEST_F(SwapChainTest, TheDumpedFrameIsTheNamedPresentsBackBuffer) {
    const std::string path = (std::filesystem::temp_directory_path() / "display_device_dump.png").string();
    // A file left by an earlier run would fail the check after the first present, or pass for this
    // run's dump.
    std::filesystem::remove(path);
    const DumpRequest request("2:" + path);
    // The first frame is plain blue and the second has red at the top left, so a dump of the wrong
    // present shows in the pixel check below.
    const float blue[4] = {0, 0, 1, 1};
    context_->ClearRenderTargetView(backView_, blue);
    ASSERT_EQ(chain_->Present(1, 0), S_OK);
    EXPECT_FALSE(std::filesystem::exists(path)) << "only the second present dumps";
    DrawQuadrants();
    ASSERT_EQ(chain_->Present(1, 0), S_OK);
    testimage::Image dumped;
    ASSERT_TRUE(testimage::ReadPng(path, &dumped));
    EXPECT_TRUE(testimage::Matches(dumped, BackBuffer(), {}, "dump"));
    EXPECT_EQ(dumped.At(0, 0), kRed);
    std::filesystem::remove(path);
}

// The window never shows alpha: where a game copied transparent pixels over the frame, the dump
// holds their colour, opaque, as the screen does; the back buffer itself keeps its alpha.
TEST_F(SwapChainTest, TheDumpedFrameIsOpaqueWhereTheBackBufferIsTransparent) {
    const std::string path = (std::filesystem::temp_directory_path() / "display_device_dump_alpha.png").string();
    std::filesystem::remove(path);
    const DumpRequest request("1:" + path);
    const float transparentBlue[4] = {0, 0, 1, 0};
    context_->ClearRenderTargetView(backView_, transparentBlue);
    ASSERT_EQ(chain_->Present(0, 0), S_OK);
    testimage::Image dumped;
    ASSERT_TRUE(testimage::ReadPng(path, &dumped));
    EXPECT_EQ(dumped.At(0, 0), kBlue);
    EXPECT_EQ(dumped.At(dumped.width - 1, dumped.height - 1), kBlue);
    // 0xffff0000 with its top byte masked off is 0x00ff0000: the same blue with alpha 0.
    EXPECT_EQ(BackBuffer().At(0, 0), kBlue & 0x00ffffffu);
    std::filesystem::remove(path);
}

// The runner copies its frame into the back buffer and presents it: the copy waits for the
// present, which shows its source. The back buffer read after the present, or before it, holds what
// a copy made at once leaves, whatever reached the source or the back buffer in between: each
// frame equals the device's with nothing left out.
TEST_F(SwapChainTest, ACopyIntoTheBackBufferLeavesThePixelsOfOneMadeAtOnce) {
    // What happens between the copy into the back buffer and the last present. Each step either
    // changes one end of a waiting copy or reads its result early.
    enum Then { kPresent, kSourceCleared, kReadFirst, kPartWritten, kBackCleared, kCopiedAgain };
    const struct {
        const char* name;
        Then then;
    } kFrames[] = {
        {"presented", kPresent},
        {"its source cleared before the present", kSourceCleared},
        {"read before the present", kReadFirst},
        {"part of the back buffer written before the present", kPartWritten},
        {"the back buffer cleared before the present", kBackCleared},
        {"copied again, unchanged, after a present, then its source cleared", kCopiedAgain},
    };
    // GetBuffer hands out a reference, released at the end of the test.
    ID3D11Texture2D* back = nullptr;
    ASSERT_EQ(chain_->GetBuffer(0, &back), S_OK);
    const float green[4] = {0, 1, 0, 1};
    const std::vector<uint32_t> blue(size_t(8) * 8, kBlue);
    // Left, top, front, then right, bottom, back, with the far sides exclusive: 8 x 8 pixels from
    // (4, 4) to (11, 11). The upload's rows are therefore 8 * 4 = 32 bytes apart.
    const D3D11_BOX box = {4, 4, 0, 12, 12, 1};
    // Draws into a fresh surface, copies that to the back buffer, performs the chosen step,
    // presents and reads back. Using a new source each time keeps one frame's contents out of the
    // next.
    const auto frame = [&](Then then) {
        DrawnSurface source = MakeSurface();
        context_->OMSetRenderTargets(1, &source.target, nullptr);
        DrawQuadrants();
        context_->CopySubresourceRegion(back, 0, 0, 0, 0, source.texture, 0, nullptr);
        testimage::Image early;
        switch (then) {
        case kPresent: break;
        case kSourceCleared: context_->ClearRenderTargetView(source.target, green); break;
        case kReadFirst: early = BackBuffer(); break;
        case kPartWritten: context_->UpdateSubresource(back, 0, &box, blue.data(), 8 * 4, 0); break;
        case kBackCleared: context_->ClearRenderTargetView(backView_, green); break;
        case kCopiedAgain:
            EXPECT_EQ(chain_->Present(0, 0), S_OK);
            context_->CopySubresourceRegion(back, 0, 0, 0, 0, source.texture, 0, nullptr);
            // The second copy repeats what the back buffer already shows, yet it still has to give
            // the picture from before this clear.
            context_->ClearRenderTargetView(source.target, green);
            break;
        }
        EXPECT_EQ(chain_->Present(0, 0), S_OK);
        testimage::Image image = BackBuffer();
        // The early read is appended so that one comparison covers both reads. It is empty in the
        // other cases, and At still finds the presented pixels because they come first.
        image.rgba.insert(image.rgba.end(), early.rgba.begin(), early.rgba.end());
        ReleaseSurface(source);
        return image;
    };
    for (const auto& f : kFrames) {
        SCOPED_TRACE(f.name);
        // The frame with nothing left out is the reference; the same steps are then repeated with
        // leaving out allowed, which is also the setting the loop ends on.
        DisplayDevice_SetLeaveOut(false);
        const testimage::Image made = frame(f.then);
        DisplayDevice_SetLeaveOut(true);
        const testimage::Image waited = frame(f.then);
        // Only a clear of the back buffer after the copy replaces the corner. The partial write
        // starts at (4, 4) and misses it, and clearing the source comes too late to matter.
        EXPECT_EQ(made.At(0, 0), f.then == kBackCleared ? kGreen : kRed);
        EXPECT_EQ(made.rgba, waited.rgba);
    }
    back->Release();
}

TEST_F(SwapChainTest, ResizingNeedsTheOldBufferReleasedAndCanReportALoss) {
    EXPECT_EQ(chain_->ResizeBuffers(2, 32, 16, DXGI_FORMAT_B8G8R8A8_UNORM, 0), DXGI_ERROR_INVALID_CALL)
        << "the back buffer is still held by its view";
    // Starts again from a new chain after the refused resize.
    ReleaseSwapChain();
    MakeSwapChain();
    // The binding counts as a holder too, so the view is unbound as well as released.
    context_->OMSetRenderTargets(0, nullptr, nullptr);
    SafeRelease(backView_);
    // The new size differs from kSize and is not square, so the width and height read back prove
    // both values arrived in the right order.
    ASSERT_EQ(chain_->ResizeBuffers(2, 32, 16, DXGI_FORMAT_B8G8R8A8_UNORM, 0), S_OK);
    // The old view is gone and a resize makes no new one, so the buffer has to be bound again.
    BindBackBuffer();
    const testimage::Image image = BackBuffer();
    EXPECT_EQ(image.width, 32u);
    EXPECT_EQ(image.height, 16u);

    // The view is let go first so that the result is the injected loss and not the refusal for a
    // held buffer.
    context_->OMSetRenderTargets(0, nullptr, nullptr);
    SafeRelease(backView_);
    DisplayDevice_InjectLoss(DXGI_ERROR_DEVICE_RESET, DXGI_ERROR_DRIVER_INTERNAL_ERROR);
    EXPECT_EQ(chain_->ResizeBuffers(2, 64, 64, DXGI_FORMAT_B8G8R8A8_UNORM, 0), DXGI_ERROR_DEVICE_RESET);
    EXPECT_EQ(device_->GetDeviceRemovedReason(), DXGI_ERROR_DRIVER_INTERNAL_ERROR);
}

TEST_F(SwapChainTest, VerticalBlanksComeFromTheReplaceableRefreshClock) {
    // Returns at once and notes the call and the rate, so the test needs no real waiting.
    struct CountingClock : RefreshClock {
        int waits = 0;
        float hertz = 0;
        void WaitForVBlank(float rate) override {
            ++waits;
            hertz = rate;
        }
    } clock;
    // The device is given the address of a local object, so the clock is taken out again before
    // the test returns.
    DisplayDevice_SetRefreshClock(&clock);
    IDXGIOutput* output = nullptr;
    ASSERT_EQ(chain_->GetContainingOutput(&output), S_OK);
    EXPECT_EQ(output->WaitForVBlank(), S_OK);
    EXPECT_EQ(output->WaitForVBlank(), S_OK);
    EXPECT_EQ(clock.waits, 2);
    // With no rate to go by, the wait is made at 60 Hz.
    EXPECT_EQ(clock.hertz, 60.0f) << "the offscreen display tells no rate";
    DXGI_OUTPUT_DESC desc;
    ASSERT_EQ(output->GetDesc(&desc), S_OK);
    EXPECT_GT(desc.DesktopCoordinates.right, desc.DesktopCoordinates.left);
    output->Release();
    DisplayDevice_SetRefreshClock(nullptr);
}

TEST_F(DeviceTest, CreationFailsOrGrantsAFeatureLevelOnDemand) {
    // The test makes its own devices, so the fixture's is given up first.
    ReleaseDevice();
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_10_0};
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    D3D_FEATURE_LEVEL granted{};
    // Stays in force until set back to S_OK, which is why both driver types below fail, the
    // hardware one and the software one.
    DisplayDevice_FailCreation(E_FAIL);
    for (D3D_DRIVER_TYPE driver : {D3D_DRIVER_TYPE_HARDWARE, D3D_DRIVER_TYPE_WARP})
        EXPECT_EQ(D3D11CreateDevice(nullptr, driver, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &device, &granted, &context),
                  E_FAIL);
    EXPECT_EQ(device, nullptr);
    DisplayDevice_FailCreation(S_OK);
    // The list below asks for 11.1 first, but the device is given 10.0, its second entry. Both the
    // output argument and the device itself have to say so.
    DisplayDevice_GrantFeatureLevel(D3D_FEATURE_LEVEL_10_0);
    ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, levels, 2, D3D11_SDK_VERSION, &device,
                                &granted, &context),
              S_OK);
    EXPECT_EQ(granted, D3D_FEATURE_LEVEL_10_0);
    EXPECT_EQ(device->GetFeatureLevel(), D3D_FEATURE_LEVEL_10_0);
    context->Release();
    device->Release();
}

// Checks raw bytes as well as drawn pixels, since a channel swap on upload that is undone on
// reading back would show only in a draw.
TEST_F(DeviceTest, FormatsKeepTheirChannelsAndAFourSampleTargetResolves) {
    // 16-bit B4G4R4A4 words: blue in the low nibble, alpha in the high one.
    const uint16_t words[2] = {0xF00F, 0x1234};
    ID3D11Texture2D* packed = MakeTexture(2, 1, DXGI_FORMAT_B4G4R4A4_UNORM, words, D3D11_BIND_SHADER_RESOURCE);
    std::vector<uint8_t> bytes = ReadBytes(packed);
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_EQ(std::memcmp(bytes.data(), words, 4), 0);
    UseTexture(MakeView(packed));
    UsePair(BuiltinShader::Textured2D, IdentityConstants());
    DrawVertices(Quad2D(-1, 1, 1, -1, 0.5f, kWhite), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    // The two texels stretch over the whole target, so x = 8 lies in the first and x = 40 in the
    // second.
    const testimage::Image drawn = ReadBack(target_);
    EXPECT_EQ(drawn.At(8, 8), 0xffff0000u) << "0xF00F is opaque blue";
    // A nibble n widens to n * 0x11, since 255 / 15 is 17. Packed with red lowest, alpha 1, blue
    // 4, green 3 and red 2 give 0x11443322.
    EXPECT_EQ(drawn.At(40, 8), 0x11443322u) << "0x1234 is red 2, green 3, blue 4, alpha 1 in fifteenths";
    packed->Release();

    // The texel bytes serve as the upload and as the expected contents after it and after the
    // clear.
    struct Float {
        DXGI_FORMAT format;
        std::vector<uint8_t> texel;
    };
    // Two values lie above 1 and one below 0, so clamping would show. All are exact as half
    // floats, so no rounding enters the byte comparison.
    const float rgba[4] = {1.5f, -2.0f, 0.25f, 3.0f};
    // 0x3e00, for instance, has exponent 15, which stands for a power of 0, and half its fraction
    // range: 1.5.
    const uint16_t halves[4] = {0x3e00, 0xc000, 0x3400, 0x4200};  // the same values as half floats
    std::vector<Float> floats = {
        {DXGI_FORMAT_R32_FLOAT, {}}, {DXGI_FORMAT_R16_FLOAT, {}}, {DXGI_FORMAT_R32G32B32A32_FLOAT, {}},
        {DXGI_FORMAT_R16G16B16A16_FLOAT, {}}};
    // The one-channel formats hold just the red value, the first 4 or 2 bytes.
    floats[0].texel.assign(reinterpret_cast<const uint8_t*>(rgba), reinterpret_cast<const uint8_t*>(rgba) + 4);
    floats[1].texel.assign(reinterpret_cast<const uint8_t*>(halves), reinterpret_cast<const uint8_t*>(halves) + 2);
    floats[2].texel.assign(reinterpret_cast<const uint8_t*>(rgba), reinterpret_cast<const uint8_t*>(rgba) + 16);
    floats[3].texel.assign(reinterpret_cast<const uint8_t*>(halves), reinterpret_cast<const uint8_t*>(halves) + 8);
    for (const Float& f : floats) {
        SCOPED_TRACE(f.format);
        ID3D11Texture2D* texture = MakeTexture(1, 1, f.format, f.texel.data(),
                                               D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_RENDER_TARGET);
        EXPECT_EQ(ReadBytes(texture), f.texel) << "uploaded";
        // A clear outside 0..1 is kept as it is by a float target.
        ID3D11RenderTargetView* view = nullptr;
        ASSERT_EQ(device_->CreateRenderTargetView(texture, nullptr, &view), S_OK);
        context_->ClearRenderTargetView(view, rgba);
        EXPECT_EQ(ReadBytes(texture), f.texel) << "cleared";
        view->Release();
        texture->Release();
    }

    UINT levels = 0;
    ASSERT_EQ(device_->CheckMultisampleQualityLevels(DXGI_FORMAT_R8G8B8A8_UNORM, 4, &levels), S_OK);
    // At least one quality level means that the format supports four samples.
    ASSERT_GE(levels, 1u);
    ID3D11Texture2D* multi = MakeTexture(kSize, kSize, DXGI_FORMAT_R8G8B8A8_UNORM, nullptr, D3D11_BIND_RENDER_TARGET, 4);
    ID3D11RenderTargetView* multiView = nullptr;
    ASSERT_EQ(device_->CreateRenderTargetView(multi, nullptr, &multiView), S_OK);
    const float black[4] = {0, 0, 0, 1};
    context_->ClearRenderTargetView(multiView, black);
    // Bound without a depth view, since views bound together have to share one sample count.
    context_->OMSetRenderTargets(1, &multiView, nullptr);
    UsePair(BuiltinShader::Untextured, IdentityConstants());
    // The upper-left half of the target, split along its diagonal.
    DrawVertices(std::vector<Vertex2D>{{0, 0, kWhite, -1, 1, 0.5f}, {0, 0, kWhite, 1, 1, 0.5f}, {0, 0, kWhite, -1, -1, 0.5f}},
                 D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // Averages each pixel's four samples into the single-sample target, which can be read back.
    context_->ResolveSubresource(target_, 0, multi, 0, DXGI_FORMAT_R8G8B8A8_UNORM);
    const testimage::Image resolved = ReadBack(target_);
    EXPECT_EQ(resolved.At(4, 4), kWhite);
    EXPECT_EQ(resolved.At(60, 60), 0xff000000u);
    int partial = 0;
    for (uint32_t x = 0; x < kSize; ++x) {
        // The slanted edge runs from the top right to the bottom left corner, through the pixels
        // where x + y is kSize - 1. With two of four white samples, red comes out near 128.
        const uint32_t red = resolved.At(x, kSize - 1 - x) & 0xff;
        if (red != 0 && red != 255) ++partial;
    }
    EXPECT_GT(partial, 0) << "pixels on the diagonal are partly covered";
    // Puts the fixture's targets back, which also drops the context's hold on the four-sample view
    // before its release.
    context_->OMSetRenderTargets(1, &targetView_, depthView_);
    multiView->Release();
    multi->Release();
}

// The frame reaches the swap chain's B8G8R8A8 buffer from an R8G8B8A8 texture by a copy, which
// must keep each channel's value; formats stored differently copy nothing.
TEST_F(DeviceTest, CopiesBetweenFormatsStoredAlikeKeepEachChannel) {
    const uint8_t rgba[8] = {0x11, 0x22, 0x33, 0x44, 0xaa, 0xbb, 0xcc, 0xdd};
    // The same two colours with blue and red exchanged in memory: 11 22 33 44 becomes 33 22 11 44.
    // Moving the bytes unchanged would swap the channels.
    const uint8_t bgra[8] = {0x33, 0x22, 0x11, 0x44, 0xcc, 0xbb, 0xaa, 0xdd};
    const uint8_t untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ID3D11Texture2D* from = MakeTexture(2, 1, DXGI_FORMAT_R8G8B8A8_UNORM, rgba, D3D11_BIND_SHADER_RESOURCE);
    ID3D11Texture2D* to = MakeTexture(2, 1, DXGI_FORMAT_B8G8R8A8_UNORM, untouched, D3D11_BIND_RENDER_TARGET);
    context_->CopySubresourceRegion(to, 0, 0, 0, 0, from, 0, nullptr);
    EXPECT_EQ(ReadBytes(to), std::vector<uint8_t>(bgra, bgra + 8));

    // One byte per texel against four, so the formats are not stored alike.
    const uint8_t reds[2] = {0x80, 0x90};
    ID3D11Texture2D* single = MakeTexture(2, 1, DXGI_FORMAT_R8_UNORM, reds, D3D11_BIND_SHADER_RESOURCE);
    ID3D11Texture2D* kept = MakeTexture(2, 1, DXGI_FORMAT_R8G8B8A8_UNORM, untouched, D3D11_BIND_RENDER_TARGET);
    EXPECT_FALSE(DisplayDevice_CopiesBetween(DXGI_FORMAT_R8G8B8A8_UNORM, DXGI_FORMAT_R8_UNORM));
    // The copy returns no result, so the refusal can be seen only in the target's unchanged bytes.
    context_->CopySubresourceRegion(kept, 0, 0, 0, 0, single, 0, nullptr);
    EXPECT_EQ(ReadBytes(kept), std::vector<uint8_t>(untouched, untouched + 8));
    for (ID3D11Texture2D* texture : {from, to, single, kept}) texture->Release();
}

TEST_F(DeviceTest, TheRasterizerCullsByScreenWindingAndDrawsWireframeAsLines) {
    UsePair(BuiltinShader::Untextured, IdentityConstants());
    // Clockwise on screen: top left, top right, bottom left.
    const std::vector<Vertex2D> clockwise = {{0, 0, kWhite, -1, 1, 0.5f}, {0, 0, kWhite, 1, 1, 0.5f}, {0, 0, kWhite, -1, -1, 0.5f}};
    // Exchanging the last two corners reverses the winding and covers the same pixels.
    const std::vector<Vertex2D> anticlockwise = {clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        D3D11_CULL_MODE cull;
        BOOL frontCounterClockwise;
        bool clockwiseDrawn, anticlockwiseDrawn;
    };
    // Clockwise triangles face front unless frontCounterClockwise is set, so culling the back
    // drops the anticlockwise one. Setting the flag exchanges the two, which makes the third row
    // match the second.
    const Case cases[] = {{D3D11_CULL_BACK, 0, true, false},
                          {D3D11_CULL_FRONT, 0, false, true},
                          {D3D11_CULL_BACK, 1, false, true},
                          {D3D11_CULL_NONE, 0, true, true}};
    for (const Case& c : cases) {
        D3D11_RASTERIZER_DESC desc = {D3D11_FILL_SOLID, c.cull, c.frontCounterClockwise, 0, 0, 0, 1, 0, 0, 0};
        ID3D11RasterizerState* state = nullptr;
        ASSERT_EQ(device_->CreateRasterizerState(&desc, &state), S_OK);
        context_->RSSetState(state);
        // The context holds its own reference to the bound state.
        state->Release();
        SetViewport(0, 0, kSize, kSize);
        for (bool cw : {true, false}) {
            const float black[4] = {0, 0, 0, 1};
            context_->ClearRenderTargetView(targetView_, black);
            DrawVertices(cw ? clockwise : anticlockwise, D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
            // Pixel (8, 8) is inside the triangle for both windings, so it is white exactly when
            // the triangle was not culled.
            EXPECT_EQ(ReadBack(target_).At(8, 8), (cw ? c.clockwiseDrawn : c.anticlockwiseDrawn) ? kWhite : 0xff000000u)
                << "cull " << c.cull << " front anticlockwise " << c.frontCounterClockwise << " clockwise " << cw;
        }
    }
    D3D11_RASTERIZER_DESC wire = {D3D11_FILL_WIREFRAME, D3D11_CULL_NONE, 0, 0, 0, 0, 1, 0, 0, 0};
    ID3D11RasterizerState* state = nullptr;
    ASSERT_EQ(device_->CreateRasterizerState(&wire, &state), S_OK);
    context_->RSSetState(state);
    state->Release();
    SetViewport(0, 0, kSize, kSize);
    const float black[4] = {0, 0, 0, 1};
    context_->ClearRenderTargetView(targetView_, black);
    DrawVertices(Quad2D(-0.5f, 0.5f, 0.5f, -0.5f, 0.5f, kWhite), D3D11_PRIMITIVE_TOPOLOGY_TRIANGLESTRIP);
    const testimage::Image image = ReadBack(target_);
    // The quad covers pixels 16 to 47 each way. (24, 20) is away from its sides and from the
    // diagonal that splits it.
    EXPECT_EQ(image.At(24, 20), 0xff000000u) << "inside a triangle stays empty";
    int lit = 0;
    // Column 32 crosses the top and the bottom edge, hence at least two lit pixels. The diagonal
    // may add more.
    for (uint32_t y = 0; y < kSize; ++y) lit += image.At(32, y) == kWhite;
    EXPECT_GE(lit, 2) << "edges are drawn";
}

}  // namespace
}  // namespace devicetest
