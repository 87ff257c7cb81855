#pragma once

#include <cstdint>
#include <string>

// The runner's side of the video decoder program: starting it on an opened file, waiting for its
// messages without ever waiting on it for good, and ending it.

namespace platform::video {

struct DecoderProcess {
    int process = -1;  // the decoder's process id
    int socket = -1;   // the runner's end of the socket pair
    int wake = -1;     // ends a wait for the decoder's next message (an event counter)
};

// The decoder program: RUNNER_VIDEO_DECODER when set, else "video_decoder" beside this executable.
std::string DecoderProcess_ProgramPath();

// Starts the program directly (no shell) with the file descriptor as its input and a new socket
// pair between the two; answers 0, or the error number of the failure. The input stays ours.
int DecoderProcess_Start(const std::string& program, int inputFile, uint32_t sampleRate, uint32_t channels,
                         DecoderProcess* decoder);

enum class DecoderWait { Readable, Woken, Late };

// Waits at most the milliseconds (negative: without a limit) for the decoder's next message or
// its end: Readable when there is something to read, Woken when DecoderProcess_Wake was called
// since the last wait (the wake is used up), Late when the time ran out.
DecoderWait DecoderProcess_Wait(DecoderProcess* decoder, int milliseconds);
// Ends the wait under way on another thread, or the next one, so that its caller looks again.
void DecoderProcess_Wake(DecoderProcess* decoder);

// Tells the decoder that no more commands come: it leaves when it reads that.
void DecoderProcess_EndCommands(DecoderProcess* decoder);
// Stops all traffic both ways: a wait or read under way on another thread ends at once, and
// whatever the decoder still sends is refused.
void DecoderProcess_Interrupt(DecoderProcess* decoder);
// Kills the decoder and reaps it, whatever it is doing; its socket stays open.
void DecoderProcess_Kill(DecoderProcess* decoder);
// Closes the socket and ends the decoder at once: nothing waits for it to leave on its own.
void DecoderProcess_Finish(DecoderProcess* decoder);

}  // namespace platform::video
