#include "platform/displaydevice/ContentIds.h"
#include "platform/displaydevice/ContextState.h"

#include <algorithm>

// Draws into a target whose whole clear still waits are kept rather than made, until something
// reads the target, writes part of it or is about to change what the draws read. By then the name
// of what they would leave is known: when the target already holds it, as in a frame that shows
// what the last one did, neither the clear nor the draws are made.
//
// A kept draw that samples a texture whose own draws are kept refers to the version it saw rather
// than having it made: a surface drawn twice in a frame (a blur's two surfaces) then costs nothing
// either when the frame's end holds what it held. When such a version is needed after all and its
// texture has moved on, it is made into a spare texture.
namespace platform {

namespace {

// Bounds what a target's kept draws may copy; past it they are made, and so are the target's
// next draws until its next clear.
constexpr size_t kMaxRecordedBytes = size_t(8) << 20;
constexpr size_t kMaxRecordedDraws = 4096;
// Spare textures kept between frames; more are made when a replay needs them and let go after.
constexpr size_t kKeptScratch = 8;
// How many recordings are followed to rule out a loop of versions; past it the version is made.
constexpr size_t kMaxVersionWalk = 256;

// Whether the recording refers, through the versions its draws sample, to `to` (or may: the walk
// is bounded).
bool Reaches(const Recording& from, const Recording* to) {
    std::vector<const Recording*> seen{&from}, next{&from};
    while (!next.empty()) {
        const Recording* at = next.back();
        next.pop_back();
        if (at == to) return true;
        for (const RecordedDraw& draw : at->draws)
            for (const auto& [slot, version] : draw.versions) {
                const Recording* to_visit = version.recording.get();
                if (std::find(seen.begin(), seen.end(), to_visit) != seen.end()) continue;
                if (seen.size() >= kMaxVersionWalk) return true;
                seen.push_back(to_visit);
                next.push_back(to_visit);
            }
    }
    return false;
}

void AddSampled(std::vector<ID3D11Texture2D*>& sampled, ID3D11Texture2D* texture) {
    if (std::find(sampled.begin(), sampled.end(), texture) == sampled.end()) sampled.push_back(texture);
}

}  // namespace

ID3D11DeviceContext::Recordings::~Recordings() {
    SafeRelease(vertices);
    for (auto*& buffer : constants) SafeRelease(buffer);
    for (Scratch& spare : scratch) spare.Release();
}

bool ID3D11DeviceContext::Record(const D3D11_RECT& bound, bool clipped, bool rasterised, UINT count, UINT start) {
    State& s = *state_;
    ID3D11Texture2D* target = FollowedTarget();
    if (!target || !target->repeats_ || s.vertexBuffer->shadow_.empty()) return false;
    for (const auto* stage : {&s.vertexConstants, &s.pixelConstants})
        for (const ID3D11Buffer* constants : *stage)
            if (constants && constants->shadow_.empty()) return false;
    // Only draws that follow a clear still waiting are kept (asked again below: making what
    // the draw samples may make the clear).
    const auto waits = [this, target] {
        const auto pending = record_->pendingClears.find(target);
        return pending != record_->pendingClears.end() && pending->second.colour && !pending->second.depthStencil;
    };
    if (!waits()) return false;
    auto& byTarget = recordings_->byTarget;
    const auto kept = [&](ID3D11Texture2D* texture) -> std::shared_ptr<Recording> {
        auto found = byTarget.find(texture);
        // A texture whose whole clear waits with nothing drawn since is kept draws too, none:
        // its version is that clear, and sampling it makes nothing yet.
        const auto pending = record_->pendingClears.find(texture);
        if (found == byTarget.end() && texture != target && pending != record_->pendingClears.end() &&
            pending->second.WholeColour()) {
            auto cleared = std::make_shared<Recording>();
            cleared->texture = texture;
            std::copy(pending->second.rgba, pending->second.rgba + 4, cleared->rgba);
            cleared->whole = true;
            found = byTarget.emplace(texture, std::move(cleared)).first;
        }
        if (found == byTarget.end() || !found->second->whole || texture == target) return nullptr;
        const auto mine = byTarget.find(target);
        if (mine != byTarget.end() && Reaches(*found->second, mine->second.get())) return nullptr;
        return found->second;
    };
    // What the draw samples gets its pixels now, unless it is a version of kept draws. The choice
    // is made once per texture: making one may make kept draws of another, whose version then
    // names what that texture holds.
    std::vector<std::pair<UINT, KeptVersion>> versions;
    for (UINT i = 0; i < kTextureSlots; ++i) {
        ID3D11ShaderResourceView* view = s.textures[i];
        if (!view) continue;
        if (std::shared_ptr<Recording> version = kept(view->texture_))
            versions.push_back({i, KeptVersion{std::move(version), 0, view->texture_->content_}});
        else
            MakePendingClear(view->texture_);
    }
    for (auto& [slot, version] : versions) version.draws = version.recording->draws.size();
    if (!waits()) return false;
    const PendingClear& clear = record_->pendingClears.at(target);

    const size_t from = std::min(s.VertexByte(start), s.vertexBuffer->shadow_.size());
    const size_t size = std::min(size_t(count) * s.stride, s.vertexBuffer->shadow_.size() - from);
    size_t bytes = size;
    for (const auto* stage : {&s.vertexConstants, &s.pixelConstants})
        for (const ID3D11Buffer* constants : *stage) bytes += constants ? constants->shadow_.size() : 0;
    std::shared_ptr<Recording>& recording = byTarget[target];
    if (!recording) {
        recording = std::make_shared<Recording>();
        recording->texture = target;
        std::copy(clear.rgba, clear.rgba + 4, recording->rgba);
        recording->whole = !clear.part;
    }
    if (recording->draws.size() >= kMaxRecordedDraws || recording->bytes + bytes > kMaxRecordedBytes) {
        Resolve(target);
        return false;
    }
    target->content_ = DrawnContent(target->content_, bound, rasterised, count, start);

    ContextBindings bindings = s;
    bindings.targets = {};
    bindings.depth = nullptr;
    bindings.vertexBuffer = nullptr;
    bindings.offset = 0;
    bindings.vertexConstants = {};
    bindings.pixelConstants = {};
    RecordedDraw& draw = recording->draws.emplace_back(
        RecordedDraw{HeldBindings(bindings), {}, {}, {}, count, bound, clipped, rasterised});
    draw.vertices.assign(s.vertexBuffer->shadow_.begin() + from, s.vertexBuffer->shadow_.begin() + from + size);
    for (UINT i = 0; i < kConstantSlots; ++i) {
        if (s.vertexConstants[i]) draw.constants[i] = s.vertexConstants[i]->shadow_;
        if (s.pixelConstants[i]) draw.constants[kConstantSlots + i] = s.pixelConstants[i]->shadow_;
    }
    recording->bytes += bytes;
    for (UINT i = 0; i < kTextureSlots; ++i) {
        ID3D11ShaderResourceView* view = s.textures[i];
        if (!view) continue;
        const auto version = std::find_if(versions.begin(), versions.end(), [i](const auto& v) { return v.first == i; });
        if (version == versions.end()) {
            AddSampled(recording->sampled, view->texture_);
            continue;
        }
        for (ID3D11Texture2D* texture : version->second.recording->sampled) AddSampled(recording->sampled, texture);
    }
    draw.versions = std::move(versions);
    return true;
}

void ID3D11DeviceContext::Resolve(ID3D11Texture2D* texture) {
    const auto found = recordings_->byTarget.find(texture);
    if (found == recordings_->byTarget.end()) return;
    const std::shared_ptr<Recording> recording = std::move(found->second);
    recordings_->byTarget.erase(found);
    const auto pending = record_->pendingClears.find(texture);
    if (pending != record_->pendingClears.end() && pending->second.held == texture->content_) {
        record_->pendingClears.erase(pending);
        return;
    }
    BeforeWrite(texture);
    Recordings& r = *recordings_;
    ++r.replaying;
    // What the draws sample of the texture's own past must be made before its clear.
    r.filling.push_back(texture);
    MakeVersions(*recording, recording->draws.size());
    MakePendingClear(texture);  // the clear the draws follow
    auto* view = new ID3D11RenderTargetView(record_, texture, texture->desc_.Format, 0);
    Replay(*recording, recording->draws.size(), view);
    view->Release();
    r.filling.pop_back();
    if (--r.replaying > 0) return;
    // The versions made are let go and spare textures are free again; past the few kept between
    // frames they go.
    for (Recordings::Made& made : r.made) SafeRelease(made.view);
    r.made.clear();
    for (Recordings::Scratch& spare : r.scratch) spare.busy = false;
    while (r.scratch.size() > kKeptScratch) {
        r.scratch.back().Release();
        r.scratch.pop_back();
    }
}

void ID3D11DeviceContext::MakeVersions(const Recording& recording, size_t draws) {
    for (size_t d = 0; d < draws; ++d)
        for (const auto& [slot, version] : recording.draws[d].versions) MakeVersion(version);
}

void ID3D11DeviceContext::Replay(const Recording& recording, size_t draws, ID3D11RenderTargetView* into) {
    // The draws are made from the context's own buffers with the bytes they read; what was bound
    // is bound again after.
    Recordings& r = *recordings_;
    // Consecutive draws mostly read the same constants: those are sent once.
    const auto scratch = [this](ID3D11Buffer*& buffer, UINT bind, const std::vector<uint8_t>& bytes) {
        if (buffer && bind == D3D11_BIND_CONSTANT_BUFFER && buffer->shadow_ == bytes) return buffer;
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
        buffer->shadow_ = bytes;  // what the buffer holds now, read to tell a copy of texels
        return buffer;
    };
    const HeldBindings saved(*state_);
    for (size_t d = 0; d < draws; ++d) {
        const RecordedDraw& draw = recording.draws[d];
        ContextBindings bindings = draw.bindings.get();
        for (const auto& [slot, version] : draw.versions) bindings.textures[slot] = MakeVersion(version);
        bindings.targets[0] = into;
        bindings.vertexBuffer = scratch(r.vertices, D3D11_BIND_VERTEX_BUFFER, draw.vertices);
        for (UINT i = 0; i < 2 * kConstantSlots; ++i) {
            if (draw.constants[i].empty()) continue;
            ID3D11Buffer* constants = scratch(r.constants[i], D3D11_BIND_CONSTANT_BUFFER, draw.constants[i]);
            (i < kConstantSlots ? bindings.vertexConstants[i] : bindings.pixelConstants[i - kConstantSlots]) = constants;
        }
        state_->Bind(bindings);
        // Linked when the draw was kept; a copy of texels is made on the fast path as it would
        // have been at once.
        const bool copies = draw.rasterised && CopiesTexels(draw.count, 0);
        MakeDraw(LinkedProgram(), copies, draw.count, 0, draw.bound, draw.clipped, draw.rasterised, false);
    }
    state_->Bind(saved.get());
}

ID3D11ShaderResourceView* ID3D11DeviceContext::MakeVersion(const KeptVersion& version) {
    Recordings& r = *recordings_;
    const auto made = std::find_if(r.made.begin(), r.made.end(), [&version](const Recordings::Made& m) {
        return m.recording == version.recording.get() && m.draws == version.draws;
    });
    if (made != r.made.end()) return made->view;
    ID3D11Texture2D* texture = version.recording->texture;
    const D3D11_TEXTURE2D_DESC& desc = texture->desc_;
    ID3D11ShaderResourceView* view = nullptr;
    if (!r.byTarget.count(texture) && !record_->pendingClears.count(texture) &&
        std::find(r.filling.begin(), r.filling.end(), texture) == r.filling.end() && texture->content_ == version.content) {
        view = new ID3D11ShaderResourceView(record_, texture, desc.Format, 0);
    } else {
        MakeVersions(*version.recording, version.draws);
        auto spare = std::find_if(r.scratch.begin(), r.scratch.end(), [&desc](const Recordings::Scratch& s) {
            return !s.busy && s.texture->desc_.Width == desc.Width && s.texture->desc_.Height == desc.Height &&
                   s.texture->desc_.Format == desc.Format;
        });
        if (spare == r.scratch.end()) {
            D3D11_TEXTURE2D_DESC wanted = desc;
            wanted.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
            wanted.Usage = D3D11_USAGE_DEFAULT;
            wanted.CPUAccessFlags = 0;
            wanted.MiscFlags = 0;
            Recordings::Scratch added;
            if (FAILED(DeviceAccess::CreateTexture(record_, &wanted, nullptr, &added.texture)))
                return nullptr;  // sampled as nothing, as a texture the device could not make
            added.target = new ID3D11RenderTargetView(record_, added.texture, desc.Format, 0);
            added.view = new ID3D11ShaderResourceView(record_, added.texture, desc.Format, 0);
            r.scratch.push_back(added);
            spare = r.scratch.end() - 1;
        }
        spare->busy = true;
        view = spare->view;
        view->AddRef();
        ID3D11RenderTargetView* target = spare->target;
        ClearColourNow(spare->texture, 0, version.recording->rgba);
        Replay(*version.recording, version.draws, target);
    }
    r.made.push_back({version.recording.get(), version.draws, view});
    return view;
}

void ID3D11DeviceContext::BeforeWrite(ID3D11Texture2D* texture) {
    PresentCopyBeforeWrite(texture);
    auto& byTarget = recordings_->byTarget;
    for (;;) {
        const auto reader = std::find_if(byTarget.begin(), byTarget.end(), [texture](const auto& entry) {
            const auto& sampled = entry.second->sampled;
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
    const std::shared_ptr<Recording> recording = std::move(found->second);
    recordings_->byTarget.erase(found);
}

}  // namespace platform
