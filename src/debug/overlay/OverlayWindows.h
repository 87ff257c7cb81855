#pragma once

#include "debug/overlay/OverlayPlot.h"

#include <imgui.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The overlay's windows. Each shows while its bits of the overlay flags word are set (the Log
// window, which has none, only through its menu item), and writes its visibility back when the
// user closes it.
class OVDebugWindowBase {
public:
    OVDebugWindowBase(const char* name, uint32_t mask) : name_(name), mask_(mask) {}
    virtual ~OVDebugWindowBase() = default;
    virtual void SyncFromFlags(uint32_t flags);
    virtual void Draw() = 0;
    virtual void SyncToFlags(uint32_t* flags);

    const std::string& Name() const { return name_; }
    bool visible = false;

protected:
    std::string name_;
    uint32_t mask_;
};

// A ring of the last 2,000 points of one series.
class ScrollingHistory {
public:
    static constexpr int32_t kCapacity = 2000;
    void Add(float x, float y);
    const ImVec2* Points() const { return points_.data(); }
    int32_t Count() const { return int32_t(points_.size()); }
    int32_t Offset() const { return offset_; }

private:
    int32_t offset_ = 0;
    std::vector<ImVec2> points_;
};

// The frame graph of the overlay's timing markers.
class OVFPSWindow final : public OVDebugWindowBase {
public:
    OVFPSWindow() : OVDebugWindowBase("FPS", 0x40000002) {}
    void Draw() override;
    // How many frames it has drawn its plots in, and how many times its histories started over.
    int32_t plottedFrames = 0;
    int32_t historyStarts = 0;

private:
    void Record();
    std::vector<ScrollingHistory> histories_;
    double yMax_ = 0;
    float plotTime_ = 0;
    float historyLength_ = 10;
    bool stacked_ = false;
    int32_t startupCountdown_ = 5;
    uint32_t markerCount_ = 0;
    std::array<uint32_t, 1024> colours_{};  // ImGui colours by marker, white past the markers
    bool sized_ = false;
};

// The console log.
class OVLogWindow final : public OVDebugWindowBase {
public:
    OVLogWindow() : OVDebugWindowBase("Log", 0) {}
    void Draw() override;

private:
    bool scrollToBottom_ = true;
    bool sized_ = false;
};

// The mixer's output and its sources.
class OVAudioWindow final : public OVDebugWindowBase {
public:
    OVAudioWindow() : OVDebugWindowBase("Audio", 0x40000010) {}
    void Draw() override;

private:
    float sampleMin_ = 0, sampleMax_ = 0;
    bool sized_ = false;
};

// The log text the Log window shows, its newest megabyte at most; any thread may append.
void OverlayLog_Append(const char* text);
void OverlayLog_Clear();
std::string OverlayLog_Text();
