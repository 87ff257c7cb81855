#pragma once

#include "runtime/objects/ObjectBase.h"
#include "sprites/skeleton/SkeletonModel.h"

#include <cstdint>
#include <memory>

// A skin assembled by a script from the data's skins: a collected object that instance skeletons
// may wear. While any skeleton holds it, it sits in the collector's global container.
class CSkeletonSkin final : public TVObjectBase {
public:
    explicit CSkeletonSkin(std::unique_ptr<skeleton::Skin> ownedSkin);

    void Free(bool keepSmallMap) override;
    void ThreadFree(bool keepSmallMap, GCDeferredList* deferred) override;
    // Disposes the skin it owns.
    void PreFree() override;

    // One more or one fewer skeleton wears it; the container holds it from the first to the last.
    void Hold();
    void Release();

    std::unique_ptr<skeleton::Skin> skin;
    bool owned = true;
    int32_t holders = 0;
};
