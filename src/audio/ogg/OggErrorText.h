#pragma once

// The text of a decoder result code, for the stream threads' error lines.
const char* Ogg_ErrorText(int code);
