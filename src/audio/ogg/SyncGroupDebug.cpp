/*
 * Draws a text and bar overlay for one sync group of Ogg tracks, chosen by a number set
 * beforehand. The values that need the group's lock are copied first, then the lock is released
 * and the drawing works from the copies and from what the mixer reports for the group's source.
 * From top to bottom come a heading, the queued blocks with a mark for the playing place, and one
 * line per track. When the chosen group is not found, a short count is drawn instead.
 */
#include "audio/AudioGainRamp.h"
#include "audio/Sound.h"
#include "audio/mixer/MixerContext.h"
#include "audio/ogg/AudioSyncGroup.h"
#include "audio/ogg/OggAudio.h"
#include "graphics/drawing/DebugDraw.h"

#include <vector>

namespace {

// Colours are laid out as alpha, blue, green, red from the top byte down, so 0xff0000ff is red and
// 0xffff0000 is blue.
constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kRed = 0xff0000ff;
// The colour of a track's line by the group source's state; playing lines are green while their
// sound is audible and red while it is not.
constexpr uint32_t kInitialColour = 0xff00ffff;
constexpr uint32_t kPausedColour = 0xffff0000;
constexpr uint32_t kStoppedColour = 0xffff00ff;
constexpr uint32_t kAudibleColour = 0xff00ff00;
constexpr uint32_t kSilentColour = 0xff0000ff;
constexpr float kAudibleGain = 0.01f;

constexpr float kLeft = 10.0f;
constexpr float kTop = 100.0f;
// One queued block is drawn as a bar this wide, bars this far apart.
constexpr float kBlockBarWidth = 100.0f;
// The step is 5 more than the bar's width, which leaves a gap between neighbouring bars.
constexpr float kBlockBarStep = 105.0f;

// The asset name of a sound record ("NULL" without one).
const char* SoundName(const cAudio_Sound* sound) {
    // The record is found by its address, and its place in the table is the index that the name
    // lookup takes. A record outside the table also gives "NULL".
    if (!sound) return "NULL";
    for (int64_t i = 0; i < SoundTable.count; ++i) {
        if (SoundTable.items[i] == sound) return Audio_GetNameByIndex(int32_t(i));
    }
    return "NULL";
}

uint32_t LineColour(int32_t sourceState, const cAudio_Sound* sound) {
    switch (sourceState) {
    case AL_INITIAL: return kInitialColour;
    case AL_PAUSED: return kPausedColour;
    case AL_STOPPED: return kStoppedColour;
    // Takes AL_PLAYING and whatever state has no case above. A track without a sound counts as
    // silent.
    default: return sound && AudioGainRamp::Get(&sound->gain) > kAudibleGain ? kAudibleColour : kSilentColour;
    }
}

// What one track's line shows, read under the group's lock.
struct TrackLine {
    // Only the pointer is copied, so the record's own fields are read later, after the lock is
    // released.
    cAudio_Sound* sound;
    int64_t total;
    int64_t length;
};

}  // namespace

int32_t COggAudio::s_debugSyncGroup = 0;

void COggAudio::SetDebugSyncGroup(int32_t group) { s_debugSyncGroup = group; }

void COggAudio::DrawSyncGroupDebug() {
    // -1 switches the overlay off. Another number without a group still draws the count, which
    // shows that the overlay is on.
    if (s_debugSyncGroup == -1) return;
    AudioSyncGroup* group = FindSyncGroup(s_debugSyncGroup);
    if (!group) {
        Debug_DrawTextOutlined(kLeft, kTop, kBlack, kWhite, "Audio Sync Count %d", s_firstFreeSyncGroup);
        return;
    }
    std::vector<TrackLine> lines;
    int64_t position = 0;
    int32_t underruns = 0;
    {
        // Held just for the copying, so the drawing below does not keep other users of the group
        // waiting.
        MutexLock held(&group->lock);
        for (int32_t i = 0; i < group->added; ++i) {
            const SOggChannel& track = group->tracks[i];
            lines.push_back({track.sound, track.total, track.trackLength});
        }
        position = group->position;
        underruns = group->underruns;
    }
    Debug_DrawTextOutlined(kLeft, kTop, kBlack, kWhite, "Audio Sync Count %d Debug %d, %d channels, %d fails",
                           s_firstFreeSyncGroup, s_debugSyncGroup, int32_t(lines.size()), underruns);

    const int32_t source = group->source;
    const int32_t queued = Mixer_SourceInt(source, AL_BUFFERS_QUEUED);
    // The heading is at 100, the bars start two text lines below it and the track lines four.
    const float barsY = kTop + 2.0f * DebugLineHeight;
    for (int32_t i = 0; i < queued; ++i) {
        Debug_DrawRectangle(kLeft + kBlockBarStep * float(i), barsY, kBlockBarWidth, DebugLineHeight, kWhite);
    }
    if (queued > 0) {
        // How far the source is into the first queued block.
        const cAudio_Sound* first = lines.empty() ? nullptr : lines[0].sound;
        const int64_t channels = first ? first->channels : 1;
        const int64_t offset = Mixer_SourceInt(source, AL_SAMPLE_OFFSET);
        // A frame has 2 bytes per channel, so offset * 2 * channels is the bytes played, and
        // dividing by the block's size gives its share of the bar. The multiplication comes first
        // because the division is in whole numbers and would otherwise give 0 within the block. A
        // quarter of a block gives 25, so the mark is drawn at 35.
        const float x = kLeft + float(offset * int64_t(kBlockBarWidth) * 2 * channels / kOggHalfBytes);
        Debug_DrawRectangle(x, barsY, 1.0f, DebugLineHeight, kRed);
    }
    // Drawn after the bars and at the same height, so the text lies on top of them.
    Debug_DrawTextOutlined(kLeft, barsY, kBlack, kWhite, "%d buffers queued", queued);

    const int32_t state = Mixer_SourceInt(source, AL_SOURCE_STATE);
    // In the initial state the byte total is printed as 0.
    const bool showsTotal = state == AL_PLAYING || state == AL_PAUSED || state == AL_STOPPED;
    float y = kTop + 4.0f * DebugLineHeight;
    for (size_t i = 0; i < lines.size(); ++i) {
        cAudio_Sound* sound = lines[i].sound;
        // A rate of 0 or below means the sound's info has not been read yet, so it is read before
        // the line prints it.
        if (sound && sound->sampleRate <= 0) ReadSoundInfo(sound);
        Debug_DrawTextOutlined(kLeft, y, kBlack, LineColour(state, sound),
                               "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", int32_t(i),
                               SoundName(sound), static_cast<long long>(showsTotal ? lines[i].total : 0),
                               sound ? sound->channels : 1, sound ? sound->sampleRate : 44100,
                               static_cast<long long>(lines[i].length), static_cast<long long>(position));
        y += DebugLineHeight;
    }
}
