#pragma once

#include <string>
#include <string_view>

class IBuffer;

// A file held whole in memory in place of a stream: read whole when opened, worked on in a grow
// buffer, and written back whole (into the save area) when closed. Nothing reaches the disk
// before Close. Used on the main thread only.
class LoadSaveFile {
public:
    // Opens a path that the caller resolved, by a mode text: 't' text, 'r' reading, 'w' writing,
    // 'a' reading, writing and appending, '+' writing; other letters mean nothing. A mode that
    // reads loads the file (the game's side first, then the save area); in text mode a UTF-8
    // byte-order mark at the start is passed over. A mode that writes starts empty unless it also
    // reads, and is written back at Close. Null when the mode only reads and the file is missing.
    // So "rb" and "rt" need the file; "w", "wb" and "wb+" start empty; "rw" keeps the contents
    // and starts at 0; "a+" keeps them and starts at the end.
    static LoadSaveFile* Open(const char* path, const char* mode);
    // A read-only file over a copy of the text's bytes, never written anywhere.
    static LoadSaveFile* OpenFromText(std::string_view text);
    // Writes the contents back when the file was opened for writing (silently on failure), and
    // frees the file.
    static void Close(LoadSaveFile* file);
    // Frees the file without writing anything back.
    static void Discard(LoadSaveFile* file);

    // The next byte, or 255 at the end, where the position still moves on by one.
    int ReadChar();
    int ReadBytes(void* destination, int elementSize, int count);
    // Grows the contents to hold the bytes; a gap left by a seek past the end is zero bytes.
    int WriteBytes(const void* source, int elementSize, int count);
    // Writes the text with every line feed that no carriage return precedes turned into CR LF;
    // returns the bytes written.
    int WriteText(const char* text);
    // Passes white space, then reads the longest prefix that forms a number (decimal, exponent,
    // hexadecimal, inf, infinity or nan), never past the end of the contents. Stores it (0 when
    // there was none) and returns the bytes it took.
    int ReadReal(double* value);
    // origin 0 from the start, 1 from the position, 2 back from the end; any other leaves the
    // position. Positions never go below 0 but may pass the end.
    int Seek(int offset, int origin);
    int Tell() const;
    // 1 at or past the end, else 0.
    int IsEof() const;
    // 1 at the end or before a carriage return or line feed, else 0.
    int IsEoln() const;

private:
    explicit LoadSaveFile(IBuffer* contents) : contents_(contents) {}
    ~LoadSaveFile();
    LoadSaveFile(const LoadSaveFile&) = delete;
    LoadSaveFile& operator=(const LoadSaveFile&) = delete;

    IBuffer* contents_;  // its position is the file position; its used size, the bytes written back
    bool text_ = false;
    std::string writeBackPath_;  // empty: never written back
};
