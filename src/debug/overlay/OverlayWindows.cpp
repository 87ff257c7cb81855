/*
 * Holds the overlay's frame graph, log and audio windows, with the shared log text and the link
 * between window visibility and the flags word. The frame graph samples the timing markers each
 * time it draws, keeps them in ring histories and hands those to the plotter. Log text arrives
 * through OverlayLog_Append under a lock, and the log window draws from a copy. The audio window
 * keeps only its sample range between frames: it reads the mixer's last block and its live sources
 * afresh each time. Drawing needs an open ImGui frame.
 */
#include "debug/overlay/OverlayWindows.h"

#include "audio/mixer/Mixer.h"
#include "audio/mixer/MixerContext.h"
#include "audio/mixer/MixerEnums.h"
#include "debug/overlay/DebugOverlay.h"
#include "debug/profiling/DebugTiming.h"
#include "runtime/threads/Mutex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// The bar graph spans two frames at 60 per second.
constexpr double kBarSeconds = 0.0334;

// The log lines, appended from any thread that logs.
std::mutex s_logLock;
std::string s_log;
// A long session keeps its newest lines: past this size the older half goes.
constexpr size_t kLogBytes = size_t(1) << 20;

// Marker colours are 0xAARRGGBB; ImGui's have red and blue the other way round.
uint32_t SwapRedBlue(uint32_t c) { return (c & 0xFF00FF00) | ((c >> 16) & 0xFF) | ((c & 0xFF) << 16); }

// Marker times are in microseconds: a span of 16700 gives 0.0167.
double Seconds(const DebugTimingMarker& m) { return double(m.end - m.start) / 1000000.0; }

}  // namespace

// Adds the text as it comes, with no line break of its own. Trimming drops to about half the limit
// at once, so the costly erase is rare rather than repeated for each line.
void OverlayLog_Append(const char* text) {
    const std::lock_guard<std::mutex> lock(s_logLock);
    s_log += text;
    if (s_log.size() > kLogBytes) {
        // Looks for the first line end within the newest 524288 bytes, so the kept text begins
        // with a whole line. Without one the cut falls mid-line and exactly that many bytes stay.
        const size_t cut = s_log.find('\n', s_log.size() - kLogBytes / 2);
        s_log.erase(0, cut == std::string::npos ? s_log.size() - kLogBytes / 2 : cut + 1);
    }
}
void OverlayLog_Clear() {
    const std::lock_guard<std::mutex> lock(s_logLock);
    s_log.clear();
}
// Returns a copy so that the lock is not held while ImGui lays the text out; logging threads wait
// only for the copying.
std::string OverlayLog_Text() {
    const std::lock_guard<std::mutex> lock(s_logLock);
    return s_log;
}

// A mask of 0 means no flag governs the window, and visible is left alone. The overlay-on bit does
// not count: with mask 0x40000001, flags of 0x40000000 hide the window and 0x40000001 show it.
void OVDebugWindowBase::SyncFromFlags(uint32_t flags) {
    if (mask_ == 0) return;
    visible = (mask_ & flags & ~kOverlayOn) != 0;
}

// Showing sets the whole mask, with the overlay-on bit if the mask has it. Hiding leaves that bit
// set, so closing one window does not switch off the overlay: mask 0x40000001 takes flags
// 0x40000001 to 0x40000000.
void OVDebugWindowBase::SyncToFlags(uint32_t* flags) {
    if (mask_ == 0) return;
    if (visible) {
        *flags |= mask_;
    } else {
        *flags &= ~(mask_ & ~kOverlayOn);
    }
}

// Appends until the buffer is full, then overwrites the oldest point and moves offset_ to the next
// oldest. The plotter reads from offset_ onwards, so x keeps rising from left to right.
void ScrollingHistory::Add(float x, float y) {
    if (points_.size() < size_t(kCapacity)) {
        points_.emplace_back(x, y);
        return;
    }
    points_[size_t(offset_)] = ImVec2(x, y);
    offset_ = (offset_ + 1) % kCapacity;
}

// Adds one sample per marker at the current plot time. It runs only from Draw, so plot time stands
// still while the window is hidden.
void OVFPSWindow::Record() {
    const DebugTimingMarker* markers = DebugTiming_Markers();
    const uint32_t count = uint32_t(DebugTiming_MarkerCount());
    // A changed marker count restarts all histories together, because old points would no longer
    // belong to the same marker.
    if (histories_.empty() || count != markerCount_) {
        histories_.assign(count, ScrollingHistory());
        markerCount_ = count;
        ++historyStarts;
        colours_.fill(kWhite);
        // The first and last markers keep white; those between take their own colour.
        for (uint32_t i = 1; i + 1 < count; ++i) colours_[i] = SwapRedBlue(markers[i].colour);
    }
    plotTime_ += ImGui::GetIO().DeltaTime;
    if (count == 0) return;
    histories_[0].Add(plotTime_, float(Seconds(markers[0])));
    double sum = 0;
    for (uint32_t i = 1; i < count; ++i) {
        sum += Seconds(markers[i]);
        // Stores running totals, so that bands filled from 0 appear stacked: markers 1 to 3
        // lasting 2, 3 and 1 ms are stored as 0.002, 0.005 and 0.006.
        histories_[i].Add(plotTime_, float(sum));
    }
    // The axis top grows to the next power of ten and never shrinks here: a total of 0.006 asks
    // for 0.01, 0.02 asks for 0.1. Totals of 1/30 s or more do not stretch it, and 0 is kept from
    // the logarithm.
    if (sum < 1.0 / 30.0 && sum > 0) yMax_ = std::max(yMax_, std::pow(10.0, std::ceil(std::log10(sum))));
}

void OVFPSWindow::Draw() {
    // The first draws are skipped entirely, so their times do not enter the histories.
    if (startupCountdown_ > 0) {
        --startupCountdown_;
        return;
    }
    // Recorded before Begin, so a collapsed window still gathers samples.
    Record();
    ++plottedFrames;
    const DebugTimingMarker* markers = DebugTiming_Markers();
    if (!sized_) {
        ImGui::SetNextWindowSize(ImVec2(ImGui::GetIO().DisplaySize.x * 0.8f, -1));
        sized_ = true;
    }
    char title[256];
    // ImGui takes the window's identity from "###" onwards, so the changing numbers before it do
    // not make a new window each frame. The rate is capped at 1e9 so that it fits an int.
    std::snprintf(title, sizeof title, "FPS - tswaps=%d, vbatches=%d, %dfps###%s", int(DebugTiming_Counters.textureSwaps),
                  int(DebugTiming_Counters.vertexBatches), int(std::min(DebugOverlay_FrameRate(), 1e9f)), name_.c_str());
    if (ImGui::Begin(title, &visible)) {
        ImGui::Checkbox("Stacked", &stacked_);
        ImGui::SameLine();
        ImGui::TextUnformatted("       ");
        ImGui::SameLine();
        ImGui::SliderFloat("History", &historyLength_, 1, 30, "%.1f s");

        // The series only borrow the histories' points, so they must be used before the next
        // Record.
        std::vector<PlotSeries> series;
        const PlotLimits limits{plotTime_ - historyLength_, plotTime_, 0, yMax_};
        if (stacked_) {
            for (uint32_t i = 0; i + 1 < markerCount_; ++i) {
                const ScrollingHistory& h = histories_[i];
                series.push_back({markers[i].name, h.Points(), h.Count(), h.Offset(), colours_[i], true});
            }
        }
        if (!histories_.empty()) {
            const ScrollingHistory& h = histories_[0];
            // Plots marker 0's time in seconds, despite its label, so a higher line is a slower
            // frame. Added last to lie over the bands.
            series.push_back({"FPS", h.Points(), h.Count(), h.Offset(), kWhite, false});
        }
        OverlayPlot_Series("##Scrolling", 200, limits, series);

        std::vector<BarSegment> segments;
        // Uses single durations, not the stored totals, because the plotter adds segments up
        // itself. The last marker appears here though it has no band above.
        for (uint32_t i = 1; i < markerCount_; ++i) segments.push_back({markers[i].name, Seconds(markers[i]), colours_[i]});
        OverlayPlot_StackedBar("##BarGraph", 50, kBarSeconds, segments);
    }
    ImGui::End();
}

void OVLogWindow::Draw() {
    if (!sized_) {
        ImGui::SetNextWindowSize(ImVec2(500, 400));
        sized_ = true;
    }
    if (ImGui::Begin("console", &visible)) {
        if (ImGui::Button("Clear")) OverlayLog_Clear();
        ImGui::SameLine();
        // The click is only noted here: capture starts after the buttons, so the clipboard gets
        // the log text without their labels.
        const bool copy = ImGui::Button("Copy");
        ImGui::Separator();
        ImGui::BeginChild("scrolling");
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
        if (copy) ImGui::LogToClipboard();
        const std::string text = OverlayLog_Text();
        // Unformatted, so a percent sign in a log line is printed as it stands.
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        if (copy) ImGui::LogFinish();
        if (scrollToBottom_) {
            // Works from the cursor's place, which is the end of the text only after the text has
            // been laid out.
            ImGui::SetScrollHereY(1.0f);
            scrollToBottom_ = false;
        }
        ImGui::PopStyleVar();
        ImGui::EndChild();
    }
    ImGui::End();
}

void OVAudioWindow::Draw() {
    if (!sized_) {
        ImGui::SetNextWindowSize(ImVec2(500, 400));
        sized_ = true;
    }
    if (ImGui::Begin("Audio", &visible)) {
        ImGui::BeginChild("##Audio");
        // The one mixer: its last block, one line per channel.
        static thread_local std::vector<uint8_t> block(1 << 16);
        MixLogRecord record{};
        const size_t bytes = Mixer_CopyLastBlock(block.data(), block.size(), &record);
        if (ImGui::CollapsingHeader("mix0", ImGuiTreeNodeFlags_DefaultOpen) && bytes > 0 && record.channels > 0 &&
            (record.bytesPerSample == 2 || record.bytesPerSample == 4)) {
            // At most 8 lines, the size of the name and colour tables below.
            const int32_t channels = std::min(record.channels, 8);
            // Limits the frames to what the copied bytes hold: 4096 bytes of 2 channels at 2 bytes
            // give 1024 frames, whatever the record says beyond that.
            const int32_t frames = int32_t(std::min<size_t>(size_t(record.frames), bytes / size_t(record.channels * record.bytesPerSample)));
            std::vector<std::vector<ImVec2>> lines(static_cast<size_t>(channels));
            for (int32_t f = 0; f < frames; ++f) {
                for (int32_t c = 0; c < channels; ++c) {
                    // Steps by the record's full channel count, not the capped one: with 10
                    // channels, frame 1 starts at sample 10 though only 8 are drawn.
                    const size_t at = (size_t(f) * size_t(record.channels) + size_t(c)) * size_t(record.bytesPerSample);
                    float sample;
                    if (record.bytesPerSample == 2) {
                        int16_t s;
                        std::memcpy(&s, block.data() + at, 2);
                        sample = float(s) * (1.0f / 32768.0f);
                    } else {
                        std::memcpy(&sample, block.data() + at, 4);
                        // One infinite sample would otherwise stretch the kept range for good.
                        if (!std::isfinite(sample)) sample = 0;
                    }
                    // The range only widens and carries over between frames, so the plot's scale
                    // does not jump with each block.
                    sampleMin_ = std::min(sampleMin_, sample);
                    sampleMax_ = std::max(sampleMax_, sample);
                    lines[size_t(c)].emplace_back(float(f), sample);
                }
            }
            static const char* const kChannelNames[8] = {"ch0", "ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7"};
            static const uint32_t kChannelColours[8] = {0xFFFFB040, 0xFF40B0FF, 0xFF60FF60, 0xFF6060FF,
                                                        0xFFFF60FF, 0xFF60FFFF, 0xFFC0C0C0, 0xFF808080};
            std::vector<PlotSeries> series;
            for (int32_t c = 0; c < channels; ++c) {
                const std::vector<ImVec2>& l = lines[size_t(c)];
                series.push_back({kChannelNames[c], l.data(), int32_t(l.size()), 0, kChannelColours[c], false});
            }
            // The x axis spans at least 1, so a block of a single frame still has a usable axis.
            OverlayPlot_Series("##mix0", 200, {0, double(std::max(frames - 1, 1)), sampleMin_, sampleMax_}, series);
        }
        if (ImGui::BeginTable("##AudioTable", 8)) {
            static const char* const kColumns[] = {"source", "buffer", "numProcessed", "numQueued", "gain", "name", "pos"};
            for (int i = 0; i < 5; ++i) ImGui::TableSetupColumn(kColumns[i], ImGuiTableColumnFlags_WidthFixed, 50);
            ImGui::TableSetupColumn("name");
            ImGui::TableSetupColumn("pos", ImGuiTableColumnFlags_WidthFixed, 100);
            ImGui::TableHeadersRow();
            if (ALCcontext* context = alcGetCurrentContext()) {
                // Held for the whole walk, ImGui calls included, so nothing slow or taking this
                // lock again belongs in the loop.
                MutexLock lock(&context->lock);
                for (const MixerSource* s = context->sourceHead; s; s = s->next) {
                    uint32_t colour;
                    if (s->state == AL_PLAYING) {
                        colour = 0xFFFFFFFF;
                    } else if (s->state == AL_PAUSED) {
                        colour = 0xFF00FFFF;
                    } else if (s->state == AL_STOPPED) {
                        colour = 0xFF0000FF;
                    } else {
                        // Sources in other states get no row; leaving before the colour is pushed
                        // keeps push and pop paired.
                        continue;
                    }
                    ImGui::PushStyleColor(ImGuiCol_Text, colour);
                    ImGui::TableNextRow();
                    const MixerBuffer* buffer = s->currentBuffer;
                    ImGui::TableNextColumn(), ImGui::Text("%d", s->id);
                    ImGui::TableNextColumn(), ImGui::Text("%d", buffer ? buffer->id : -1);
                    ImGui::TableNextColumn(), ImGui::Text("%d", s->buffersProcessed);
                    ImGui::TableNextColumn(), ImGui::Text("%d", s->buffersQueued);
                    // Shown in 65536ths, so a gain of 1.0 reads 65536. The clamp keeps it within
                    // an int, but NaN passes through and is turned to 0 below.
                    const float gain = std::clamp(s->currentGain * 65536.0f, -2e9f, 2e9f);
                    ImGui::TableNextColumn(), ImGui::Text("%d", int(std::isfinite(gain) ? gain : 0));
                    ImGui::TableNextColumn(), ImGui::Text("%-10s", buffer && buffer->name ? buffer->name : "none");
                    ImGui::TableNextColumn(), ImGui::Text("%08x", s->sampleOffset);
                    ImGui::PopStyleColor();
                }
            }
            ImGui::EndTable();
        }
        ImGui::EndChild();
    }
    ImGui::End();
}
