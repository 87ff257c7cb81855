/*
 * Builds and posts a zip request's closing event, and frees a held buffer, releasing the hold
 * before the delete and clearing it whatever was found.
 */
#include "data/zip/ZipAsync.h"

#include "data/buffers/AsyncSaveLoad.h"
#include "data/structures/DSMapServices.h"
#include "network/AsyncRequest.h"

void Zip_PostEnd(int32_t id, int32_t status) {
    Async_PostMapEvent(DS_CreateMapFromPairs(2, "id", double(id), nullptr, "status", double(status), nullptr),
                       ASYNC_SAVE_LOAD_SUBTYPE);
}

void Zip_FreeHeldBuffer(BufferHold& hold) {
    if (Buffer_GetHeld(hold)) {
        Buffer_Release(hold);
        Buffer_Free(hold.index);
    }
    hold = {-1, 0};
}
