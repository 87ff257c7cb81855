#include "sprites/SkeletonInstance.h"

#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DsMutex.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <cmath>
#include <optional>

namespace {

// The map entry's number under a string key; nothing when the key is absent.
std::optional<float> MapNumber(const CDS_Map& map, const char* key) {
    RValue name;
    Value_InitReal(&name, 0);
    Value_SetString(&name, key);
    const DS_MapEntry* entry = map.Find(&name);
    Value_Free(&name);
    if (!entry) return std::nullopt;
    return float(Value_ToReal(&entry->value));
}

void SetFrom(const CDS_Map& map, const char* key, float* target) {
    if (std::optional<float> value = MapNumber(map, key)) *target = *value;
}

// The named bone and map of a bone map operation; false when either is missing.
bool BoneAndMap(skeleton::Skeleton* skeleton, const std::string& bone, int32_t mapIndex, skeleton::Bone** found,
                CDS_Map** map) {
    *found = skeleton ? skeleton->FindBone(bone) : nullptr;
    *map = DS_GetMap(mapIndex);
    return *found && *map;
}

}  // namespace

bool CSkeletonInstance::GetBoneData(const std::string& name, int32_t mapIndex) const {
    DsMutexLock lock;
    skeleton::Bone* bone = nullptr;
    CDS_Map* map = nullptr;
    if (!BoneAndMap(skeleton.get(), name, mapIndex, &bone, &map)) return false;
    const skeleton::BoneData& setup = *bone->data;
    map->Clear();
    map->AddKeyValue("length", setup.length, nullptr);
    map->AddKeyValue("x", setup.x, nullptr);
    map->AddKeyValue("y", setup.y, nullptr);
    map->AddKeyValue("angle", setup.rotation, nullptr);
    map->AddKeyValue("xscale", setup.scaleX, nullptr);
    map->AddKeyValue("yscale", setup.scaleY, nullptr);
    map->AddKeyValue("parent", 0, bone->parent ? bone->parent->data->name.c_str() : "");
    return true;
}

bool CSkeletonInstance::SetBoneData(const std::string& name, int32_t mapIndex) {
    DsMutexLock lock;
    skeleton::Bone* bone = nullptr;
    CDS_Map* map = nullptr;
    if (!BoneAndMap(skeleton.get(), name, mapIndex, &bone, &map)) return false;
    // Setup values belong to the sprite's data, shared by every instance showing the sprite: a
    // script that changes them changes them for all of those, which is what it asks for.
    auto& setup = const_cast<skeleton::BoneData&>(*bone->data);
    SetFrom(*map, "length", &setup.length);
    SetFrom(*map, "x", &setup.x);
    SetFrom(*map, "y", &setup.y);
    SetFrom(*map, "angle", &setup.rotation);
    SetFrom(*map, "xscale", &setup.scaleX);
    SetFrom(*map, "yscale", &setup.scaleY);
    return true;
}

bool CSkeletonInstance::GetBoneState(const std::string& name, int32_t mapIndex) const {
    DsMutexLock lock;
    skeleton::Bone* bone = nullptr;
    CDS_Map* map = nullptr;
    if (!BoneAndMap(skeleton.get(), name, mapIndex, &bone, &map)) return false;
    map->Clear();
    // The applied rotation is the one the pose ended with, constraints included: read back from
    // the world transform where a constraint set that directly.
    if (!bone->appliedValid) bone->UpdateAppliedTransform(*skeleton);
    const std::pair<const char*, float> numbers[] = {
        {"x", bone->x},
        {"y", bone->y},
        {"angle", bone->rotation},
        {"xscale", bone->scaleX},
        {"yscale", bone->scaleY},
        {"worldX", bone->worldX},
        {"worldY", bone->worldY},
        {"worldAngleX", bone->WorldRotationX()},
        {"worldAngleY", bone->WorldRotationY()},
        {"worldScaleX", bone->WorldScaleX()},
        {"worldScaleY", bone->WorldScaleY()},
        {"appliedAngle", bone->arotation},
    };
    for (const auto& [key, value] : numbers) map->AddKeyValue(key, value, nullptr);
    if (bone->parent) map->AddKeyValue("parent", 0, bone->parent->data->name.c_str());
    return true;
}

bool CSkeletonInstance::SetBoneState(const std::string& name, int32_t mapIndex) {
    DsMutexLock lock;
    skeleton::Bone* bone = nullptr;
    CDS_Map* map = nullptr;
    if (!BoneAndMap(skeleton.get(), name, mapIndex, &bone, &map)) return false;
    SetFrom(*map, "angle", &bone->rotation);
    SetFrom(*map, "xscale", &bone->scaleX);
    SetFrom(*map, "yscale", &bone->scaleY);
    const float worldX = MapNumber(*map, "worldX").value_or(bone->worldX);
    const float worldY = MapNumber(*map, "worldY").value_or(bone->worldY);
    if (std::fabs(worldX - bone->worldX) < 0.01f && std::fabs(worldY - bone->worldY) < 0.01f) {
        SetFrom(*map, "x", &bone->x);
        SetFrom(*map, "y", &bone->y);
        return true;
    }
    const skeleton::Bone& space = bone->parent ? *bone->parent : *bone;
    space.WorldToLocal(worldX, worldY, &bone->x, &bone->y);
    return true;
}
