#pragma once

#include <cstddef>
#include <cstdint>

struct ALCcontext;
struct ALCdevice_struct;
struct MixerSource;

// The mixer: once per block the device's thread mixes every playing source into its bus, lets the
// bus graph process the buses, converts the result into the device format (Mixer_MixBlock) and
// then moves every playing source on by the same frames (Mixer_Advance). Positions are sample
// frames with a 14-bit fraction.

inline constexpr uint32_t MIXER_FRACTION_BITS = 14;
inline constexpr uint32_t MIXER_FRACTION_ONE = 1u << MIXER_FRACTION_BITS;
inline constexpr uint32_t MIXER_FRACTION_MASK = MIXER_FRACTION_ONE - 1;

// Writes nothing when there is no current context, no bus graph or no main bus.
void Mixer_MixBlock(ALCdevice_struct* device, void* output, int32_t frames);
void Mixer_Advance(ALCdevice_struct* device, int32_t frames);

// Fills the device's channel count, panning table and channel order from its format.
void Mixer_BuildPanningTable(ALCdevice_struct* device);
// Fills out[0..8] (gains by output position) and answers the doppler pitch factor.
float Mixer_ComputeSourceGains(const MixerSource* source, const ALCcontext* context, const ALCdevice_struct* device,
                               float gain, float* out);
// The panning row 0..511 of a direction: 0 ahead, 128 right, 256 behind, 384 left.
int32_t Mixer_PanIndex(float re, float im);
// The fixed-point step per output frame, limited so that a block's advance stays representable.
uint32_t Mixer_Step(float dopplerPitch, float pitch, int32_t bufferFrequency, int32_t deviceFrequency);

// One block of the mix log.
struct MixLogRecord {
    const void* output;
    int32_t frames;
    int32_t channels;
    int32_t bytesPerSample;
};

// The blocks mixed since the last advance, for the debug audio window. Each record points at the
// log's own copy of the last block, never at the device's memory, which belongs to the system once
// the block is handed over. Mixer thread.
int32_t Mixer_MixLogCount();
const MixLogRecord* Mixer_MixLogRecords();
// Copies the last mixed block (up to capacity bytes) and its record; answers the bytes copied.
// Any thread.
size_t Mixer_CopyLastBlock(void* destination, size_t capacity, MixLogRecord* record);

// The time (microseconds, audio clock) at which the last block ended; the audio tick sets it once
// when it is still 0.
int64_t Mixer_GetLastMixTime();
void Mixer_InitLastMixTime(int64_t now);
// Forgets the last block's and the last tick's times at audio shutdown: a later start in the same
// process times its first blocks from its own first tick, not from the game that quit.
void Mixer_ResetTimes();
