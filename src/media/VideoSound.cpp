/*
 * Streams 16-bit sound through one OpenAL source, cycling buffers between the source's queue and a
 * free list. Queue reclaims the played buffers, fills a free one and appends it. The public
 * methods here hold m_lock, while Reclaim takes no lock and relies on its caller's, since one
 * thread cannot lock a std::mutex twice. A negative m_source means there is no source, and calls
 * other than Create then leave the mixer alone.
 */
#include "media/VideoSound.h"

#include "audio/mixer/MixerContext.h"
#include "audio/mixer/MixerEnums.h"

namespace {

// About a second and a half of the decoder's packets: enough to ride out a late frame, small
// enough that a flood of sound cannot claim memory.
constexpr size_t kMaxBuffers = 64;

}  // namespace

bool VideoSound::Create(uint32_t sampleRate, uint32_t channels) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (alcGetCurrentContext() == nullptr || (channels != 1 && channels != 2)) return false;
    alGenSources(1, &m_source);
    if (alGetError() != AL_NO_ERROR) {
        m_source = -1;
        return false;
    }
    m_format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    m_rate = sampleRate;
    m_played = 0;
    m_gain = 1;
    return true;
}

void VideoSound::Destroy() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_source < 0) return;
    alSourceStop(m_source);
    // Stopping marks the queued buffers processed, so Reclaim can unqueue them; a buffer still
    // attached to a source cannot be deleted. The samples go last, after the buffers that refer to
    // them.
    Reclaim();
    alDeleteSources(1, &m_source);
    if (!m_buffers.empty()) alDeleteBuffers(int32_t(m_buffers.size()), m_buffers.data());
    m_buffers.clear();
    m_free.clear();
    m_samples.clear();
    m_source = -1;
}

void VideoSound::Reclaim() {
    for (int32_t n = Mixer_SourceInt(m_source, AL_BUFFERS_PROCESSED); n > 0; --n) {
        int32_t buffer = 0;
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        m_free.push_back(buffer);
        ++m_played;
    }
}

void VideoSound::Queue(const uint8_t* samples, size_t size) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_source < 0 || size == 0) return;
    Reclaim();
    // The pool grows by one buffer when none is free, up to kMaxBuffers.
    if (m_free.empty() && m_buffers.size() < kMaxBuffers) {
        int32_t buffer = 0;
        alGenBuffers(1, &buffer);
        if (alGetError() != AL_NO_ERROR) return;
        m_buffers.push_back(buffer);
        m_free.push_back(buffer);
    }
    if (m_free.empty()) return;
    int32_t buffer = m_free.back();
    m_free.pop_back();
    std::vector<uint8_t>& copy = m_samples[buffer];
    // The old bytes may be overwritten: a buffer from the free list is no longer queued.
    copy.assign(samples, samples + size);
    alBufferData(buffer, m_format, copy.data(), int32_t(size), int32_t(m_rate));
    alSourceQueueBuffers(m_source, 1, &buffer);
    // A source that ran out of buffers has stopped and needs a new start, while playing one that
    // already plays would restart it.
    if (Mixer_SourceInt(m_source, AL_SOURCE_STATE) != AL_PLAYING) alSourcePlay(m_source);
}

void VideoSound::Pause() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_source >= 0) alSourcePause(m_source);
}

void VideoSound::Play() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_source >= 0 && Mixer_SourceInt(m_source, AL_BUFFERS_QUEUED) > 0 &&
        Mixer_SourceInt(m_source, AL_SOURCE_STATE) != AL_PLAYING)
        alSourcePlay(m_source);
}

void VideoSound::Flush() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_source < 0) return;
    // A stopped source has played everything it had queued.
    alSourceStop(m_source);
    // Reclaim counts the dropped buffers as played, so the total is put back: with 10 played and 3
    // dropped it stays 10, not 13.
    int64_t played = m_played;
    Reclaim();
    m_played = played;
}

void VideoSound::SetGain(float gain) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_source < 0) return;
    alSourcef(m_source, AL_GAIN, gain);
    m_gain = gain;
}

float VideoSound::Gain() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_gain;
}

int64_t VideoSound::PlayedBuffers() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_source >= 0) Reclaim();
    return m_played;
}
