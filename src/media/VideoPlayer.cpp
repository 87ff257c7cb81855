#include "media/VideoPlayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "data/structures/DSMapServices.h"
#include "media/VideoSample.h"
#include "network/AsyncRequest.h"
#include "platform/video/MessageChannel.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/threads/Mutex.h"
#include "runtime/threads/Timing.h"

using namespace platform::video;

namespace {

// The async event subtype of "video_start" and "video_end".
constexpr int32_t kVideoEventSubtype = 70;
// How long the decoder may take to describe the file, to answer a command, to send the next
// message while it plays or to leave once closed, and to finish a message it began; a decoder that
// takes longer is killed and the video fails. Source resolution is synchronous: the open waits
// for the description. Starting the decoder and probing the file can take seconds on a loaded
// machine, so the limit is generous: it only has to end a decoder that will never answer.
constexpr int kDecoderWait = 15000;
// While a frame waits for its time the reader wakes this often to read a stepped clock.
constexpr auto kClockPoll = std::chrono::milliseconds(2);
// Failure codes of an open, as the session's would be.
constexpr int32_t kOpenFailed = int32_t(0x80004005u);
// The sound format asked of the decoder.
constexpr uint32_t kSampleRate = 44100;
constexpr uint32_t kChannels = 2;

VideoClockSource g_ClockSource = Timing_Now;
int g_DecoderWait = kDecoderWait;
VideoPlayer* g_Player = nullptr;
// "VIDEOMutex": the frame hand-over between the reader thread and the main thread. Both threads
// can ask for it first, so it is made once under the language's static-initialisation guard.
Mutex* FrameLock() {
    static Mutex* lock = [] {
        static Mutex made;
        Mutex_Create(&made, "VIDEOMutex");
        return &made;
    }();
    return lock;
}

int64_t ClockNow() { return g_ClockSource() * 10; }

// The decoder's deadlines run on the real clock whatever the presentation clock does.
int64_t SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The reader thread marks a start and the next update posts it, as it posts the end: a video's
// events reach the game in the order of the main thread's updates.
std::atomic<bool> g_StartPending{false};

void PostVideoEvent(const char* type) {
    int32_t map = DS_CreateMapFromPairs(1, "type", 0.0, type);
    if (map >= 0) Async_PostMapEvent(map, kVideoEventSubtype);
}

}  // namespace

void Video_SetClockSource(VideoClockSource source) { g_ClockSource = source != nullptr ? source : Timing_Now; }

void Video_SetDecoderWait(int milliseconds) { g_DecoderWait = milliseconds > 0 ? milliseconds : kDecoderWait; }

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { Shutdown(); }

int32_t VideoPlayer::Open(const std::string& path) {
    grabber = true;
    int input = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) return kOpenFailed;
    int error = DecoderProcess_Start(DecoderProcess_ProgramPath(), input, kSampleRate, kChannels, &m_decoder);
    close(input);
    if (error != 0) return kOpenFailed;
    MessageHeader header{};
    std::vector<uint8_t> body;
    if (Channel_Read(m_decoder.socket, nullptr, &header, &body, g_DecoderWait) != ReadResult::Message ||
        header.type != MessageType::Description) {
        Shutdown();
        return kOpenFailed;
    }
    std::memcpy(&m_description, body.data(), sizeof m_description);
    if (!Protocol_DescriptionValid(m_description) || m_description.channels != kChannels) {
        Shutdown();
        return kOpenFailed;
    }
    duration = m_description.duration;
    frameWidth = m_description.width;
    frameHeight = m_description.height;
    stride = m_description.stride;
    capabilities = m_description.seekable != 0 ? VIDEO_CAPABILITY_SEEK : 0;
    m_closing = false;
    m_leaving = false;
    m_commands = 0;
    {
        std::lock_guard<std::mutex> hold(m_clockLock);
        m_running = false;
        m_frozenAt = 0;
    }
    if (m_description.hasSound != 0) m_sound.Create(kSampleRate, kChannels);
    m_reader = std::thread([this] { ReadLoop(); });
    // Starting before the command goes: the reader may answer "started" at once.
    state = VIDEO_STARTING;
    return Start(0, true) ? 0 : kOpenFailed;
}

bool VideoPlayer::Start(int64_t position, bool fromCurrent) {
    std::lock_guard<std::mutex> hold(m_sendLock);
    if (m_decoder.socket < 0) return false;
    ++m_commands;
    if (!fromCurrent) m_seekPending = true;
    m_clockChanged.notify_all();
    StartBody start{position, fromCurrent ? 1u : 0u};
    return Channel_Send(m_decoder.socket, MessageType::Start, &start, sizeof start) && AwaitAnswer();
}

bool VideoPlayer::Pause() {
    std::lock_guard<std::mutex> hold(m_sendLock);
    if (m_decoder.socket < 0) return false;
    ++m_commands;
    m_clockChanged.notify_all();
    return Channel_Send(m_decoder.socket, MessageType::Pause, nullptr, 0) && AwaitAnswer();
}

bool VideoPlayer::AwaitAnswer() {
    m_commandAt = SteadyMilliseconds();
    DecoderProcess_Wake(&m_decoder);
    return true;
}

void VideoPlayer::CloseSession() {
    m_closing = true;
    m_clockChanged.notify_all();
    // The decoder reads the end of its commands and leaves; the reader then sees the socket close.
    // From now on it owes the runner its leaving.
    DecoderProcess_EndCommands(&m_decoder);
    AwaitAnswer();
}

void VideoPlayer::Shutdown() {
    CloseSession();
    // The reader stops at once, also in the middle of a message, and kills the decoder: nothing
    // here waits for the decoder to leave on its own.
    m_leaving = true;
    DecoderProcess_Interrupt(&m_decoder);
    if (m_reader.joinable()) m_reader.join();
    DecoderProcess_Finish(&m_decoder);
    m_sound.Destroy();
    MutexLock hold(FrameLock());
    m_frameBuffer.clear();
    m_frameBuffer.shrink_to_fit();
    m_frameSize = 0;
}

int64_t VideoPlayer::PresentationTime() const {
    std::lock_guard<std::mutex> hold(m_clockLock);
    if (!m_running) return m_frozenAt;
    return m_startPosition + (ClockNow() - m_startedAt);
}

bool VideoPlayer::WaitForTime(int64_t time, uint64_t acknowledged) {
    std::unique_lock<std::mutex> hold(m_clockLock);
    for (;;) {
        if (m_closing || m_commands != acknowledged) return false;
        int64_t now = m_running ? m_startPosition + (ClockNow() - m_startedAt) : m_frozenAt;
        if (m_running && now >= time) return true;
        m_clockChanged.wait_for(hold, kClockPoll);
    }
}

void VideoPlayer::Invoke(VideoEvent event) {
    switch (event) {
        case VideoEvent::Started:
            if (Advance(VIDEO_PLAYING)) g_StartPending = true;
            break;
        case VideoEvent::Paused: Advance(VIDEO_PAUSED); break;
        case VideoEvent::Stopped: Advance(VIDEO_STOPPED); break;
        case VideoEvent::Closed: state = VIDEO_CLOSED; break;
        case VideoEvent::EndOfPresentation:
            if (loop) {
                Start(0, false);
            } else {
                Advance(VIDEO_ENDED);
            }
            break;
        case VideoEvent::Error:
            lastStatus = kOpenFailed;
            Advance(VIDEO_ENDED);
            break;
    }
}

bool VideoPlayer::Advance(int32_t next) {
    int32_t current = state;
    while (current < VIDEO_ENDED) {
        if (state.compare_exchange_weak(current, next)) return true;
    }
    return false;
}

int VideoPlayer::AnswerWait(uint64_t acknowledged, bool streaming, int64_t heardAt) const {
    if (!m_closing && !streaming && acknowledged == m_commands) return -1;
    const int64_t since = std::max(heardAt, m_commandAt.load());
    return int(std::clamp<int64_t>(since + g_DecoderWait - SteadyMilliseconds(), 0, g_DecoderWait));
}

void VideoPlayer::ReadLoop() {
    MessageHeader header{};
    std::vector<uint8_t> body;
    uint64_t acknowledged = 0;
    // Between a start and the end, a pause or a stop the decoder sends without being asked.
    bool streaming = false;
    int64_t heardAt = SteadyMilliseconds();
    for (;;) {
        ReadResult result = ReadResult::Closed;
        if (!m_leaving) {
            DecoderWait wait = DecoderProcess_Wait(&m_decoder, AnswerWait(acknowledged, streaming, heardAt));
            // A command or a close was sent: the wait is measured again.
            if (wait == DecoderWait::Woken) continue;
            result = wait == DecoderWait::Late
                         ? ReadResult::Late
                         : Channel_Read(m_decoder.socket, &m_description, &header, &body, g_DecoderWait);
        }
        if (result != ReadResult::Message || m_leaving) {
            // The decoder has gone, broke the protocol or kept the runner waiting too long. Unless
            // the runner closed the session itself, the video fails.
            if (!m_closing) Invoke(VideoEvent::Error);
            DecoderProcess_Kill(&m_decoder);
            Invoke(VideoEvent::Closed);
            return;
        }
        switch (header.type) {
            case MessageType::Started: {
                StartedBody started;
                std::memcpy(&started, body.data(), sizeof started);
                ++acknowledged;
                {
                    std::lock_guard<std::mutex> hold(m_clockLock);
                    m_startPosition = started.position;
                    m_startedAt = ClockNow();
                    m_running = true;
                }
                if (m_seekPending.exchange(false)) m_sound.Flush();
                m_sound.Play();
                streaming = true;
                // Only the start that answers the latest command counts as the session's start.
                if (acknowledged == m_commands) Invoke(VideoEvent::Started);
                break;
            }
            case MessageType::Paused: {
                {
                    std::lock_guard<std::mutex> hold(m_clockLock);
                    if (m_running) m_frozenAt = m_startPosition + (ClockNow() - m_startedAt);
                    m_running = false;
                }
                ++acknowledged;
                streaming = false;
                m_sound.Pause();
                Invoke(VideoEvent::Paused);
                break;
            }
            case MessageType::Stopped: {
                {
                    std::lock_guard<std::mutex> hold(m_clockLock);
                    m_running = false;
                    m_frozenAt = 0;
                }
                streaming = false;
                Invoke(VideoEvent::Stopped);
                break;
            }
            case MessageType::Ended:
                streaming = false;
                if (acknowledged == m_commands && !m_closing) Invoke(VideoEvent::EndOfPresentation);
                break;
            case MessageType::Frame: {
                FrameBody frame;
                std::memcpy(&frame, body.data(), sizeof frame);
                if (acknowledged == m_commands && WaitForTime(frame.time, acknowledged))
                    OnProcessSample(body.data() + sizeof frame, body.size() - sizeof frame);
                break;
            }
            case MessageType::Sound:
                if (acknowledged == m_commands && !m_closing)
                    m_sound.Queue(body.data() + sizeof(SoundBody), body.size() - sizeof(SoundBody));
                break;
            default:
                if (!m_closing) Invoke(VideoEvent::Error);
                CloseSession();
                break;
        }
        heardAt = SteadyMilliseconds();
    }
}

void VideoPlayer::OnProcessSample(const uint8_t* data, size_t length) {
    MutexLock hold(FrameLock());
    const int32_t size = frameWidth * frameHeight * 4;
    if (size != m_frameSize) {
        // The frame's own size, not the sample's: the conversion writes width x height pixels.
        m_frameBuffer.assign(size_t(size), 0);
        m_frameSize = size;
    }
    Video_ConvertYUY2(data, length, frameWidth, frameHeight, stride, m_frameBuffer.data());
    ++m_frameNumber;
}

void VideoPlayer::SetVolume(double volume) {
    if (volume == appliedVolume) return;
    requestedVolume = volume;
    if (!HasVolume()) return;
    appliedVolume = volume;
    m_sound.SetGain(float(volume));
}

bool VideoPlayer::CopyFrame(uint8_t* destination, int32_t width, int32_t height, uint64_t* shown) {
    if (!grabber) return false;
    MutexLock hold(FrameLock());
    if (*shown == m_frameNumber) return true;
    *shown = m_frameNumber;
    int64_t wanted = int64_t(width) * int64_t(height) * 4;
    int64_t count = wanted < m_frameSize ? wanted : m_frameSize;
    if (count > 0) std::memcpy(destination, m_frameBuffer.data(), size_t(count));
    return true;
}

VideoPlayer* Video_Player() { return g_Player; }

void Video_Open(const std::string& path) {
    if (g_Player == nullptr) {
        g_Player = new VideoPlayer();
    } else if (g_Player->state != VIDEO_RELEASED) {
        g_DebugConsole->Output("Please close video player before attempting to play a new one\n");
        return;
    }
    VideoPlayer* player = g_Player;
    player->state = VIDEO_CREATED;
    player->duration = 0;
    player->loop = false;
    player->frameHeight = 720;
    player->frameWidth = 1280;
    player->capabilities = 0;
    player->appliedVolume = -1;
    player->requestedVolume = 1;
    if (player->Open(path) != 0) {
        g_DebugConsole->Output("Video player being freed\n");
        // The decoder is stopped and the reader joined before the player goes.
        player->Shutdown();
        delete player;
        g_Player = nullptr;
    }
}

bool Video_CopyFrame(uint8_t* destination, int32_t width, int32_t height, uint64_t* shown) {
    return g_Player != nullptr && g_Player->CopyFrame(destination, width, height, shown);
}

void Video_Update() {
    if (g_StartPending.exchange(false)) PostVideoEvent("video_start");
    VideoPlayer* player = g_Player;
    if (player == nullptr) return;
    if (player->requestedVolume != player->appliedVolume) player->SetVolume(player->requestedVolume);
    int32_t ended = VIDEO_ENDED;
    if (player->HasSession() && player->state.compare_exchange_strong(ended, VIDEO_CLOSING)) {
        player->CloseSession();
    } else if (player->state == VIDEO_CLOSED) {
        player->state = VIDEO_RELEASED;
        player->Shutdown();
        player->grabber = false;
        PostVideoEvent("video_end");
    }
}

void Video_Shutdown() {
    delete g_Player;
    g_Player = nullptr;
}
