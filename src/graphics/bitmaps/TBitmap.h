#pragma once

#include <cstdint>

// A device-independent bitmap in the layout of a DIB: one owned block holding a 52-byte header (a
// BITMAPINFOHEADER after 12 bytes, whose word at 8 is the offset of the first pixel row) followed
// by packed rows of one of seven pixel kinds.

inline constexpr int32_t BITMAP_HEADER_BYTES = 52;

enum BitmapPixelKind : int32_t {
    BITMAP_1BIT = 1,
    BITMAP_4BIT = 2,
    BITMAP_8BIT = 3,
    BITMAP_15BIT = 4,
    BITMAP_16BIT = 5,
    BITMAP_24BIT = 6,
    BITMAP_32BIT = 7,  // 4 bytes per pixel in the order the image came in (R, G, B, A when decoded)
};

class IBitmap {
public:
    virtual ~IBitmap() = default;
    virtual int32_t SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() const = 0;
    virtual int32_t SetPixelKind(int32_t kind) = 0;
    virtual int32_t GetPixelKind() const = 0;
    virtual void* LockPixels(int32_t row, uint8_t** rowPointer, int32_t* stride) = 0;
    virtual void UnlockPixels(void* handle) = 0;
    virtual void Assign(IBitmap* other) = 0;
    virtual void FreeData() = 0;
    virtual void* GetAux() const = 0;
    virtual void Attach(uint8_t* block, int32_t size) = 0;
};

class TBitmap final : public IBitmap {
public:
    static TBitmap* Create();
    ~TBitmap() override;

    // Each stores the value, counts a change and answers the new stride (for 24-bit pixels the width).
    int32_t SetWidth(int32_t width) override;
    int32_t GetWidth() const override { return width_; }
    int32_t SetHeight(int32_t height) override;
    int32_t GetHeight() const override { return height_; }
    int32_t SetPixelKind(int32_t kind) override;
    int32_t GetPixelKind() const override { return pixelKind_; }
    // The row (null outside the bitmap) and the stride; a bitmap without a block first gets a
    // cleared one of stride x height bytes after the header (none when that would not fit 31 bits).
    void* LockPixels(int32_t row, uint8_t** rowPointer, int32_t* stride) override;
    void UnlockPixels(void*) override {}
    // Becomes a copy of the other bitmap: its block, with the kind from the header's bits per pixel.
    // A block whose header does not describe rows that fit inside it is not taken.
    void Assign(IBitmap* other) override;
    void FreeData() override;
    void* GetAux() const override { return aux_; }
    // Takes ownership of a header-plus-pixels block of 32-bit pixels; a block whose header does not
    // describe rows that fit inside it is freed and the bitmap left empty.
    void Attach(uint8_t* block, int32_t size) override;

    int32_t Stride() const { return stride_; }
    int32_t ChangeCount() const { return changeCount_; }
    const uint8_t* Block() const { return block_; }
    int32_t DataSize() const { return dataSize_; }

private:
    TBitmap() = default;
    void UpdateStride();
    // Takes the block if its header's pixel offset, width and height describe rows of the kind that
    // lie inside it; frees it and leaves the bitmap empty otherwise.
    void TakeBlock(uint8_t* block, int32_t size, int32_t kind);

    uint8_t* block_ = nullptr;
    void* aux_ = nullptr;
    uint8_t* pixels_ = nullptr;
    int32_t dataSize_ = 0;
    int32_t pixelKind_ = BITMAP_32BIT;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t stride_ = 0;
    int32_t changeCount_ = -1;
};

// Writes the 52-byte header of a 32-bit block (pixel offset 52, header size 40, planes 1).
void Bitmap_WriteHeader(uint8_t* block, int32_t width, int32_t height);
