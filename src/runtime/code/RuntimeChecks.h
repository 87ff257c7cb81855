#pragma once

// The run-time checks switch: on at start, written only by the runner's switch routine (which
// `ovl_release_mode` calls). Code that trades checks for speed in compiled-code paths reads it.
extern bool RuntimeChecksEnabled;
