#pragma once

// The run-time checks switch: on at start, written only by the runner's switch routine (which
// `ovl_release_mode` calls). Code that trades checks for speed in compiled-code paths reads it.
extern bool RuntimeChecksEnabled;

// Set by debug_event "VMBadRefsIgnore", cleared by "VMBadRefsCrash": interpreted code that reads an
// unset or undefined variable then gets undefined without an error report. Off at start.
extern bool VM_BadReferencesIgnored;
