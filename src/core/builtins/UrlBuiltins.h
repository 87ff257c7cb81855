#pragma once

struct RValue;
struct TVObjectBase;

// Opening URLs and the game's own files in the desktop's browser.
void url_open(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
// The body of url_open_ext and url_open_full, which ignore their target and options.
void url_open_ext(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
