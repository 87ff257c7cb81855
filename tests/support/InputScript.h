#pragma once

#include <string>

// Scripted input: a text of lines such as "frame 12 hold VK_RIGHT 30" or "frame 40 click 400 300",
// written as the record file that "-playback" reads. The same file drives the in-process harness
// and a runner started with -playback, so both see the same keys on the same frames.
//
//   frame F hold KEY N    KEY goes down on frame F and up on frame F + N (N at least 1)
//   frame F press KEY     the same as hold KEY 1
//   frame F mouse X Y     the mouse moves to window pixel (X, Y) on frame F and stays there
//   frame F click X Y     the mouse moves there; the left button goes down on F and up on F + 1
//
// Frames count from 1, the first frame that runs after start-up. KEY is a VK_ name, a letter or
// a digit. Blank lines and lines starting with '#' are skipped.
namespace harness {

// Writes the record file of the script to the path. Returns an empty text on success, else the
// first fault as "line L: what".
std::string InputScript_Write(const std::string& script, const std::string& path);

}  // namespace harness
