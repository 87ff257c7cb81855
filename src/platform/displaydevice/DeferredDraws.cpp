#include "platform/displaydevice/ContentIds.h"
#include "platform/displaydevice/ContextState.h"

#include <algorithm>

// Draws into a target whose whole clear still waits are kept rather than made, until something
// reads the target, writes part of it or is about to change what the draws read. By then the name
// of what they would leave is known: when the target already holds it, as in a frame that shows
// what the last one did, neither the clear nor the draws are made.
namespace platform {

namespace {

// Bounds what a target's kept draws may copy; past it they are made, and so are the target's
// next draws until its next clear.
constexpr size_t kMaxRecordedBytes = size_t(8) << 20;
constexpr size_t kMaxRecordedDraws = 4096;

}  // namespace

bool ID3D11DeviceContext::Record(const D3D11_RECT& bound, bool clipped, bool rasterised, UINT count, UINT start) {
    State& s = *state_;
    ID3D11Texture2D* target = FollowedTarget();
    if (!target || s.vertexBuffer->shadow_.empty()) return false;
    for (const auto* stage : {&s.vertexConstants, &s.pixelConstants})
        for (const ID3D11Buffer* constants : *stage)
            if (constants && constants->shadow_.empty()) return false;
    // What the draw samples gets its pixels now: the kept draw reads them as they are.
    for (ID3D11ShaderResourceView* view : s.textures)
        if (view) MakePendingClear(view->texture_);
    const auto pending = record_->pendingClears.find(target);
    if (pending == record_->pendingClears.end() || !pending->second.colour || pending->second.depthStencil)
        return false;

    const size_t from = std::min((size_t(start) + s.offset / s.stride) * s.stride + s.offset % s.stride,
                                 s.vertexBuffer->shadow_.size());
    const size_t size = std::min(size_t(count) * s.stride, s.vertexBuffer->shadow_.size() - from);
    size_t bytes = size;
    for (const auto* stage : {&s.vertexConstants, &s.pixelConstants})
        for (const ID3D11Buffer* constants : *stage) bytes += constants ? constants->shadow_.size() : 0;
    Recording& recording = recordings_->byTarget[target];
    if (recording.draws.size() >= kMaxRecordedDraws || recording.bytes + bytes > kMaxRecordedBytes) {
        Resolve(target);
        return false;
    }
    target->content_ = DrawnContent(target->content_, bound, rasterised, count, start);

    ContextBindings kept = s;
    kept.targets = {};
    kept.depth = nullptr;
    kept.vertexBuffer = nullptr;
    kept.offset = 0;
    kept.vertexConstants = {};
    kept.pixelConstants = {};
    RecordedDraw& draw = recording.draws.emplace_back(RecordedDraw{HeldBindings(kept), {}, {}, count, bound, clipped, rasterised});
    draw.vertices.assign(s.vertexBuffer->shadow_.begin() + from, s.vertexBuffer->shadow_.begin() + from + size);
    for (UINT i = 0; i < kConstantSlots; ++i) {
        if (s.vertexConstants[i]) draw.constants[i] = s.vertexConstants[i]->shadow_;
        if (s.pixelConstants[i]) draw.constants[kConstantSlots + i] = s.pixelConstants[i]->shadow_;
    }
    recording.bytes += bytes;
    for (ID3D11ShaderResourceView* view : s.textures)
        if (view && std::find(recording.sampled.begin(), recording.sampled.end(), view->texture_) == recording.sampled.end())
            recording.sampled.push_back(view->texture_);
    return true;
}

void ID3D11DeviceContext::Resolve(ID3D11Texture2D* texture) {
    const auto found = recordings_->byTarget.find(texture);
    if (found == recordings_->byTarget.end()) return;
    Recording recording = std::move(found->second);
    recordings_->byTarget.erase(found);
    const auto pending = record_->pendingClears.find(texture);
    if (pending != record_->pendingClears.end() && pending->second.held == texture->content_) {
        record_->pendingClears.erase(pending);
        DeviceRecord_Counters().unchanged += recording.draws.size();
        return;
    }
    BeforeWrite(texture);
    MakePendingClear(texture);  // the clear the draws follow

    // The draws are made from the context's own buffers with the bytes they read, into a view of
    // the whole texture; what was bound is bound again after.
    Recordings& r = *recordings_;
    const auto scratch = [this](ID3D11Buffer*& buffer, UINT bind, const std::vector<uint8_t>& bytes) {
        if (!buffer) {
            D3D11_BUFFER_DESC desc{};
            desc.ByteWidth = UINT(bytes.size());
            desc.Usage = D3D11_USAGE_DEFAULT;
            desc.BindFlags = bind;
            buffer = new ID3D11Buffer(record_, desc);
            buffer->target_ = bind == D3D11_BIND_CONSTANT_BUFFER ? GL_UNIFORM_BUFFER : GL_ARRAY_BUFFER;
            glGenBuffers(1, &buffer->name_);
        }
        glBindBuffer(buffer->target_, buffer->name_);
        glBufferData(buffer->target_, GLsizeiptr(bytes.size()), bytes.data(), GL_STREAM_DRAW);
        return buffer;
    };
    const HeldBindings saved(*state_);
    auto* view = new ID3D11RenderTargetView(record_, texture, texture->desc_.Format, 0);
    for (const RecordedDraw& draw : recording.draws) {
        ContextBindings bindings = draw.bindings.get();
        bindings.targets[0] = view;
        bindings.vertexBuffer = scratch(r.vertices, D3D11_BIND_VERTEX_BUFFER, draw.vertices);
        for (UINT i = 0; i < 2 * kConstantSlots; ++i) {
            if (draw.constants[i].empty()) continue;
            ID3D11Buffer* constants = scratch(r.constants[i], D3D11_BIND_CONSTANT_BUFFER, draw.constants[i]);
            (i < kConstantSlots ? bindings.vertexConstants[i] : bindings.pixelConstants[i - kConstantSlots]) = constants;
        }
        state_->Bind(bindings);
        DrawNow(draw.count, 0, draw.bound, draw.clipped, draw.rasterised);
    }
    state_->Bind(saved.get());
    view->Release();
}

void ID3D11DeviceContext::BeforeWrite(ID3D11Texture2D* texture) {
    auto& byTarget = recordings_->byTarget;
    for (;;) {
        const auto reader = std::find_if(byTarget.begin(), byTarget.end(), [texture](const auto& entry) {
            const auto& sampled = entry.second.sampled;
            return std::find(sampled.begin(), sampled.end(), texture) != sampled.end();
        });
        if (reader == byTarget.end()) return;
        Resolve(reader->first);
    }
}

void ID3D11DeviceContext::ForgetRecording(ID3D11Texture2D* texture) {
    const auto found = recordings_->byTarget.find(texture);
    if (found == recordings_->byTarget.end()) return;
    // Letting the draws go may let textures go, which come back here.
    const Recording recording = std::move(found->second);
    recordings_->byTarget.erase(found);
    DeviceRecord_Counters().unchanged += recording.draws.size();
}

}  // namespace platform

