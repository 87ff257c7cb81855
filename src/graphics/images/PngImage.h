#pragma once

#include <png.h>

#include <cstdint>

// PNG decoding through libpng into RGBA blocks: grey becomes RGB, a palette is expanded (its tRNS
// transparency kept), images without transparency get an opaque alpha after the colour, and 16-bit
// channels are reduced to 8 bits. A file whose size its data could not hold is refused.

struct PNGDecoder {
    bool error = false;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    int32_t width = 0;   // after the transformations
    int32_t height = 0;
    png_structp read = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
    uint8_t* pixels = nullptr;     // memory-manager block, width x height x 4
    png_bytep* rows = nullptr;     // memory-manager block of row pointers into pixels
    int32_t position = 0;          // next byte of data that the read function hands out
};

// Reads the whole image into the record (its pixel block is made when it has none); with
// headerOnly it stops once the size is known. On failure: false, the libpng structures destroyed,
// the error flag set and "ReadPNG :: a PNG error occured\n" on the debug console (after
// "Not a PNG\n" for a wrong signature).
bool ReadPNG(PNGDecoder* decoder, bool headerOnly = false);

// Decodes into the one kept decoder record, halved by the global texture scale when `scale`; the
// pixels stay the record's until PNG_FreeReader. Null with -1 x -1 on failure, and while an earlier
// decode's record is still kept (its pixels are never handed out for other data).
uint8_t* PNG_DecodeToRGBA(const uint8_t* data, int32_t length, int32_t* width, int32_t* height, bool scale);
// Destroys the kept record with its pixels.
void PNG_FreeReader();

// The size after reading the header; false with -1 x -1 when the data is not a readable PNG.
bool PNG_GetSize(const uint8_t* data, int32_t length, int32_t* width, int32_t* height);

// Frees what a decoder record holds (libpng structures, pixels, row pointers), keeping the record.
void PNG_ReleaseDecoder(PNGDecoder* decoder);
