#pragma once

#include <cstdint>

class TBitmap;

// Hands a decoded image out as TBitmap frames (one frame: images here are never animated).
class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    virtual bool IsAnimated() const = 0;
    virtual int32_t GetFrameCount() const = 0;
    virtual TBitmap* GetFrame(int32_t n) = 0;
};

class BitmapLoader final : public IBitmapLoader {
public:
    // Copies the RGBA pixels behind a 32-bit header; an image too large for one block gives no frames.
    BitmapLoader(const uint8_t* rgba, int32_t width, int32_t height);
    ~BitmapLoader() override;
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;

    bool IsAnimated() const override { return false; }
    int32_t GetFrameCount() const override { return frameCount_; }
    // A new 32-bit TBitmap over a copy of the block, which the caller deletes; null past the frames.
    TBitmap* GetFrame(int32_t n) override;

private:
    uint8_t* block_ = nullptr;
    int32_t size_ = 0;
    int32_t frameCount_ = 0;
};
