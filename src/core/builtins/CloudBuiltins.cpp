#include "core/builtins/CloudBuiltins.h"

#include "data/files/LoadSave.h"
#include "data/structures/DSMapServices.h"
#include "network/AsyncRequest.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/threads/Mutex.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

int32_t NextAsyncId() {
    MutexLock lock(Async_HttpMutex());
    return Async_RequestIdCounter;
}

// Both cloud saves take two arguments, at least one of them a string; false after the report.
bool CloudArgumentsValid(int argc, const RValue* args) {
    if (argc != 2) {
        Error_ReportText("Illegal argument count");
        return false;
    }
    if (Value_Kind(&args[0]) != VALUE_STRING && Value_Kind(&args[1]) != VALUE_STRING) {
        Error_ReportText("Illegal argument type");
        return false;
    }
    return true;
}

// A text of the bytes up to the first zero byte, as scripts receive texts.
std::string TextOf(const uint8_t* bytes, int32_t count) {
    const uint8_t* end = std::find(bytes, bytes + count, uint8_t(0));
    return std::string(reinterpret_cast<const char*>(bytes), size_t(end - bytes));
}

}  // namespace

void analytics_event(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) { Value_GetArgString(args, 0); }

void analytics_event_ext(RValue&, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc < 1) return;
    Value_GetArgString(args, 0);
    // Pairs of key and value follow the name; an odd one at the end has no partner and is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (Value_Kind(&args[i]) != VALUE_STRING || Value_Kind(&args[i + 1]) != VALUE_REAL) {
            Error_ReportText("malformed analytics parameter must be string, number pair");
            return;
        }
    }
}

void cloud_file_save(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, 0);
    if (!CloudArgumentsValid(argc, args)) return;
    const char* name = Value_GetArgString(args, 0);
    const std::string path = LoadSave_ExistingPath(name);
    if (path.empty()) {
        g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    // The file must be readable for a save to be made; its bytes would go to the service.
    FILE* file = LoadSave_OpenFile(path.c_str(), "rb");
    if (!file) {
        g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    std::fclose(file);
    Value_GetArgString(args, 1);
    Value_SetReal(&result, NextAsyncId());
}

void cloud_string_save(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetReal(&result, 0);
    if (!CloudArgumentsValid(argc, args)) return;
    Value_SetReal(&result, NextAsyncId());
}

void cloud_synchronise(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) { Value_SetReal(&result, NextAsyncId()); }

int32_t Cloud_AsyncResultToMap(HTTP_REQ_CONTEXT* request, void* reply, int32_t* mapId) {
    const CloudReply& cloud = *static_cast<const CloudReply*>(reply);
    const int32_t size = request->buffer ? std::clamp(request->bytesReceived, 0, request->bufferSize) : 0;
    const int32_t offset = std::clamp(cloud.downloadOffset, 0, size);
    g_DebugConsole->Output("CloudFuncAsync. nDownloadBufferSize: %d. nDownloadOffset: %d. Buffer: %.*s.\n", size,
                           cloud.downloadOffset, size, size > 0 ? reinterpret_cast<const char*>(request->buffer) : "");
    const std::string description = offset > 0 ? TextOf(request->buffer, offset) : "";
    const std::string payload = offset < size ? TextOf(request->buffer + offset, size - offset) : "";
    // A missing text makes the key's value the number 0.
    const char* payloadText = payload.empty() ? nullptr : payload.c_str();
    const bool failed = cloud.status < 0;
    *mapId = DS_CreateMapFromPairs(5, "id", double(request->id), nullptr,                      //
                                   "errorString", 0.0, failed ? payloadText : nullptr,         //
                                   "resultString", 0.0, cloud.status == 0 ? payloadText : nullptr,  //
                                   "status", double(cloud.status), nullptr,                    //
                                   "description", 0.0, failed ? nullptr : description.c_str());
    return ASYNC_SUBTYPE_CLOUD;
}
