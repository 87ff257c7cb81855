/*
 * Puts the one video player under the control of game code, as functions listed by name in a
 * table. Commands such as pause and seek are sent to the decoder and return before it answers; the
 * player's reader thread then moves the state that the query functions report. Frames travel the
 * other way: video_draw takes the latest one from the player into a buffer, then onto a surface
 * whose id the game receives. That surface and buffer are kept between draws. Without a player,
 * the functions other than video_open give a fallback result.
 */
#include "media/VideoBuiltins.h"

#include <string>

#include "data/buffers/BufferDataType.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/files/LoadSave.h"
#include "functions/BuiltinResults.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "media/VideoPlayer.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/values/Value.h"

namespace {

// The surface and buffer video_draw hands frames through, the size they were made for, and the
// number of the frame they hold: a frame already on the surface is not copied and sent again (a
// clip changes at its own rate, often half the game's).
struct DrawState {
    int32_t surface = -1;
    int32_t buffer = -1;
    int32_t width = 0;
    int32_t height = 0;
    uint64_t shown = UINT64_MAX;  // none yet
};
DrawState g_Draw;

// A player that can still show or end a video: not none, not released.
VideoPlayer* LivePlayer() {
    // A released player stays allocated so that the next open can reuse it, so a null test alone
    // would not tell that its video is over.
    VideoPlayer* player = Video_Player();
    return player != nullptr && player->state != VIDEO_RELEASED ? player : nullptr;
}

// The surface may already be gone, hence the existence check before freeing. The reset also puts
// shown back to "none yet", so the next draw copies a frame again.
void FreeDrawState() {
    if (g_Draw.surface >= 0 && GR_Surface_Exists(g_Draw.surface)) GR_Surface_Free(g_Draw.surface, false);
    if (g_Draw.buffer >= 0) Buffer_Free(g_Draw.buffer);
    g_Draw = DrawState{};
}

// A surface made without a depth buffer, whatever surface_depth_disable says.
int32_t CreateSurface(int32_t width, int32_t height) {
    const bool depth = g_SurfaceDepthEnabled;
    // The flag is global, so it is switched off for this one call and put back for the game's own
    // surfaces.
    g_SurfaceDepthEnabled = false;
    int32_t surface = GR_Surface_Create(width, height, -1, SURFACE_RGBA8);
    g_SurfaceDepthEnabled = depth;
    return surface;
}

void MakeDrawState(int32_t width, int32_t height) {
    FreeDrawState();
    g_Draw.surface = CreateSurface(width, height);
    // Four bytes per pixel, as the player's frames have: 1280 x 720 takes 3,686,400 bytes.
    g_Draw.buffer = Buffer_Create(width * height * 4, buffer_fixed, 1);
    g_Draw.width = width;
    g_Draw.height = height;
}

void SetDrawResult(RValue& result, double status, double surface) {
    RValue* items = Result_NewArray(result, 3);
    Value_SetReal(&items[0], status);
    Value_SetReal(&items[1], surface);
    Value_SetReal(&items[2], -1);
}

// Returns 0 whether or not the video opens. The call blocks until the decoder has described the
// file or the decoder wait runs out.
void video_open(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0);
    const char* name = Value_GetArgString(args, 0);
    // The name is read by the sandbox's rules: a refused name opens nothing.
    std::string path = name != nullptr ? LoadSave_ExistingPath(name) : std::string();
    Video_Open(path);
}

void video_close(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    VideoPlayer* player = Video_Player();
    int32_t playing = VIDEO_PLAYING;
    // Only marks the end: Video_Update later closes the session, and posts "video_end" once the
    // reader has reported it closed. The exchange keeps a state the reader set in the meantime
    // from being overwritten.
    if (player != nullptr && player->HasSession()) player->state.compare_exchange_strong(playing, VIDEO_ENDED);
    Value_SetReal(&result, 0);
}

void video_draw(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    VideoPlayer* player = LivePlayer();
    if (player == nullptr) {
        FreeDrawState();
        SetDrawResult(result, -1, -1);
        return;
    }
    // A surface lost with the device is made again.
    if (g_Draw.surface < 0 || !GR_Surface_Exists(g_Draw.surface)) MakeDrawState(1, 1);
    // After a lost surface this sees the 1 x 1 placeholder, so for a 1280 x 720 video both are
    // made again at full size in the same call.
    if (player->frameWidth != 0 && player->frameHeight != 0 &&
        (player->frameWidth != g_Draw.width || player->frameHeight != g_Draw.height))
        MakeDrawState(player->frameWidth, player->frameHeight);
    // Looked up only now, because MakeDrawState may have replaced the buffer.
    IBuffer* buffer = Buffer_Get(g_Draw.buffer);
    // Video_CopyFrame overwrites shown, so the old number is kept to tell whether a new frame
    // came.
    const uint64_t held = g_Draw.shown;
    if (buffer == nullptr || g_Draw.surface < 0 || !Video_CopyFrame(buffer->data, g_Draw.width, g_Draw.height, &g_Draw.shown)) {
        SetDrawResult(result, -1, -1);
        return;
    }
    if (g_Draw.shown != held) buffer->SetSurface(g_Draw.surface, 0);
    SetDrawResult(result, 0, g_Draw.surface);
}

void video_pause(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    if (VideoPlayer* player = Video_Player()) player->Pause();
    Value_SetReal(&result, 0);
}

void video_resume(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    // The true means "from where the decoder is", so the 0 does not rewind.
    if (VideoPlayer* player = Video_Player()) player->Start(0, true);
    Value_SetReal(&result, 0);
}

void video_seek_to(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0);
    VideoPlayer* player = Video_Player();
    if (player == nullptr || !player->HasSession()) return;
    if ((player->capabilities & VIDEO_CAPABILITY_SEEK) == 0) {
        g_DebugConsole->Output("Error seeking video (No capability)\n");
        return;
    }
    // Positions beyond what 100 ns units hold in 64 bits are refused like a failing seek.
    const double ms = Value_GetArgReal(args, 0);
    // Written as a negated range so that NaN is refused too. One millisecond is 10,000 units: 1500
    // becomes 15,000,000, and the limit gives 9.0e18, just under the 64-bit maximum of about
    // 9.22e18.
    if (!(ms >= 0 && ms < 9.0e14)) {
        g_DebugConsole->Output("Error seeking video 0x%x\n", 0x80070057u);
        return;
    }
    if (!player->Start(int64_t(ms * 10000), false)) g_DebugConsole->Output("Error seeking video 0x%x\n", 0x80004005u);
}

void video_enable_loop(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Video_Open clears the flag, so it must be set after opening. The reader consults it when the
    // video ends, so a change during playback still counts.
    if (VideoPlayer* player = Video_Player()) player->loop = Value_GetArgReal(args, 0) > 0.5;
    Value_SetReal(&result, 0);
}

void video_is_looping(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    VideoPlayer* player = Video_Player();
    Value_SetReal(&result, player != nullptr && player->loop ? 1 : 0);
}

void video_get_duration(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    VideoPlayer* player = Video_Player();
    // Whole milliseconds, rounded down before the conversion: 25,009,999 units give 2500.
    Value_SetReal(&result, player != nullptr ? double(player->duration / 10000) : 0);
}

void video_get_position(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    VideoPlayer* player = Video_Player();
    Value_SetReal(&result, player != nullptr && player->HasSession() ? double(player->PresentationTime() / 10000) : 0);
}

void video_get_status(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    VideoPlayer* player = Video_Player();
    // Read once, since the reader may change it between the comparisons below. States other than
    // starting, playing and paused report 0, as does having no player.
    int32_t state = player != nullptr ? int32_t(player->state) : -1;
    Value_SetReal(&result, state == VIDEO_STARTING ? 1 : state == VIDEO_PLAYING ? 2 : state == VIDEO_PAUSED ? 3 : 0);
}

void video_get_format(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, 0); }

void video_get_volume(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    VideoPlayer* player = Video_Player();
    Value_SetReal(&result, player != nullptr && player->HasVolume() ? double(player->Volume()) : 1);
}

void video_set_volume(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Without a sound service the player only remembers the volume, and Video_Update keeps trying
    // to apply it.
    if (VideoPlayer* player = Video_Player()) player->SetVolume(Value_GetArgReal(args, 0));
    Value_SetReal(&result, 0);
}

// The number is the argument count: 1 for the functions that read args, 0 for those that ignore
// it.
constexpr BuiltinFunctionRecord kVideoBuiltins[] = {
    {"video_open", video_open, 1},
    {"video_close", video_close, 0},
    {"video_draw", video_draw, 0},
    {"video_pause", video_pause, 0},
    {"video_resume", video_resume, 0},
    {"video_enable_loop", video_enable_loop, 1},
    {"video_seek_to", video_seek_to, 1},
    {"video_set_volume", video_set_volume, 1},
    {"video_get_duration", video_get_duration, 0},
    {"video_get_position", video_get_position, 0},
    {"video_get_status", video_get_status, 0},
    {"video_get_format", video_get_format, 0},
    {"video_is_looping", video_is_looping, 0},
    {"video_get_volume", video_get_volume, 0},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Video_Builtins{kVideoBuiltins};

// Unlike FreeDrawState this frees nothing; a later video_draw with a live player finds surface -1
// and makes both anew.
void Video_ForgetDrawState() { g_Draw = DrawState{}; }
