#pragma once

#include <cstdint>

class HTTP_REQ_CONTEXT;
struct RValue;
struct TVObjectBase;

// The analytics and cloud calls of scripts. No such service answers on this platform: analytics
// events are checked and dropped, and cloud calls answer the id that a request would get, but no
// request is made and no event arrives.
void analytics_event(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void analytics_event_ext(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void cloud_file_save(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void cloud_string_save(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);
void cloud_synchronise(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args);

// A cloud service's reply, handed to Cloud_AsyncResultToMap as the request's user data: the
// request's received bytes hold the description, then, from the download offset, the payload.
struct CloudReply {
    int32_t downloadOffset;
    int32_t status;  // 0 success, negative an error
};

// The request's process callback for cloud replies: builds the async map ("id", "errorString",
// "resultString", "status", "description") and answers the Cloud event subtype.
int32_t Cloud_AsyncResultToMap(HTTP_REQ_CONTEXT* request, void* reply, int32_t* mapId);

inline constexpr int32_t ASYNC_SUBTYPE_CLOUD = 67;
