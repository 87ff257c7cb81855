/*
 * Answers questions about the display, the locale, the system and the graphics adapter, and hands
 * URLs to the desktop. Most of the functions are thin: they forward to the platform layer or read
 * g_Display and turn the answer into the type the builtins use. OS_GetInfoMap does more, gathering
 * the adapter's fields and the device pointers into a map registered in DS_MapTable. The opening
 * of a URL runs through OS_TidyUrlSlashes first and reports failures on the debug console.
 */
#include "core/builtins/SystemInformation.h"

#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DsMutex.h"
#include "graphics/device/Display.h"
#include "platform/SystemInfo.h"
#include "platform/UrlLauncher.h"
#include "platform/window/GameWindow.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/values/UTF8.h"

#include <cstdio>
#include <iterator>

namespace {

constexpr float kDefaultDpi = 96;

// The codes are copied into buffers of this size, cut to fit.
constexpr size_t kCodeBuffer = 16;
// Language and region have separate buffers, so both returned pointers can be in use at once.
char s_language[kCodeBuffer];
char s_region[kCodeBuffer];

// The fallback works per axis as well as for a failed query: a screen reporting x = 0 and y = 120
// gives 96 horizontally and 120 vertically.
float Dpi(bool vertical) {
    float x = 0, y = 0;
    if (!platform::Display_GetDpi(&x, &y)) return kDefaultDpi;
    const float dpi = vertical ? y : x;
    return dpi > 0 ? dpi : kDefaultDpi;
}

// UTF-16 up to its terminator (or the end of the array) as UTF-8; a pair of surrogates joins into
// one character, a lone one is kept as the unit it is.
std::string Utf16ToUtf8(const char16_t* text, size_t capacity) {
    std::string out;
    for (size_t i = 0; i < capacity && text[i]; ++i) {
        uint32_t unit = text[i];
        // The capacity test comes before the look at the next unit, so a high surrogate in the
        // last slot reads nothing past the array. The join steps i over the second half: D83D DE00
        // becomes 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < capacity && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            unit = 0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00);
        char encoded[4];
        char* cursor = encoded;
        // The encoder moves the cursor forward, so its distance from the start of the buffer is
        // the encoded length.
        UTF8_EncodeChar(cursor, unit);
        out.append(encoded, size_t(cursor - encoded));
    }
    return out;
}

void AddPointer(CDS_Map* map, const char* key, void* pointer) {
    RValue keyValue, value;
    keyValue.flags = 0;
    Value_InitString(&keyValue, key);
    Value_InitPointer(&value, pointer);
    map->Add(&keyValue, &value);
    Value_Free(&keyValue);
}

}  // namespace

float Display_GetDpiX() { return Dpi(false); }
float Display_GetDpiY() { return Dpi(true); }
double Display_GetBufferWidth() { return g_Display.backBufferWidth; }
double Display_GetBufferHeight() { return g_Display.backBufferHeight; }

const char* OS_GetLanguage() {
    std::snprintf(s_language, sizeof s_language, "%s", platform::SystemInfo_LocaleCodes().language.c_str());
    return s_language;
}

const char* OS_GetRegion() {
    std::snprintf(s_region, sizeof s_region, "%s", platform::SystemInfo_LocaleCodes().region.c_str());
    return s_region;
}

double OS_GetVersion() { return platform::SystemInfo_Version(); }

bool OS_IsInternetConnected() { return platform::SystemInfo_HasNetworkConnection(); }

int32_t OS_GetInfoMap() {
    const platform::DXGI_ADAPTER_DESC& adapter = g_Display.adapter;
    // Held until return, so the map is filled and registered under one lock.
    DsMutexLock lock;
    auto* map = new CDS_Map();
    const std::string description = Utf16ToUtf8(adapter.Description, std::size(adapter.Description));
    map->AddKeyValue("video_adapter_description", 0, description.c_str());
    const struct {
        const char* key;
        double value;
    } numbers[] = {
        {"video_adapter_vendorid", double(adapter.VendorId)},
        {"video_adapter_deviceid", double(adapter.DeviceId)},
        {"video_adapter_subsysid", double(adapter.SubSysId)},
        {"video_adapter_revision", double(adapter.Revision)},
        {"video_adapter_dedicatedvideomemory", double(adapter.DedicatedVideoMemory)},
        {"video_adapter_dedicatedsystemmemory", double(adapter.DedicatedSystemMemory)},
        {"video_adapter_sharedsystemmemory", double(adapter.SharedSystemMemory)},
    };
    for (const auto& number : numbers) map->AddKeyValue(number.key, number.value, nullptr);
    AddPointer(map, "video_d3d11_device", g_Display.device);
    AddPointer(map, "video_d3d11_context", g_Display.context);
    AddPointer(map, "video_d3d11_swapchain", g_Display.swapChain);
    return DS_MapTable.Add(map);
}

std::string OS_GetMachineId() { return platform::SystemInfo_MachineId(); }

std::string OS_TidyUrlSlashes(const char* url) {
    std::string out;
    for (const char* c = url; c && *c; ++c) {
        const char character = *c == '\\' ? '/' : *c;
        if (character == '/' && !out.empty() && out.back() == '/' && (out.size() == 1 || out[out.size() - 2] != ':'))
            continue;
        out += character;
    }
    return out;
}

double OS_OpenURL(const char* url) {
    // The tidied string is a temporary that lives until the launcher call has returned.
    switch (platform::UrlLauncher_Open(OS_TidyUrlSlashes(url).c_str())) {
    case platform::UrlLaunchResult::Started:
        return 0;
    case platform::UrlLaunchResult::NoLauncher:
        g_DebugConsole->Output("OpenURL: Failed to identify registry key.\n");
        return 1;
    case platform::UrlLaunchResult::StartFailed:
        break;
    }
    g_DebugConsole->Output("OpenURL: ShellExecute failed.\n");
    return 1;
}
