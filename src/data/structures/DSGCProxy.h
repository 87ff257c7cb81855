#pragma once

#include "data/structures/DSValue.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/objects/ObjectBase.h"

#include <cstdint>

struct GCDeferredList;

// The collected stand-in of one data structure. Structures are plain runner objects that the
// collector does not know; once one holds an array, struct, method or accessor it gets a proxy,
// rooted in the global container, whose marking reaches every value of the structure and which
// is the owner that the write barrier sees while the structure stores.
class DS_GCProxy final : public TVObjectBase {
public:
    int32_t structureType;  // a DsType; -1 once detached
    void* structure;

    DS_GCProxy(int32_t type, void* structure);

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;

    // Lets the structure go: the proxy marks nothing more, and a later collection frees it.
    void Detach();
};

// A structure's link to its proxy, made by the first store of a collected kind.
class DS_ProxyLink {
public:
    DS_ProxyLink(int32_t type, void* structure) : type_(type), structure_(structure) {}
    DS_ProxyLink(const DS_ProxyLink&) = delete;
    DS_ProxyLink& operator=(const DS_ProxyLink&) = delete;
    ~DS_ProxyLink() { Detach(); }

    DS_GCProxy* Get() const { return proxy_; }

    void Ensure() {
        if (!proxy_) proxy_ = new DS_GCProxy(type_, structure_);
    }
    void EnsureFor(const RValue* value) {
        if (!proxy_ && DS_IsCollectedKind(value)) Ensure();
    }
    // A copy of a structure that has a proxy needs one too.
    void EnsureLike(const DS_ProxyLink& source) {
        if (source.proxy_) Ensure();
    }

    void Detach() {
        if (proxy_) proxy_->Detach();
        proxy_ = nullptr;
    }

    // Releases the slot and stores a copy of the value, with the proxy as the collector's owner.
    void Store(RValue* slot, const RValue* value) {
        EnsureFor(value);
        StoreOwned(slot, value);
    }
    // Store into a slot whose content is not the structure's own (a value popped from it has
    // gone to the caller): nothing is released.
    void StoreFresh(RValue* slot, const RValue* value) {
        EnsureFor(value);
        WithOwner([&] { Value_InitCopy(slot, value); });
    }
    // Store for callers that made sure of the proxy themselves.
    void StoreOwned(RValue* slot, const RValue* value) const {
        WithOwner([&] { Value_Assign(slot, value); });
    }

private:
    // A structure without a proxy holds no value of a collected kind, and copying any other kind
    // runs no write barrier, so its stores leave the collector's owner stack alone. That stack is
    // the main thread's: maps are also made and filled on other threads (the results of async
    // work, response headers), and a push from there broke the main thread's pushes under way.
    template <typename Copy>
    void WithOwner(Copy&& copy) const {
        if (!proxy_) {
            copy();
            return;
        }
        GC_PushOwner(proxy_);
        copy();
        GC_PopOwners(1);
    }

    DS_GCProxy* proxy_ = nullptr;
    int32_t type_;
    void* structure_;
};
