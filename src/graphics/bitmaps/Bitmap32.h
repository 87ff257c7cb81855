#pragma once

#include <cstdint>

class TBitmap;

// The working 32-bit bitmap that sprites made at run time keep per frame: built from a TBitmap
// (optionally keying out the background colour and softening the edges next to transparency),
// copied, cut, stretched and measured. A word keeps alpha in its top byte; alpha 0 is transparent.
// Invalid sources give invalid, empty bitmaps rather than errors.
class CBitmap32 {
public:
    CBitmap32() = default;
    // Every pixel blue | green << 8 | red << 16 | 255 << 24 from the colour's bytes 0, 1 and 2
    // (red, green, blue); sides of 0 or less become 1.
    CBitmap32(int32_t width, int32_t height, uint32_t colour);
    virtual ~CBitmap32();
    CBitmap32(const CBitmap32&) = delete;
    CBitmap32& operator=(const CBitmap32&) = delete;

    // 24- and 32-bit sources: each pixel's first three bytes with alpha 255.
    void ConvertTBitmap(TBitmap* source, bool removeBackground, bool smooth);
    // 32-bit sources: the rows as they are, alpha kept.
    void InitFromTBitmap(TBitmap* source, bool removeBackground, bool smooth);
    // ConvertTBitmap: 24 and 32 bits convert, other kinds stay invalid and empty.
    void InitFromTBitmapConverted(TBitmap* source, bool removeBackground, bool smooth);
    void FromTBitmap(TBitmap* source, bool removeBackground, bool smooth, bool direct);
    void InitCopy(const CBitmap32* source);
    // The rectangle, which must lie inside a valid source; otherwise invalid.
    void InitFromRegion(const CBitmap32* source, int32_t x, int32_t y, int32_t width, int32_t height);
    void CopyFrom(const CBitmap32* source);
    // Nearest-pixel resize: pixel (x, y) takes (x * old width / width, y * old height / height).
    void Stretch(int32_t width, int32_t height);
    // A new {left, top, right, bottom} of the pixels with alpha, which the caller frees; starting
    // from (width - 1, height - 1, 0, 0), which is also the answer when none has alpha.
    float* GetOpaqueBounds() const;
    // A new 32-bit TBitmap of the pixels, null when invalid.
    TBitmap* CreateTBitmap() const;
    // Over the overlap: alpha = min(own alpha, the other's mean of bytes 0 to 2).
    void SetAlphaFrom(const CBitmap32* other);

    bool IsValid() const { return valid_; }
    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    uint32_t* GetBits(int32_t* byteSize) const {
        *byteSize = byteSize_;
        return pixels_;
    }

private:
    void Clear();
    // Makes a valid bitmap of the size with new pixels (cleared); invalid when they cannot be held.
    bool Allocate(int32_t width, int32_t height);
    void Finish(bool removeBackground, bool smooth);
    void RemoveBackground();
    void Smooth();

    bool valid_ = false;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t byteSize_ = 0;
    uint32_t* pixels_ = nullptr;
};
