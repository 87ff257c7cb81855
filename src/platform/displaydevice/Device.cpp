/*
 * Builds a Direct3D 11 device on an OpenGL 3.3 core context that belongs to the game's SDL window.
 * D3D11CreateDevice makes the context and one shared DeviceRecord, sets the GL state that the rest
 * relies on, then hands out a device and an immediate context that both hold the record. The
 * device's creation calls share one shape: clear the output, ask Check, validate the description,
 * then make the object with its GL name where it has one. Shaders arrive as GLSL text instead of
 * bytecode, and their inputs are read out of that text. Teardown runs the other way: the device's
 * kept samplers go first, then the record is closed.
 */
#include "platform/displaydevice/BuiltinShaders.h"
#include "platform/displaydevice/ContentIds.h"
#include "platform/displaydevice/DeviceRecord.h"
#include "platform/displaydevice/PixelFormats.h"
#include "platform/displaydevice/PixelRects.h"
#include "platform/displaydevice/ZeroSampling.h"

#include "platform/window/GameWindowNative.h"
#include "platform/SharedLibraries.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <strings.h>

namespace platform {

namespace {

// Creation hooks for tests: a forced failure and a forced feature level.
struct CreationHooks {
    // S_OK means no forced failure; a failing code is returned before a context or record is made.
    HRESULT failure = S_OK;
    // Zero means that no level is forced.
    D3D_FEATURE_LEVEL level = D3D_FEATURE_LEVEL(0);
};
// Creation reads these without resetting them, so a test's setting holds for each later device
// until it is set back.
CreationHooks s_hooks;

// Largest texture side the device accepts, as at the highest feature level.
constexpr UINT kMaxTextureSide = 16384;
constexpr size_t kKeptSamplerStates = 4096;

// A shader that does not compile is an answer of its creation, not a fault of the layer.
void APIENTRY OnGlMessage(GLenum source, GLenum type, GLuint, GLenum, GLsizei, const GLchar* message, const void*) {
    if (type != GL_DEBUG_TYPE_ERROR || source == GL_DEBUG_SOURCE_SHADER_COMPILER) return;
    std::fprintf(stderr, "display device: GL error: %s\n", message);
    std::abort();
}

// Counts the levels down to 1x1 by halving the longer side, rounding down. For 300x200 the sides
// are 300, 150, 75, 37, 18, 9, 4, 2 and 1, so the answer is 9.
UINT FullChain(UINT width, UINT height) {
    UINT levels = 1;
    for (UINT side = std::max(width, height); side > 1; side /= 2) ++levels;
    return levels;
}

// Sample counts GL offers for the format as a multisampled texture.
bool SupportsSamples(GLenum internal, UINT samples) {
    // One sample, or none stated, means an ordinary texture, so GL is not asked.
    if (samples <= 1) return true;
    // Starts at zero so that a query which writes nothing reads as no support.
    GLint count = 0;
    glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, internal, GL_NUM_SAMPLE_COUNTS, 1, &count);
    if (count <= 0) return false;
    std::vector<GLint> counts(size_t(count), 0);
    glGetInternalformativ(GL_TEXTURE_2D_MULTISAMPLE, internal, GL_SAMPLES, count, counts.data());
    // The count must be offered exactly. With 8, 4 and 2 on offer, 3 is refused here, where GL
    // itself could quietly allocate more samples than were asked for.
    return std::find(counts.begin(), counts.end(), GLint(samples)) != counts.end();
}

// The vertex inputs a GLSL vertex shader declares, with the semantics their names carry.
std::vector<ShaderInput> ParseInputs(const std::string& text) {
    // Static, so the costly pattern is built once. Group 1 is the location if one is written,
    // group 2 the letters of the name, group 3 its trailing digits: TEXCOORD1 splits into TEXCOORD
    // and 1. A name with a digit before its last letter does not match and is not listed.
    static const std::regex kInput(
        R"((?:layout\s*\(\s*location\s*=\s*(\d+)\s*\)\s*)?\bin\s+(?:(?:flat|smooth|noperspective|highp|mediump|lowp)\s+)*\w+\s+([A-Za-z_]+?)(\d*)\s*;)");
    std::vector<ShaderInput> inputs;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kInput); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        ShaderInput input;
        input.name = m[2].str() + m[3].str();
        input.semantic = m[2].str();
        // A name without digits has semantic index 0, so POSITION and POSITION0 mean the same
        // input.
        input.index = m[3].length() ? UINT(std::strtoul(m[3].str().c_str(), nullptr, 10)) : 0;
        // Without a written location the input takes the number of inputs listed before it, so the
        // third one found gets 2.
        input.location = m[1].length() ? UINT(std::strtoul(m[1].str().c_str(), nullptr, 10)) : UINT(inputs.size());
        inputs.push_back(std::move(input));
    }
    return inputs;
}

// GLSL source, or empty when the bytes are not GLSL text (compiled code of another device).
std::string ShaderText(const void* bytecode, size_t length) {
    if (!bytecode || length == 0) return {};
    std::string text(static_cast<const char*>(bytecode), length);
    // The length may count a terminator. Left in, it would make the text differ from the built-in
    // sources it is compared with, and GL, which reads up to the first NUL, would never see an
    // epilogue appended after it.
    if (text.find('\0') != std::string::npos) text.resize(text.find('\0'));
    // The version line must be the very first characters; text that opens with a blank line or a
    // comment is turned away as well.
    if (text.compare(0, 8, "#version") != 0) return {};
    return text;
}

// Without clip control the vertex stage ends by turning top-left, 0..1-depth clip space into GL's.
std::string WithEpilogue(std::string text) {
    // The shader's own main is renamed and called from a new one, so an early return in it still
    // reaches the lines that adjust the position. The 9 replaced below is the length of "void
    // main"; the parentheses and body stay as they were.
    const size_t main = text.find("void main");
    if (main == std::string::npos) return text;
    text.replace(main, 9, "void ov_main_body");
    // Depth 0..w becomes -w..w: with w = 1, z = 0.25 gives 2 * 0.25 - 1 = -0.5. Negating y turns
    // the picture over to match a top-left origin.
    text += "\nvoid main() { ov_main_body(); gl_Position.y = -gl_Position.y; "
            "gl_Position.z = 2.0 * gl_Position.z - gl_Position.w; }\n";
    return text;
}

// Returns 0 when compiling fails, with the GL shader already deleted, so callers have nothing to
// free. The log is printed just when debug checks are on, cut to the buffer's size.
GLuint Compile(GLenum stage, const std::string& text) {
    const GLuint shader = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        if (DeviceRecord_DebugChecks()) {
            char log[2048] = {};
            glGetShaderInfoLog(shader, sizeof log, nullptr, log);
            std::fprintf(stderr, "display device: shader does not compile:\n%s\n", log);
        }
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

// The software rasteriser shows a blue-first texture in the window, and copies between textures
// held in the same order, with a plain copy; any other pair costs it a shader pass over every
// pixel. So the swap chain's buffers, and every texture drawn into (the frame a game draws is
// copied to the swap chain's buffer), are held blue first whatever order their pixels are given
// in. Multisampled ones keep GL's sized format, which has no blue-first form; a resolve turns the
// order.
bool HeldBlueFirst(const D3D11_TEXTURE2D_DESC& desc) {
    if (desc.SampleDesc.Count > 1) return false;
    if (desc.Format == DXGI_FORMAT_B8G8R8A8_UNORM) return true;
    // A red-first texture that is not a render target keeps its own order.
    return desc.Format == DXGI_FORMAT_R8G8B8A8_UNORM && (desc.BindFlags & D3D11_BIND_RENDER_TARGET);
}

// Pass S_OK to let creation go ahead again.
void DisplayDevice_FailCreation(HRESULT code) { s_hooks.failure = code; }
// Pass a zero level to go back to granting the caller's first choice.
void DisplayDevice_GrantFeatureLevel(D3D_FEATURE_LEVEL level) { s_hooks.level = level; }

// Validates the request first, then makes the GL context, then the record, and last the two
// interface objects. The adapter, software module, flags and SDK version are not used. Failures
// after the context exists close the record and take it out of the live slot.
HRESULT D3D11CreateDevice(IDXGIAdapter*, D3D_DRIVER_TYPE driver, void*, UINT, const D3D_FEATURE_LEVEL* levels,
                          UINT levelCount, UINT, ID3D11Device** device, D3D_FEATURE_LEVEL* granted,
                          ID3D11DeviceContext** context) {
    // Cleared before the first check, so that no failure leaves an old pointer in the caller's
    // hands.
    if (device) *device = nullptr;
    if (context) *context = nullptr;
    if (FAILED(s_hooks.failure)) return s_hooks.failure;
    // Hardware and WARP requests take the same GL path; other driver types are refused.
    if (driver != D3D_DRIVER_TYPE_HARDWARE && driver != D3D_DRIVER_TYPE_WARP) return E_INVALIDARG;
    static constexpr D3D_FEATURE_LEVEL kDefaultLevels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                                           D3D_FEATURE_LEVEL_10_0, D3D_FEATURE_LEVEL_9_3,
                                                           D3D_FEATURE_LEVEL_9_2, D3D_FEATURE_LEVEL_9_1};
    if (!levels || levelCount == 0) {
        levels = kDefaultLevels;
        levelCount = UINT(std::size(kDefaultLevels));
    }
    // The first level listed is granted as it stands, without asking GL. A list of 10_1 then 10_0
    // gives 10_1.
    D3D_FEATURE_LEVEL level = levels[0];
    if (s_hooks.level) {
        // A forced level must be among those the caller accepts: forcing 10_0 against a list
        // holding just 11_0 fails, as on hardware that has none of the levels asked for.
        if (std::find(levels, levels + levelCount, s_hooks.level) == levels + levelCount) return E_INVALIDARG;
        level = s_hooks.level;
    }
    // The window has to have been created for OpenGL already; a context cannot be made on it
    // otherwise.
    SDL_Window* window = GameWindow_Native();
    if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return DXGI_ERROR_UNSUPPORTED;

    // SDL reads these attributes when it creates the context, so they must all be set before that
    // call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, DeviceRecord_DebugChecks() ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
    SDL_GLContext gl = SDL_GL_CreateContext(window);
    if (!gl) return DXGI_ERROR_UNSUPPORTED;
    SharedLibraries_KeepLoaded();  // what the context loaded beside the window's driver

    auto record = std::make_shared<DeviceRecord>();
    record->context = gl;
    // The thread that creates the device is recorded as its owner.
    record->owner = std::this_thread::get_id();
    record->featureLevel = level;
    std::shared_ptr<DeviceRecord>& live = DeviceRecord_Live();
    live = record;
    // The GL version is read from the current context, so it is asked for after Enter has
    // succeeded. The value 33 stands for GL 3.3.
    if (!record->Enter() || epoxy_gl_version() < 33) {
        record->Close();
        live.reset();
        return DXGI_ERROR_UNSUPPORTED;
    }
    if (DeviceRecord_DebugChecks() && epoxy_has_gl_extension("GL_KHR_debug")) {
        // Synchronous output runs OnGlMessage inside the GL call that raised the message, so its
        // abort leaves that call on the stack.
        glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
        glDebugMessageCallback(OnGlMessage, nullptr);
    }
    // Clip control is core from GL 4.5. With it GL takes top-left, 0..1-depth clip space directly;
    // without it CreateVertexShader has to add the epilogue. The flag must therefore be settled
    // before the first vertex shader is made.
    record->clipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    if (record->clipControl) glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // With neither extension maxAnisotropy keeps its starting value, and CreateSamplerState sets
    // an anisotropy limit just when it is above zero.
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &record->maxAnisotropy);
    }
    glGenFramebuffers(2, record->scratchFramebuffers);
    // A core profile does not draw without a vertex array bound, so one is made and bound here.
    glGenVertexArrays(1, &record->vertexArray);
    glBindVertexArray(record->vertexArray);
    // Rows are taken as tightly packed. GL's default alignment of 4 would treat a row of 3 bytes
    // as 4 and shear the picture.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glEnable(GL_SCISSOR_TEST);
    // The counters start over with each device.
    DeviceRecord_Counters() = {};

    auto* made = new ID3D11Device(record);
    auto* immediate = new ID3D11DeviceContext(record);
    // Stored without adding a reference.
    record->immediate = immediate;
    if (granted) *granted = level;
    // Both outputs are optional, and an object that was not asked for is released at once. A
    // caller may pass neither just to learn the granted level.
    if (device) *device = made;
    else made->Release();
    if (context) *context = immediate;
    else immediate->Release();
    return S_OK;
}

// The samplers' references are dropped while the record is still open, before Close ends it.
ID3D11Device::~ID3D11Device() {
    for (auto& [bytes, sampler] : samplers_) sampler->Release();
    record_->Close();
    // A newer device may have taken the live slot since; its record must stay there.
    if (DeviceRecord_Live() == record_) DeviceRecord_Live().reset();
}

// An unusable device and a lost one give the same answer. The creation calls ask this after
// clearing their output and before any GL call.
HRESULT ID3D11Device::Check() const {
    if (!Usable() || record_->lost) return DXGI_ERROR_DEVICE_REMOVED;
    return S_OK;
}

D3D_FEATURE_LEVEL ID3D11Device::GetFeatureLevel() const { return record_->featureLevel; }

// Reads the record directly, so unlike Check it does not depend on whether the device is usable at
// the moment.
HRESULT ID3D11Device::GetDeviceRemovedReason() { return record_->lost ? record_->removedReason : S_OK; }

ID3D11Texture2D::ID3D11Texture2D(std::shared_ptr<DeviceRecord> record, const D3D11_TEXTURE2D_DESC& desc)
    : ID3D11Resource(std::move(record)), desc_(desc), content_(Content_Fresh()) {}

// Once the device is closed its textures may go on any thread; it has no pending clears then.
ID3D11Texture2D::~ID3D11Texture2D() {
    if (!record_->alive) return;
    DeviceAccess::ForgetTexture(record_->immediate, this);
    // Both tables are keyed by address. A later texture allocated at the same address would
    // otherwise inherit this one's pending clear and known pixels.
    record_->pendingClears.erase(this);
    record_->knownPixels.erase(this);
}

// A deleted name may come back for a new object: the context forgets what its units hold.
void ID3D11Texture2D::FreeGl() {
    if (name_) glDeleteTextures(1, &name_);
    if (twin_) glDeleteTextures(1, &twin_);
    DeviceAccess::MarkContextDirty(record_->immediate);
}

// Adds the device check; the making itself takes a record, so it does not need a device object.
HRESULT ID3D11Device::CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc, const D3D11_SUBRESOURCE_DATA* initial,
                                      ID3D11Texture2D** out) {
    if (out) *out = nullptr;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    return DeviceAccess::CreateTexture(record_, desc, initial, out);
}

// Validates the whole description, then takes one of three paths: plain memory for staging
// textures, a multisampled GL texture, or a GL texture with its mip chain. The output is written
// on success alone, and each later failure releases the half-made texture.
HRESULT DeviceAccess::CreateTexture(const std::shared_ptr<DeviceRecord>& record, const D3D11_TEXTURE2D_DESC* desc,
                                    const D3D11_SUBRESOURCE_DATA* initial, ID3D11Texture2D** out) {
    if (!desc || !out) return E_INVALIDARG;
    const PixelFormat* format = PixelFormat_Find(desc->Format);
    // A sample count of 0 is read as 1.
    const UINT samples = std::max(desc->SampleDesc.Count, 1u);
    if (!format || desc->Width == 0 || desc->Height == 0 || desc->Width > kMaxTextureSide ||
        desc->Height > kMaxTextureSide || desc->ArraySize != 1)
        return E_INVALIDARG;
    const UINT full = FullChain(desc->Width, desc->Height);
    // Zero levels asks for the full chain. A 256x64 texture then gets 9, and asking for 10 is
    // refused below.
    const UINT levels = desc->MipLevels == 0 ? full : desc->MipLevels;
    if (levels > full || (samples > 1 && levels != 1)) return E_INVALIDARG;
    // A depth format can be neither drawn to as colour nor sampled, and a colour format cannot be
    // bound as depth.
    if (format->depth && (desc->BindFlags & (D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE))) return E_INVALIDARG;
    if (!format->depth && (desc->BindFlags & D3D11_BIND_DEPTH_STENCIL)) return E_INVALIDARG;

    // The texture remembers the resolved counts instead of the zeros a caller may pass.
    // CreateRenderTargetView compares its mip against this level count, so a stored 0 would refuse
    // every mip.
    D3D11_TEXTURE2D_DESC kept = *desc;
    kept.MipLevels = levels;
    kept.SampleDesc.Count = samples;
    auto* texture = new ID3D11Texture2D(record, kept);
    // A staging texture gets no GL name here: its pixels live in staging_, rows packed without
    // padding, zeroed unless initial data is given. It must have one level and one sample.
    if (desc->Usage == D3D11_USAGE_STAGING) {
        if (levels != 1 || samples != 1) {
            texture->Release();
            return E_INVALIDARG;
        }
        texture->staging_.assign(size_t(desc->Width) * desc->Height * format->bytes, 0);
        if (initial && initial->pSysMem) {
            const UINT row = desc->Width * format->bytes;
            // Copied row by row because the source rows may be padded. At 100 pixels of 4 bytes
            // with a pitch of 512, row 2 is read from byte 1024 and written at byte 800.
            for (UINT y = 0; y < desc->Height; ++y)
                std::memcpy(&texture->staging_[size_t(y) * row],
                            static_cast<const uint8_t*>(initial->pSysMem) + size_t(y) * initial->SysMemPitch, row);
        }
        *out = texture;
        return S_OK;
    }
    if (samples > 1 && !SupportsSamples(format->internal, samples)) {
        texture->Release();
        return E_INVALIDARG;
    }
    // Drains errors left by earlier calls, so that the check for exhausted memory at the end
    // speaks of this texture.
    while (glGetError() != GL_NO_ERROR) {
    }
    // A bind changes just the active unit, so switching to this one first leaves the textures
    // bound on other units alone.
    glActiveTexture(kUploadUnit);
    glGenTextures(1, &texture->name_);
    // Initial data is not used for a multisampled texture; GL has no call to upload into one.
    if (samples > 1) {
        texture->target_ = GL_TEXTURE_2D_MULTISAMPLE;
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, texture->name_);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, GLsizei(samples), format->internal, GLsizei(desc->Width),
                                GLsizei(desc->Height), GL_TRUE);
    } else {
        texture->target_ = GL_TEXTURE_2D;
        glBindTexture(GL_TEXTURE_2D, texture->name_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        // GL's default maximum is level 1000. Left so, a texture with a short chain would count as
        // incomplete under the mipmap filters CreateSamplerState sets, and would not sample
        // properly.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(levels - 1));
        const bool blueFirst = HeldBlueFirst(*desc);
        for (UINT level = 0; level < levels; ++level) {
            const GLsizei w = GLsizei(LevelSide(desc->Width, level));
            const GLsizei h = GLsizei(LevelSide(desc->Height, level));
            // Initial data is an array with one entry per level. Without data the level is
            // allocated with undefined contents.
            const void* pixels = initial ? initial[level].pSysMem : nullptr;
            // GL counts the row length in pixels, not bytes: a pitch of 512 at 4 bytes a pixel
            // gives 128. Zero means rows as wide as the level.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels ? GLint(initial[level].SysMemPitch / format->bytes) : 0);
            if (blueFirst) {
                // An unsized format takes the order of the pixels it is given first; GL turns later
                // uploads and reads to and from the layout they ask for.
                glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
                if (pixels)
                    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, 0, w, h, format->layout, format->type, pixels);
            } else {
                glTexImage2D(GL_TEXTURE_2D, GLint(level), GLint(format->internal), w, h, 0, format->layout,
                             format->type, pixels);
            }
        }
        // Put back so that later uploads are not read with this texture's pitch.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    glBindTexture(texture->target_, 0);
    if (glGetError() == GL_OUT_OF_MEMORY) {
        texture->Release();
        return E_OUTOFMEMORY;
    }
    *out = texture;
    return S_OK;
}

ID3D11View::ID3D11View(std::shared_ptr<DeviceRecord> record, ID3D11Texture2D* texture, DXGI_FORMAT format, UINT mip)
    : DeviceObject(std::move(record)), texture_(texture), format_(format), mip_(mip) {
    // The view owns a reference, so the texture outlives its creator's release for as long as a
    // view of it remains.
    texture_->AddRef();
}

ID3D11View::~ID3D11View() { texture_->Release(); }

// The caller receives a reference of its own and must release it.
void ID3D11View::GetResource(ID3D11Resource** resource) {
    texture_->AddRef();
    *resource = texture_;
}

namespace {

// A view's texture: it must be a texture of this device with the binding the view needs.
ID3D11Texture2D* ViewTexture(ID3D11Resource* resource, UINT bind) {
    // A null resource and a buffer both come out as null here, which callers turn into
    // E_INVALIDARG.
    auto* texture = dynamic_cast<ID3D11Texture2D*>(resource);
    if (!texture) return nullptr;
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    return (desc.BindFlags & bind) ? texture : nullptr;
}

}  // namespace

// The view description is not read: the view takes the texture's own format and starts at mip 0.
HRESULT ID3D11Device::CreateShaderResourceView(ID3D11Resource* resource, const D3D11_SHADER_RESOURCE_VIEW_DESC*,
                                               ID3D11ShaderResourceView** out) {
    if (out) *out = nullptr;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    ID3D11Texture2D* texture = ViewTexture(resource, D3D11_BIND_SHADER_RESOURCE);
    if (!texture || !out) return E_INVALIDARG;
    *out = new ID3D11ShaderResourceView(record_, texture, texture->desc_.Format, 0);
    return S_OK;
}

HRESULT ID3D11Device::CreateRenderTargetView(ID3D11Resource* resource, const D3D11_RENDER_TARGET_VIEW_DESC* desc,
                                             ID3D11RenderTargetView** out) {
    if (out) *out = nullptr;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    ID3D11Texture2D* texture = ViewTexture(resource, D3D11_BIND_RENDER_TARGET);
    if (!texture || !out) return E_INVALIDARG;
    // The mip slice is the one thing taken from the description. With no description, or another
    // view dimension, the view is of mip 0.
    const UINT mip = desc && desc->ViewDimension == D3D11_RTV_DIMENSION_TEXTURE2D ? desc->Texture2D.MipSlice : 0;
    // Levels count from 0, so a texture with 9 of them accepts mips 0 to 8.
    if (mip >= texture->desc_.MipLevels) return E_INVALIDARG;
    *out = new ID3D11RenderTargetView(record_, texture, texture->desc_.Format, mip);
    return S_OK;
}

// As with shader resource views, the description is not read, and the view is of mip 0 in the
// texture's format.
HRESULT ID3D11Device::CreateDepthStencilView(ID3D11Resource* resource, const D3D11_DEPTH_STENCIL_VIEW_DESC*,
                                             ID3D11DepthStencilView** out) {
    if (out) *out = nullptr;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    ID3D11Texture2D* texture = ViewTexture(resource, D3D11_BIND_DEPTH_STENCIL);
    if (!texture || !out) return E_INVALIDARG;
    *out = new ID3D11DepthStencilView(record_, texture, texture->desc_.Format, 0);
    return S_OK;
}

ID3D11Buffer::ID3D11Buffer(std::shared_ptr<DeviceRecord> record, const D3D11_BUFFER_DESC& desc)
    : ID3D11Resource(std::move(record)), desc_(desc), content_(Content_Fresh()) {}

void ID3D11Buffer::FreeGl() {
    if (name_) glDeleteBuffers(1, &name_);
}

HRESULT ID3D11Device::CreateBuffer(const D3D11_BUFFER_DESC* desc, const D3D11_SUBRESOURCE_DATA* initial,
                                   ID3D11Buffer** out) {
    if (out) *out = nullptr;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    if (!desc || !out || desc->ByteWidth == 0) return E_INVALIDARG;
    const bool constant = desc->BindFlags & D3D11_BIND_CONSTANT_BUFFER;
    // Constant buffers are whole registers of four 32-bit values.
    if (constant && desc->ByteWidth % 16 != 0) return E_INVALIDARG;
    // A dynamic buffer is one the CPU rewrites, so it has to ask for write access.
    if (desc->Usage == D3D11_USAGE_DYNAMIC && !(desc->CPUAccessFlags & D3D11_CPU_ACCESS_WRITE)) return E_INVALIDARG;
    auto* buffer = new ID3D11Buffer(record_, *desc);
    // Everything but a constant buffer is filled through GL_ARRAY_BUFFER, index data included.
    // Binding GL_ELEMENT_ARRAY_BUFFER would alter the vertex array that is bound.
    buffer->target_ = constant ? GL_UNIFORM_BUFFER : GL_ARRAY_BUFFER;
    const void* bytes = initial ? initial->pSysMem : nullptr;
    // Constant buffers keep a copy in CPU memory whatever their usage; other dynamic buffers do so
    // when the upload mode is CpuShadow. The copy is as long as the buffer and starts as zeros or
    // the initial data.
    if (constant || (desc->Usage == D3D11_USAGE_DYNAMIC && DeviceRecord_VertexUpload() == VertexUpload::CpuShadow)) {
        buffer->shadow_.assign(desc->ByteWidth, 0);
        if (bytes) std::memcpy(buffer->shadow_.data(), bytes, desc->ByteWidth);
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenBuffers(1, &buffer->name_);
    glBindBuffer(buffer->target_, buffer->name_);
    // With null bytes this allocates the storage without filling it. The last argument is a usage
    // hint: static for default and immutable buffers, dynamic for the rest.
    glBufferData(buffer->target_, GLsizeiptr(desc->ByteWidth), bytes,
                 desc->Usage == D3D11_USAGE_DEFAULT || desc->Usage == D3D11_USAGE_IMMUTABLE ? GL_STATIC_DRAW
                                                                                             : GL_DYNAMIC_DRAW);
    glBindBuffer(buffer->target_, 0);
    if (glGetError() == GL_OUT_OF_MEMORY) {
        buffer->Release();
        return E_OUTOFMEMORY;
    }
    *out = buffer;
    return S_OK;
}

// GL has no object for blend, depth-stencil or rasterizer state, so these three calls hand the
// description to a new object and touch no GL state.
HRESULT ID3D11Device::CreateBlendState(const D3D11_BLEND_DESC* desc, ID3D11BlendState** out) {
    if (out) *out = nullptr;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    if (!desc || !out) return E_INVALIDARG;
    *out = new ID3D11BlendState(record_, *desc);
    return S_OK;
}

HRESULT ID3D11Device::CreateDepthStencilState(const D3D11_DEPTH_STENCIL_DESC* desc, ID3D11DepthStencilState** out) {
    if (out) *out = nullptr;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    if (!desc || !out) return E_INVALIDARG;
    *out = new ID3D11DepthStencilState(record_, *desc);
    return S_OK;
}

HRESULT ID3D11Device::CreateRasterizerState(const D3D11_RASTERIZER_DESC* desc, ID3D11RasterizerState** out) {
    if (out) *out = nullptr;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    if (!desc || !out) return E_INVALIDARG;
    *out = new ID3D11RasterizerState(record_, *desc);
    return S_OK;
}

namespace {

// Clamping to the edge also serves the modes without a case of their own, such as mirror-once.
GLenum AddressMode(D3D11_TEXTURE_ADDRESS_MODE mode) {
    switch (mode) {
    case D3D11_TEXTURE_ADDRESS_WRAP: return GL_REPEAT;
    case D3D11_TEXTURE_ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3D11_TEXTURE_ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    default: return GL_CLAMP_TO_EDGE;
    }
}

}  // namespace

ID3D11SamplerState::ID3D11SamplerState(std::shared_ptr<DeviceRecord> record, const D3D11_SAMPLER_DESC& desc)
    : DeviceObject(std::move(record)), desc_(desc) {}

void ID3D11SamplerState::FreeGl() {
    if (name_) glDeleteSamplers(1, &name_);
    DeviceAccess::MarkContextDirty(record_->immediate);
}

// Equal descriptions give back the same object, as Direct3D does. New ones are translated into a
// GL sampler once, at creation.
HRESULT ID3D11Device::CreateSamplerState(const D3D11_SAMPLER_DESC* desc, ID3D11SamplerState** out) {
    if (out) *out = nullptr;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    if (!desc || !out) return E_INVALIDARG;
    // The key is the raw bytes, so descriptions that differ just in 0.0 against -0.0 count as
    // different; the cost is a second object, not a wrong one.
    std::array<uint8_t, sizeof *desc> bytes;
    std::memcpy(bytes.data(), desc, sizeof *desc);
    if (const auto kept = samplers_.find(bytes); kept != samplers_.end()) {
        // This reference is the caller's; the map holds its own.
        kept->second->AddRef();
        *out = kept->second;
        return S_OK;
    }
    auto* sampler = new ID3D11SamplerState(record_, *desc);
    // Games use a handful of descriptions; the bound stops one that makes endless distinct ones
    // from growing the map without end (past it each is made anew and goes with its last release).
    if (samplers_.size() < kKeptSamplerStates) {
        // The map's reference keeps the sampler alive after the game's last release, until the
        // device's destructor gives it back.
        samplers_.emplace(bytes, sampler);
        sampler->AddRef();
    }
    glGenSamplers(1, &sampler->name_);
    const GLuint s = sampler->name_;
    // The filter is a bit set: mip linear 0x1, magnification linear 0x4, minification linear 0x10;
    // anisotropic filtering sets all three and 0x40.
    const UINT filter = desc->Filter;
    // For example 0x15 is linear throughout, 0x14 is linear within a level but picks the nearest
    // mip, and 0x55 is anisotropic.
    const bool anisotropic = (filter & 0x40) != 0;
    const bool mipLinear = anisotropic || (filter & 0x1);
    const bool magLinear = anisotropic || (filter & 0x4);
    const bool minLinear = anisotropic || (filter & 0x10);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
    // A mipmap form is used in each case. On a texture with one level it still works, because
    // CreateTexture sets the maximum level.
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER,
                        minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                  : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GLint(AddressMode(desc->AddressU)));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GLint(AddressMode(desc->AddressV)));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_R, GLint(AddressMode(desc->AddressW)));
    glSamplerParameterfv(s, GL_TEXTURE_BORDER_COLOR, desc->BorderColor);
    glSamplerParameterf(s, GL_TEXTURE_MIN_LOD, desc->MinLOD);
    glSamplerParameterf(s, GL_TEXTURE_MAX_LOD, desc->MaxLOD);
    glSamplerParameterf(s, GL_TEXTURE_LOD_BIAS, desc->MipLODBias);
    // The request is held between 1 and the driver's limit: 16 asked with a limit of 8 gives 8,
    // and 0 gives 1.
    if (anisotropic && record_->maxAnisotropy > 0)
        glSamplerParameterf(s, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                            std::clamp(float(desc->MaxAnisotropy), 1.0f, record_->maxAnisotropy));
    *out = sampler;
    return S_OK;
}

ID3D11PixelShader::~ID3D11PixelShader() {
    // Both are references this shader owns, so those objects live at least as long as it does.
    SafeRelease(zeroSampled_);
    SafeRelease(texelForm_);
}

// Returns null when the text does not compile, and no id is used up then. The source text goes
// along to the new shader.
ID3D11PixelShader* DeviceAccess::NewPixelShader(const std::shared_ptr<DeviceRecord>& record, const std::string& text) {
    const GLuint name = Compile(GL_FRAGMENT_SHADER, text);
    return name ? new ID3D11PixelShader(record, name, record->nextShaderId++, text) : nullptr;
}

void ID3D11DeviceChildShader::FreeGl() {
    // Records are dropped by id, not by GL name: ids count upward and are shared by vertex and
    // pixel shaders, while GL may hand a deleted name out again.
    record_->ForgetShader(id_);
    if (name_) glDeleteShader(name_);
}

HRESULT ID3D11Device::CreateVertexShader(const void* bytecode, size_t length, ID3D11ClassLinkage*,
                                         ID3D11VertexShader** out) {
    if (out) *out = nullptr;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    // The text as given is what is read; the one compiled may gain an epilogue.
    const std::string text = ShaderText(bytecode, length);
    if (text.empty() || !out) return E_INVALIDARG;
    std::vector<ShaderInput> inputs = ParseInputs(text);
    // Without clip control the compiled text differs from the given one, so the readings below
    // must use the text as given.
    const GLuint name = Compile(GL_VERTEX_SHADER, record_->clipControl ? text : WithEpilogue(text));
    if (!name) return E_INVALIDARG;
    auto* shader = new ID3D11VertexShader(record_, name, record_->nextShaderId++);
    // This needs the input list, so it has to come before the list is moved into the shader at the
    // end.
    shader->passed_ = ZeroSampling_PassedInputs(text, inputs);
    shader->placement_ = VertexPlacement_Read(text);
    // An exact comparison of the text: a source that differs by one space is not taken for the
    // built-in one.
    shader->builtinTextured_ = text == BuiltinShader_Source(BuiltinShader::Textured2D).vertex;
    shader->inputs_ = std::move(inputs);
    *out = shader;
    return S_OK;
}

HRESULT ID3D11Device::CreatePixelShader(const void* bytecode, size_t length, ID3D11ClassLinkage*,
                                        ID3D11PixelShader** out) {
    if (out) *out = nullptr;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    const std::string text = ShaderText(bytecode, length);
    if (text.empty() || !out) return E_INVALIDARG;
    ID3D11PixelShader* shader = DeviceAccess::NewPixelShader(record_, text);
    if (!shader) return E_INVALIDARG;
    shader->plainTextured_ = text == BuiltinShader_Source(BuiltinShader::Textured2D).plainPixel;
    *out = shader;
    return S_OK;
}

// Here the bytecode is the GLSL text of a vertex shader. The layout is built from that shader's
// inputs, each paired with the first element that fits; elements which no input reads are left out
// without an error.
HRESULT ID3D11Device::CreateInputLayout(const D3D11_INPUT_ELEMENT_DESC* elements, UINT count, const void* bytecode,
                                        size_t length, ID3D11InputLayout** out) {
    if (out) *out = nullptr;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    const std::string text = ShaderText(bytecode, length);
    if (text.empty() || !out || (count && !elements)) return E_INVALIDARG;
    std::vector<ID3D11InputLayout::Attribute> attributes;
    // Every input of the shader needs an element of the layout, as the shader reads it.
    for (const ShaderInput& input : ParseInputs(text)) {
        const D3D11_INPUT_ELEMENT_DESC* match = nullptr;
        for (UINT i = 0; i < count && !match; ++i) {
            // Semantic names match without regard to case, as in Direct3D: an input named
            // TEXCOORD1 finds an element "texcoord" with index 1.
            if (elements[i].SemanticName && strcasecmp(elements[i].SemanticName, input.semantic.c_str()) == 0 &&
                elements[i].SemanticIndex == input.index)
                match = &elements[i];
        }
        AttributeFormat format;
        // One missing or unsuitable element fails the whole layout. Vertex data has to come from
        // input slot 0.
        if (!match || match->InputSlot != 0 || !AttributeFormat_Find(match->Format, &format)) return E_INVALIDARG;
        attributes.push_back({input.location, match->Format, match->AlignedByteOffset});
    }
    *out = new ID3D11InputLayout(record_, std::move(attributes));
    return S_OK;
}

HRESULT ID3D11Device::CheckFormatSupport(DXGI_FORMAT format, UINT* support) {
    if (!support) return E_INVALIDARG;
    *support = 0;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    const PixelFormat* f = PixelFormat_Find(format);
    // An unknown format is a failure with the support bits left at zero.
    if (!f) return E_FAIL;
    // Depth formats get a fixed answer that matches the bindings CreateTexture allows them.
    if (f->depth) {
        *support = D3D11_FORMAT_SUPPORT_TEXTURE2D | D3D11_FORMAT_SUPPORT_DEPTH_STENCIL;
        return S_OK;
    }
    // GL answers what a format can do when it can be asked; otherwise the format table does.
    bool sampled = true, renderable = f->renderable, blendable = f->renderable;
    // These queries are core from GL 4.3. GL may answer with full or limited support; both count
    // as yes, and just GL_NONE counts as no.
    if (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_internalformat_query2")) {
        GLint value = GL_NONE;
        glGetInternalformativ(GL_TEXTURE_2D, f->internal, GL_FRAGMENT_TEXTURE, 1, &value);
        sampled = value != GL_NONE;
        glGetInternalformativ(GL_TEXTURE_2D, f->internal, GL_FRAMEBUFFER_RENDERABLE, 1, &value);
        renderable = value != GL_NONE;
        glGetInternalformativ(GL_TEXTURE_2D, f->internal, GL_FRAMEBUFFER_BLEND, 1, &value);
        blendable = value != GL_NONE;
    }
    *support = D3D11_FORMAT_SUPPORT_TEXTURE2D;
    if (sampled) *support |= D3D11_FORMAT_SUPPORT_SHADER_SAMPLE;
    if (renderable) *support |= D3D11_FORMAT_SUPPORT_RENDER_TARGET;
    if (blendable) *support |= D3D11_FORMAT_SUPPORT_BLENDABLE;
    // Four samples stand for multisampling as a whole; other counts are asked about through
    // CheckMultisampleQualityLevels.
    if (renderable && SupportsSamples(f->internal, 4))
        *support |= D3D11_FORMAT_SUPPORT_MULTISAMPLE_RENDERTARGET | D3D11_FORMAT_SUPPORT_MULTISAMPLE_RESOLVE;
    return S_OK;
}

// A supported count has exactly one quality level, so quality 0 is the one to use. A single sample
// gives 1 for each known format, and an unsupported count gives 0 with S_OK.
HRESULT ID3D11Device::CheckMultisampleQualityLevels(DXGI_FORMAT format, UINT samples, UINT* levels) {
    if (!levels) return E_INVALIDARG;
    *levels = 0;
    if (const HRESULT hr = Check(); FAILED(hr)) return hr;
    const PixelFormat* f = PixelFormat_Find(format);
    if (!f || samples == 0) return E_INVALIDARG;
    *levels = SupportsSamples(f->internal, samples) ? 1 : 0;
    return S_OK;
}

}  // namespace platform
