#pragma once

#include "sprites/skeleton/Atlas.h"

#include <cstdint>
#include <string>

struct ImageLoadRequest;

// The background load of a skeleton from its files, through an image-load request that holds the
// skeleton being built. The texture load manager's main-thread steps call ReadRequestPages (texts
// parsed) and DecodeRequestPages (pages read, prefetching); the rest runs where the reads and
// decodes finish.

// Starts reading "<folder><base>.atlas" and ".json" into the request; the parse follows when both
// reads are in (a missing file ends the request as failed).
bool Skeleton_StartFileLoad(ImageLoadRequest* request, const std::string& folder, const std::string& base);
// An atlas page met while parsing for a request: its image path and page are recorded.
void Skeleton_RecordRequestPage(skeleton::AtlasPage* page);
// Worker job: parses the texts into the request's skeleton (the job's data is the request id).
void Skeleton_ParseJob(void* data);
void Skeleton_ReadRequestPages(ImageLoadRequest* request);
void Skeleton_OnPageFileRead(uint8_t* data, int32_t size, int32_t id, int32_t page);
void Skeleton_DecodeRequestPages(ImageLoadRequest* request);
void Skeleton_OnPageDecoded(uint8_t* pixels, int32_t width, int32_t height, int32_t id, int32_t page);
// Worker job run after every decode of the request: the pages are ready for their textures.
void Skeleton_DecodeDoneJob(void* data);
