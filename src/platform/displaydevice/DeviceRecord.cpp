/*
 * Ties the release of device objects to the one thread that may use their GL context. Release
 * counts down and at 0 hands the object to its record's Dispose, which deletes it there or, from
 * another thread, queues it. Enter, on the owner thread, makes the context current and empties
 * that queue. Usable admits only objects of the live record and then calls Enter, so work that
 * follows it finds the right context. After Close, Enter fails and objects still held are deleted
 * without touching GL.
 */
#include "platform/displaydevice/DeviceRecord.h"

#include "platform/window/GameWindowNative.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// The one owner of the layer's global state: the live device, the hooks and the counters.
struct LayerState {
    std::shared_ptr<DeviceRecord> live;
    DeviceRecord* current = nullptr;  // whose context is current on the owner thread
    bool debugChecks = false;
    DrawCounters counters{};
    // Measured: sending each draw's bytes from a CPU copy beats mapping whole buffers on llvmpipe.
    VertexUpload upload = VertexUpload::CpuShadow;
    bool leavesOut = true;
    std::pair<HRESULT, HRESULT> injectedLoss{S_OK, S_OK};
};
LayerState s_state;

}  // namespace

std::shared_ptr<DeviceRecord>& DeviceRecord_Live() { return s_state.live; }
bool DeviceRecord_DebugChecks() { return s_state.debugChecks; }
DrawCounters& DeviceRecord_Counters() { return s_state.counters; }
VertexUpload DeviceRecord_VertexUpload() { return s_state.upload; }
bool DeviceRecord_LeavesOut() { return s_state.leavesOut; }

// Resets the pair as it hands it out, so one injection is taken once; a second injection before
// that replaces the first.
std::pair<HRESULT, HRESULT> DeviceRecord_TakeInjectedLoss() {
    const auto loss = s_state.injectedLoss;
    s_state.injectedLoss = {S_OK, S_OK};
    return loss;
}

void DisplayDevice_InjectLoss(HRESULT code, HRESULT reason) { s_state.injectedLoss = {code, reason}; }
void DisplayDevice_SetDebugChecks(bool on) { s_state.debugChecks = on; }
void DisplayDevice_SetVertexUpload(VertexUpload upload) { s_state.upload = upload; }
void DisplayDevice_SetLeaveOut(bool on) { s_state.leavesOut = on; }
DrawCounters DisplayDevice_GetDrawCounters() { return s_state.counters; }

bool DeviceRecord::Enter() {
    if (!alive || std::this_thread::get_id() != owner) return false;
    if (s_state.current != this) {
        if (SDL_GL_MakeCurrent(GameWindow_Native(), static_cast<SDL_GLContext>(context)) != 0) return false;
        s_state.current = this;
    }
    // Swapped out so that FreeGl and the destructors run unlocked: a destructor that releases
    // another object can come back through Dispose into Enter, which would lock this non-recursive
    // mutex twice.
    std::vector<DeviceObject*> freed;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        freed.swap(queued);
    }
    for (DeviceObject* object : freed) {
        object->FreeGl();
        delete object;
    }
    return true;
}

void DeviceRecord::Dispose(DeviceObject* object) {
    if (!alive) {
        delete object;
        return;
    }
    if (std::this_thread::get_id() != owner) {
        std::lock_guard<std::mutex> lock(queueLock);
        queued.push_back(object);
        return;
    }
    // FreeGl comes before the delete because a virtual call from the base destructor would no
    // longer reach the derived class.
    if (Enter()) object->FreeGl();
    delete object;
}

void DeviceRecord::ForgetShader(uint64_t id) {
    for (auto it = programs.begin(); it != programs.end();) {
        if (it->first.first == id || it->first.second == id) {
            if (it->second) glDeleteProgram(it->second);
            // Goes before the erase below, which destroys the key that `it` refers to.
            sampledUnits.erase(it->first);
            it = programs.erase(it);
        } else {
            ++it;
        }
    }
}

void DeviceRecord::Close() {
    if (!alive) return;
    Enter();
    for (auto& entry : programs)
        if (entry.second) glDeleteProgram(entry.second);
    programs.clear();
    glDeleteFramebuffers(2, scratchFramebuffers);
    glDeleteVertexArrays(1, &vertexArray);
    std::vector<DeviceObject*> freed;
    {
        std::lock_guard<std::mutex> lock(queueLock);
        freed.swap(queued);
    }
    // Set before the releases below, so that an object whose count reaches 0 there is simply
    // deleted by Dispose and queues or enters nothing.
    alive = false;
    pendingClears.clear();
    knownPixels.clear();
    if (ID3D11Texture2D* source = std::exchange(presentCopy, {}).from) source->Release();
    for (DeviceObject* object : freed) delete object;
    if (s_state.current == this) {
        SDL_GL_MakeCurrent(GameWindow_Native(), nullptr);
        // Left set, this pointer could match a later record allocated at the same address, and
        // Enter would skip making its context current.
        s_state.current = nullptr;
    }
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    context = nullptr;
}

DeviceObject::DeviceObject(std::shared_ptr<DeviceRecord> record) : record_(std::move(record)) {}
DeviceObject::~DeviceObject() = default;

UINT DeviceObject::AddRef() { return ++refs_; }

UINT DeviceObject::Release() {
    const UINT left = --refs_;
    if (left == 0) {
        // The deleted object may hold the last reference to its record; this copy keeps the record
        // from being destroyed inside its own Dispose.
        std::shared_ptr<DeviceRecord> record = record_;
        if (record) record->Dispose(this);
        else delete this;
    }
    return left;
}

bool DeviceObject::Usable() const {
    const bool usable = record_ && record_->alive && record_ == s_state.live;
    // An object from before a recovery is a fault of the caller.
    if (DeviceRecord_DebugChecks() && !usable) {
        std::fprintf(stderr, "display device: an object of a released device was used\n");
        std::abort();
    }
    return usable && record_->Enter();
}

}  // namespace platform
