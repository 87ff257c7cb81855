#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/VideoSound.h"
#include "platform/video/DecoderProcess.h"
#include "platform/video/VideoProtocol.h"

// The one video player: a decoder program fed the opened file, a reader thread that receives its
// messages, keeps the state word and hands frames over when their time comes, and the latest
// frame as 32-bit pixels.

enum VideoState : int32_t {
    VIDEO_CREATED = 0,
    VIDEO_STARTING = 1,
    VIDEO_PLAYING = 2,
    VIDEO_STOPPED = 4,
    VIDEO_PAUSED = 5,
    VIDEO_ENDED = 6,
    VIDEO_CLOSING = 7,
    VIDEO_CLOSED = 8,
    VIDEO_RELEASED = 9,
};

// The session events the reader thread turns decoder messages into.
enum class VideoEvent { Started, Paused, Stopped, EndOfPresentation, Closed, Error };

// Seeking possible, in the session's capability bits.
constexpr int32_t VIDEO_CAPABILITY_SEEK = 1 << 1;

// The presentation clock's source of time, in microseconds; tests step their own.
using VideoClockSource = int64_t (*)();
void Video_SetClockSource(VideoClockSource source);
// How long the decoder may keep the runner waiting, in milliseconds (tests shorten it; 0 or less
// gives back the usual wait).
void Video_SetDecoderWait(int milliseconds);

class VideoPlayer {
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Starts the decoder on the file and asks it to play; 0, or a non-zero failure code.
    int32_t Open(const std::string& path);
    // Asks the decoder to start at the position (100 ns units), or from where it is.
    bool Start(int64_t position, bool fromCurrent);
    bool Pause();
    // Closes the session: the decoder's channel is shut, its "closed" follows.
    void CloseSession();
    // Stops the decoder and joins the reader; afterwards nothing touches the player from outside.
    void Shutdown();
    bool HasSession() const { return m_decoder.socket >= 0; }
    // The sound's volume service: present when the video has sound and a mixer plays it.
    bool HasVolume() const { return m_sound.Available(); }
    float Volume() const { return m_sound.Gain(); }
    void SetVolume(double volume);
    int64_t PlayedSoundBuffers() { return m_sound.PlayedBuffers(); }
    // The presentation clock's time in 100 ns units.
    int64_t PresentationTime() const;

    // Copies min(width x height x 4, frame size) bytes of the latest frame unless *shown already
    // holds its number; *shown becomes that number. False while no frames are grabbed.
    bool CopyFrame(uint8_t* destination, int32_t width, int32_t height, uint64_t* shown);
    // The conversion of one decoded frame into the frame buffer, under the frame lock.
    void OnProcessSample(const uint8_t* data, size_t length);

    std::atomic<int32_t> state{VIDEO_CREATED};
    int64_t duration = 0;
    std::atomic<bool> loop{false};
    double appliedVolume = -1;
    double requestedVolume = 1;
    int32_t frameHeight = 720;
    int32_t frameWidth = 1280;
    int32_t stride = 0;
    int32_t capabilities = 0;
    std::atomic<int32_t> lastStatus{0};
    bool grabber = false;

private:
    void ReadLoop();
    void Invoke(VideoEvent event);
    // Moves the state on unless the video is ending already (6 and later belong to the close);
    // whether it moved.
    bool Advance(int32_t next);
    // Sleeps until the presentation clock reaches the time; false when a command sent after the
    // acknowledged ones, or a close, made the frame stale.
    bool WaitForTime(int64_t time, uint64_t acknowledged);
    // Notes that the decoder owes an answer from now on and wakes the reader to time it; true.
    bool AwaitAnswer();
    // How long the reader may wait for the decoder's next message: without a limit while the
    // decoder owes nothing, else what is left of the wait since it was last heard from or last
    // given a command.
    int AnswerWait(uint64_t acknowledged, bool streaming, int64_t heardAt) const;

    platform::video::DecoderProcess m_decoder;
    platform::video::DescriptionBody m_description{};
    std::thread m_reader;
    VideoSound m_sound;
    // A start at a position (not from where the decoder is) drops the sound queued before it.
    std::atomic<bool> m_seekPending{false};
    std::vector<uint8_t> m_frameBuffer;
    int32_t m_frameSize = 0;
    uint64_t m_frameNumber = 0;  // counts the frames converted into the buffer

    // The clock: position at the last start, the time it started at, and where a pause froze it.
    mutable std::mutex m_clockLock;
    std::condition_variable m_clockChanged;
    int64_t m_startPosition = 0;
    int64_t m_startedAt = 0;
    bool m_running = false;
    int64_t m_frozenAt = 0;
    // The start and pause commands sent since the open. Frames that arrive before the decoder has
    // answered every one are from before the latest command and are dropped.
    std::atomic<uint64_t> m_commands{0};
    // Start and pause commands come from the main thread and, for a loop, the reader.
    std::mutex m_sendLock;
    std::atomic<bool> m_closing{false};
    // Set by Shutdown: the reader leaves without reading on.
    std::atomic<bool> m_leaving{false};
    // When the last command or close was sent, on the steady clock in milliseconds.
    std::atomic<int64_t> m_commandAt{0};
};

// The player (null before the first open and after a failed one), owned by the video module.
VideoPlayer* Video_Player();

// video_open's work after the name is resolved; prints the refusal while a video is active.
void Video_Open(const std::string& path);
// Once per frame after drawing: applies the volume, closes an ended session, releases a closed one.
void Video_Update();
// The player's latest frame, copied only when it is not the one *shown names (see CopyFrame).
bool Video_CopyFrame(uint8_t* destination, int32_t width, int32_t height, uint64_t* shown);
// Frees the player and its decoder (shutdown, tests).
void Video_Shutdown();
