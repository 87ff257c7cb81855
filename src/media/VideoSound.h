#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

// A video's sound: a mixer source of its own, fed the decoder's 16-bit samples in buffers that are
// reused once the mixer has played them. Its gain is the video's volume.

class VideoSound {
public:
    ~VideoSound() { Destroy(); }

    // Makes the source when a mixer context exists; false without one (the video is then silent).
    bool Create(uint32_t sampleRate, uint32_t channels);
    void Destroy();
    bool Available() const { return m_source >= 0; }

    // Queues a copy of the samples and starts the source when it is not playing. A piece that finds
    // every buffer still queued is dropped: the reader never waits for the mixer.
    void Queue(const uint8_t* samples, size_t size);
    void Pause();
    // Plays what is queued (after a pause).
    void Play();
    // Drops everything queued (a seek or a restart).
    void Flush();
    void SetGain(float gain);
    // The gain as last set: the mixer moves the source's own towards it over a few blocks.
    float Gain() const;
    // The buffers the mixer has played since the source was made.
    int64_t PlayedBuffers();

private:
    void Reclaim();

    mutable std::mutex m_lock;
    int32_t m_source = -1;
    int32_t m_format = 0;
    uint32_t m_rate = 0;
    std::vector<int32_t> m_buffers;  // every buffer made
    std::vector<int32_t> m_free;     // those not queued
    // The samples of each buffer, by buffer id: the mixer reads a buffer's samples where they were
    // given, and the reader fills its message with the next one as soon as it has queued a piece.
    std::map<int32_t, std::vector<uint8_t>> m_samples;
    int64_t m_played = 0;
    float m_gain = 1;
};
