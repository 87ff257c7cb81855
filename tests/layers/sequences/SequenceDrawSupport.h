#pragma once

#include "SequencePlaybackSupport.h"

#include "core/datafile/GameData.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/bitmaps/Bitmap32.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/device/TransformMatrices.h"
#include "graphics/state/RenderStateManager.h"
#include "layers/OpenDisplay.h"
#include "layers/rendering/LayerRendering.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"
#include "support/ImageCompare.h"

#include <initializer_list>
#include <vector>

namespace sequences {

// Engine colours (red in the low byte) and the pixels they draw as read back (0xAABBGGRR).
inline constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kWhite = 0xFFFFFF;
inline constexpr uint32_t kBackground = 0xFF000000u;
inline uint32_t Pixel(uint32_t colour) { return 0xFF000000u | colour; }

// Parameter subTypes the drawing tests key.
inline constexpr int32_t kPositionParameter = 14;
inline constexpr int32_t kImageIndexParameter = 18;
inline constexpr int32_t kFrameSizeParameter = 20;

// The running room of the playback tests drawn on the offscreen display, a version-2 game whose
// layer pass draws its sequence elements; sprites made here lose their textures at the end.
class SequenceDrawWorld : public PlaybackWorld {
protected:
    void SetUp() override {
        PlaybackWorld::SetUp();
        g_GameData.version2 = true;
        g_VisibleBounds = {0, 0, 64, 48};
    }
    void TearDown() override {
        for (int32_t sprite : sprites_) Sprite_Get(sprite)->FreeTextures();
        g_GameData.version2 = false;
        PlaybackWorld::TearDown();
    }

    // A sprite of width x height frames, one per colour; opaque over the columns [opaqueFrom,
    // opaqueTo) of each row and transparent elsewhere (by default opaque all over).
    int32_t Sprite(int32_t width, int32_t height, std::initializer_list<uint32_t> colours, int32_t opaqueFrom = 0,
                   int32_t opaqueTo = -1) {
        const int32_t index = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Get(index);
        sprite->width = width;
        sprite->height = height;
        sprite->frameCount = int32_t(colours.size());
        if (opaqueTo < 0) opaqueTo = width;
        for (uint32_t colour : colours) {
            auto* bitmap = new CBitmap32(width, height, colour);
            int32_t bytes = 0;
            uint32_t* bits = bitmap->GetBits(&bytes);
            // Written as the texture reads them: red in the first byte.
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    bits[y * width + x] = (x < opaqueFrom || x >= opaqueTo ? 0 : 0xFF000000u) | colour;
            sprite->bitmaps.push_back(bitmap);
        }
        sprite->CreateTextures();
        sprite->BuildPageEntries();
        sprite->ComputeMaxRadius();
        sprites_.push_back(index);
        return index;
    }

    // A graphic track showing the sprite from frame 0 for length frames, at (x, y).
    static CSequenceGraphicTrack* Graphic(int32_t sprite, float length, float x, float y) {
        auto* track = KeysTrack<CSequenceGraphicTrack>({sprite}, &CGraphicTrackKey::spriteIndex);
        track->Store()->At(0)->length = length;
        AddParameter(track, kPositionParameter, {{0, length, x, y}});
        return track;
    }

    // A clip mask whose mask and subject tracks hold these tracks; null leaves that part out.
    static CSequenceBaseTrack* ClipMask(std::initializer_list<CSequenceBaseTrack*> mask,
                                        std::initializer_list<CSequenceBaseTrack*> subject, bool withMask = true,
                                        bool withSubject = true) {
        CSequenceBaseTrack* clip = Track_Create(TRACK_CLIP_MASK);
        if (withMask) {
            CSequenceBaseTrack* part = Track_Create(TRACK_CLIP_MASK_MASK);
            for (CSequenceBaseTrack* track : mask) AddChild(part, track);
            AddChild(clip, part);
        }
        if (withSubject) {
            CSequenceBaseTrack* part = Track_Create(TRACK_CLIP_MASK_SUBJECT);
            for (CSequenceBaseTrack* track : subject) AddChild(part, track);
            AddChild(clip, part);
        }
        return clip;
    }

    // The element evaluated at the head, which then stands still.
    static void ShowAt(CLayerSequenceElement* element, float head) {
        CSequenceInstance* instance = InstanceOf(element);
        instance->paused = 1;
        instance->headPosition = head;
        element->changedFlags = SEQUENCE_ELEMENT_CHANGED_HEAD;
        g_SequenceManager.UpdateElement(element, false);
    }

    // One frame of the room's layers on a black, cleared target, read back.
    static testimage::Image DrawRoom(OpenDisplay& display) {
        display.Frame([] {
            GR_D3D_Clear(kBackground, 1.0f, 0, 3);
            Draw_Layers();
        });
        return display.BackBuffer();
    }

    // The render states wanted now, and the depth of the state stack last.
    static std::vector<uint32_t> WantedStates() {
        std::vector<uint32_t> states(g_RenderStates.wantRender, g_RenderStates.wantRender + kRenderStates);
        states.push_back(uint32_t(g_RenderStates.depth));
        return states;
    }

    // The pixels of the rectangle [x0, x1) x [y0, y1) that are not of the colour.
    static int32_t Others(const testimage::Image& image, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1,
                          uint32_t pixel) {
        int32_t count = 0;
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x) count += image.At(x, y) != pixel;
        return count;
    }

private:
    std::vector<int32_t> sprites_;
};

}  // namespace sequences
