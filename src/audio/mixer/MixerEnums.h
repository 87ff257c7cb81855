/*
 * Defines the numbers that callers and the mixer use to name errors, source parameters, play
 * states, distance models and sample formats. A parameter value selects what a source or listener
 * call acts on, while model and format values are stored and later drive the switches and table
 * lookups of the gain and device code. The two functions at the end turn a format into sizes, so
 * buffers can be measured without a second table.
 */
#pragma once

#include <cstdint>

// The mixer's programming interface: the enumeration values and error codes that every caller
// uses, with the runner's additions (bus routing, loop regions, fade models).

inline constexpr int32_t AL_NONE = 0;
inline constexpr int32_t AL_FALSE = 0;
inline constexpr int32_t AL_TRUE = 1;

// Shares the value 0 with AL_NONE and AL_FALSE. alcOpenDevice clears the last error first, then
// compares with this after each step.
inline constexpr int32_t AL_NO_ERROR = 0;
inline constexpr int32_t AL_INVALID_NAME = 0xA001;
inline constexpr int32_t AL_INVALID_ENUM = 0xA002;
// Also reported when the system gives no output stream, which is what sends alcOpenDevice to its
// fallback.
inline constexpr int32_t AL_INVALID_VALUE = 0xA003;
// Refused because of the state of another object: deleting a buffer that a source still uses.
inline constexpr int32_t AL_INVALID_OPERATION = 0xA004;

inline constexpr int32_t AL_SOURCE_RELATIVE = 0x202;
// Both cone angles are in degrees and are compared with the angle off the source's axis, which is
// at most 180, so the default of 360 leaves a source without a cone.
inline constexpr int32_t AL_CONE_INNER_ANGLE = 0x1001;
inline constexpr int32_t AL_CONE_OUTER_ANGLE = 0x1002;
inline constexpr int32_t AL_PITCH = 0x1003;
inline constexpr int32_t AL_POSITION = 0x1004;
inline constexpr int32_t AL_DIRECTION = 0x1005;
inline constexpr int32_t AL_VELOCITY = 0x1006;
inline constexpr int32_t AL_LOOPING = 0x1007;
inline constexpr int32_t AL_BUFFER = 0x1009;
inline constexpr int32_t AL_GAIN = 0x100A;
// The two gain limits apply after cone and distance but before the listener gain, so a quiet
// listener can still take a source below its minimum.
inline constexpr int32_t AL_MIN_GAIN = 0x100D;
inline constexpr int32_t AL_MAX_GAIN = 0x100E;
inline constexpr int32_t AL_ORIENTATION = 0x100F;
inline constexpr int32_t AL_SOURCE_STATE = 0x1010;
inline constexpr int32_t AL_INITIAL = 0x1011;
inline constexpr int32_t AL_PLAYING = 0x1012;
inline constexpr int32_t AL_PAUSED = 0x1013;
inline constexpr int32_t AL_STOPPED = 0x1014;
inline constexpr int32_t AL_BUFFERS_QUEUED = 0x1015;
inline constexpr int32_t AL_BUFFERS_PROCESSED = 0x1016;
inline constexpr int32_t AL_BUFFER_LOOP_START = 0x1018;
inline constexpr int32_t AL_BUFFER_LOOP_END = 0x1019;
// Besides scaling the attenuation, this is the radius inside which panning blends towards an even
// spread.
inline constexpr int32_t AL_REFERENCE_DISTANCE = 0x1020;
// At 0 the inverse, linear and exponent models give a constant gain of 1; the two fade models
// still fall to 0 at the maximum distance.
inline constexpr int32_t AL_ROLLOFF_FACTOR = 0x1021;
inline constexpr int32_t AL_CONE_OUTER_GAIN = 0x1022;
inline constexpr int32_t AL_MAX_DISTANCE = 0x1023;
inline constexpr int32_t AL_SEC_OFFSET = 0x1024;
inline constexpr int32_t AL_SAMPLE_OFFSET = 0x1025;
inline constexpr int32_t AL_BYTE_OFFSET = 0x1026;
inline constexpr int32_t AL_SOURCE_TYPE = 0x1027;
inline constexpr int32_t AL_UNDETERMINED = 0x1030;
inline constexpr int32_t AL_FREQUENCY = 0x2001;
inline constexpr int32_t AL_BITS = 0x2002;
inline constexpr int32_t AL_CHANNELS = 0x2003;
inline constexpr int32_t AL_SIZE = 0x2004;
// The source's factor and the context's are multiplied, so 0 in either one turns the doppler shift
// off.
inline constexpr int32_t AL_DOPPLER_FACTOR = 0xC000;
inline constexpr int32_t AL_DISTANCE_MODEL = 0xD000;
// The unclamped models can give a gain above 1 closer than the reference distance; the clamped
// ones hold it at 1 there.
inline constexpr int32_t AL_INVERSE_DISTANCE = 0xD001;
inline constexpr int32_t AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
inline constexpr int32_t AL_LINEAR_DISTANCE = 0xD003;
inline constexpr int32_t AL_LINEAR_DISTANCE_CLAMPED = 0xD004;
inline constexpr int32_t AL_EXPONENT_DISTANCE = 0xD005;
inline constexpr int32_t AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;
inline constexpr int32_t AL_INVERSE_DISTANCE_FADE = 0xD007;
inline constexpr int32_t AL_EXPONENT_DISTANCE_FADE = 0xD008;
// Sends the same gain to each output channel and skips the doppler shift.
inline constexpr int32_t AL_SOURCE_UNPANNED = 0xE000;

inline constexpr int32_t AL_FORMAT_MONO8 = 0x1100;
inline constexpr int32_t AL_FORMAT_MONO16 = 0x1101;
inline constexpr int32_t AL_FORMAT_STEREO8 = 0x1102;
inline constexpr int32_t AL_FORMAT_STEREO16 = 0x1103;
inline constexpr int32_t AL_FORMAT_QUAD8 = 0x1204;
inline constexpr int32_t AL_FORMAT_QUAD16 = 0x1205;
inline constexpr int32_t AL_FORMAT_QUAD32 = 0x1206;
inline constexpr int32_t AL_FORMAT_51CHN8 = 0x120A;
inline constexpr int32_t AL_FORMAT_51CHN16 = 0x120B;
inline constexpr int32_t AL_FORMAT_51CHN32 = 0x120C;
inline constexpr int32_t AL_FORMAT_61CHN8 = 0x120D;
inline constexpr int32_t AL_FORMAT_61CHN16 = 0x120E;
inline constexpr int32_t AL_FORMAT_61CHN32 = 0x120F;
inline constexpr int32_t AL_FORMAT_71CHN8 = 0x1210;
inline constexpr int32_t AL_FORMAT_71CHN16 = 0x1211;
inline constexpr int32_t AL_FORMAT_71CHN32 = 0x1212;
// These two have no panning layout, unlike the plain quad formats; a device set to one gets the
// stereo table.
inline constexpr int32_t AL_FORMAT_QUAD8_LOKI = 0x10004;
inline constexpr int32_t AL_FORMAT_QUAD16_LOKI = 0x10005;
inline constexpr int32_t AL_FORMAT_MONO_FLOAT32 = 0x10010;
inline constexpr int32_t AL_FORMAT_STEREO_FLOAT32 = 0x10011;
inline constexpr int32_t AL_FORMAT_MONO_DOUBLE_EXT = 0x10012;
inline constexpr int32_t AL_FORMAT_STEREO_DOUBLE_EXT = 0x10013;

inline constexpr int32_t ALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
inline constexpr int32_t ALC_CAPTURE_SAMPLES = 0x312;
// Equal to AL_DIRECTION, so one switch cannot have a case for both.
inline constexpr int32_t ALC_DEVICE_SPECIFIER = 0x1005;

// Bytes per sample and channels of a sample format; 0 for a value that is no format.
int32_t Mixer_FormatBytesPerSample(int32_t format);
// The output callback mixes a block only when this equals the stream's channel count.
int32_t Mixer_FormatChannels(int32_t format);
