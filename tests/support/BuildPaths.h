#pragma once

// Where the tests find the build's outputs and the checkout's files: looked up when the test program
// runs, from where it lies, so that no object file holds the folder of the clone it was built in and
// the compiler cache serves a clone in any other folder. The build's path macros of the test
// programs (GAME_DATA and the like) expand to these calls.

// A path inside the build folder: the nearest folder above the running program that holds CMake's
// cache. The text lives as long as the process.
const char* BuildPath(const char* relative);
// A path inside the checkout that the build folder was configured from.
const char* SourcePath(const char* relative);
