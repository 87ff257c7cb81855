#pragma once

#include <cstdint>

struct ImageLoadRequest;

// The background road of a sprite's image through the texture load manager: the file read, the
// decode on a worker, and the frames cut from the decoded strip. Each callback finds its request by
// id under the manager's mutex; a request that has gone meanwhile is left alone and what the
// callback holds is freed.

// The file's bytes (a block the request then owns); no bytes fail the request.
void Sprite_OnImageFileRead(uint8_t* data, int32_t size, int32_t id);
// Starts the decoder the bytes' first four bytes choose; an unknown start, or a decoder that cannot
// start, fails the request as undecodable. Called with the mutex held.
void Sprite_DecodeImageRequest(ImageLoadRequest* request);
// On the worker: each frame's page entry, cropped to its pixels with alpha (a frame without any
// gets one pixel at its corner), and the opaque bounds of all frames; the frames are then ready to
// build.
void Sprite_OnImageDecoded(uint8_t* pixels, int32_t width, int32_t height, int32_t id);
