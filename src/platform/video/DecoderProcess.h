#pragma once

#include <cstdint>
#include <string>

// The runner's side of the video decoder program: starting it on an opened file and ending it.

namespace platform::video {

struct DecoderProcess {
    int process = -1;  // the decoder's process id
    int socket = -1;   // the runner's end of the socket pair
};

// The decoder program: RUNNER_VIDEO_DECODER when set, else "video_decoder" beside this executable.
std::string DecoderProcess_ProgramPath();

// Starts the program directly (no shell) with the file descriptor as its input and a new socket
// pair between the two; answers 0, or the error number of the failure. The input stays ours.
int DecoderProcess_Start(const std::string& program, int inputFile, uint32_t sampleRate, uint32_t channels,
                         DecoderProcess* decoder);

// Closes the socket, which ends the decoder, and waits for the process to go.
void DecoderProcess_Finish(DecoderProcess* decoder);

}  // namespace platform::video
