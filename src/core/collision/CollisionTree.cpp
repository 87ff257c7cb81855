/*
 * Keeps one tree of instance boxes, made on first use, and two lists of instances waiting for a
 * box update or a collision check. Changed instances are queued, and the flush empties the update
 * list. A query first calls Collision_PrepareTree, which enters the instances that were left out
 * until something asked for them. INSTANCE_FLAG_IN_COLLISION_TREE records membership and decides
 * whether an old entry is taken out before a new one goes in.
 */
#include "core/collision/CollisionTree.h"

#include "core/objects/ObjectClass.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceLists.h"
#include "sprites/SpriteTable.h"

#include <algorithm>
#include <memory>

InstanceLinkList CollisionUpdateList{&CInstance::collisionUpdateLink};
InstanceLinkList CollisionCheckList{&CInstance::collisionCheckLink};
// The in-tree flag is part of the mask so that EnterInstance skips an instance already entered and
// the tree gets no duplicate.
uint32_t CollisionExclusionMask = INSTANCE_FLAGS_NOT_LIVE | INSTANCE_FLAG_IN_COLLISION_TREE;
bool Collision_WholeTree = false;

namespace {

std::unique_ptr<CollisionTree> s_tree;

CollisionTree& Tree() {
    if (!s_tree) s_tree = std::make_unique<CollisionTree>(COLLISION_TREE_BLOCK);
    return *s_tree;
}

// Every instance kept in the tree, or the instance's object takes part in collisions itself.
bool Participates(const CInstance* instance) {
    const uint32_t flags = instance->object->flags;
    return Collision_WholeTree || (flags & OBJECT_FLAGS_COLLIDES) || (instance->instanceFlags & INSTANCE_FLAG_SOLID);
}

void RemoveFromTree(CInstance* instance, const CollisionTree::Rect& rect) {
    // Remove answers true when it found nothing. An entry filed under an older box may lie outside
    // rect, so the second try uses the cover of the whole tree, which reaches every entry at the
    // cost of a full walk.
    if (s_tree && s_tree->Remove(rect, instance)) s_tree->Remove(s_tree->RootCover(), instance);
}

void QueueUpdate(CInstance* instance) {
    const CObjectClass* object = instance->object;
    if (!object) return;
    if (!(object->flags & OBJECT_FLAGS_COLLIDES) && !(instance->instanceFlags & INSTANCE_FLAG_SOLID)) return;
    CollisionUpdateList.Prepend(instance);
    instance->QueueCollisionCheck();
}

void RemoveInstance(CInstance* instance) {
    if (instance->instanceFlags & INSTANCE_FLAG_IN_COLLISION_TREE) {
        RemoveFromTree(instance, Collision_InstanceRect(instance));
        instance->instanceFlags &= ~INSTANCE_FLAG_IN_COLLISION_TREE;
    }
    // Both lists link through fields of the instance itself, so it has to leave them before it
    // goes away.
    CollisionUpdateList.Remove(instance);
    CollisionCheckList.Remove(instance);
}

// Puts an instance that no query has needed so far into the tree.
void EnterInstance(CInstance* instance) {
    if (instance->instanceFlags & CollisionExclusionMask) return;
    if (!Sprite_Get(instance->maskIndex >= 0 ? instance->maskIndex : instance->spriteIndex)) return;
    instance->UpdateBoundingBox(false);
    // The box must be up to date here, because the insertion reads it from the instance's fields.
    Tree().Insert(Collision_InstanceRect(instance), instance);
    instance->instanceFlags |= INSTANCE_FLAG_IN_COLLISION_TREE;
}

}  // namespace

// Orders the edges, since the tree needs min <= max for its overlap and area sums: left 40 and
// right 8 become min 8 and max 40.
CollisionTree::Rect Collision_InstanceRect(const CInstance* instance) {
    const float left = instance->bboxLeft, right = instance->bboxRight;
    const float top = instance->bboxTop, bottom = instance->bboxBottom;
    return {{left < right ? left : right, top < bottom ? top : bottom}, {left < right ? right : left, top < bottom ? bottom : top}};
}

void Collision_Init() { Instance_CollisionHooks = {QueueUpdate, RemoveInstance}; }

CollisionTree* Collision_Tree() { return s_tree.get(); }

void CInstance::QueueCollisionCheck() {
    if (object && (object->flags & OBJECT_FLAG_COLLISION_EVENTS)) CollisionCheckList.Prepend(this);
}

// Refiles the instance after its box changed. The fields already hold the new box, so the caller
// passes the old one, under which the present entry is found. An instance that is not live is
// never entered here, but one still in the tree is moved.
void CInstance::UpdateTreeEntry(float oldLeft, float oldTop, float oldRight, float oldBottom) {
    const bool inTree = instanceFlags & INSTANCE_FLAG_IN_COLLISION_TREE;
    if (!inTree && !Instance_IsLive(this)) return;
    if (!object || !(object->flags & OBJECT_FLAG_COLLISION_TREE) || !Participates(this)) return;
    CollisionTree& tree = Tree();
    if (inTree) {
        const CollisionTree::Rect old{{std::min(oldLeft, oldRight), std::min(oldTop, oldBottom)},
                                      {std::max(oldLeft, oldRight), std::max(oldTop, oldBottom)}};
        RemoveFromTree(this, old);
    }
    tree.Insert(Collision_InstanceRect(this), this);
    instanceFlags |= INSTANCE_FLAG_IN_COLLISION_TREE;
}

void Collision_ResetTree() {
    s_tree = std::make_unique<CollisionTree>(COLLISION_TREE_BLOCK);
    CollisionUpdateList.Clear();
    CollisionCheckList.Clear();
    // The empty tree holds no object's instances: the next query on all must enter them again.
    Collision_WholeTree = false;
}

// Removals skip the tree while it is null. Instances keep their in-tree flag, which the rebuild
// then clears.
void Collision_DropTree() { s_tree.reset(); }

void Collision_SetExclusionBit() {
    CollisionExclusionMask |= INSTANCE_FLAG_MANAGED;
    // A new mask does not touch entries already made, so the tree is built again; false keeps the
    // inherited marks.
    Collision_RebuildTree(false);
}

void Collision_ClearExclusionBit() {
    CollisionExclusionMask &= ~INSTANCE_FLAG_MANAGED;
    Collision_RebuildTree(false);
}

void Collision_RebuildTree(bool clearMarks) {
    s_tree = std::make_unique<CollisionTree>(COLLISION_TREE_BLOCK);
    CRoom* room = Run_Room;
    if (!room) return;
    if (clearMarks) {
        // Without the marks, moving instances of objects that take no part would leave stale entries.
        Collision_WholeTree = false;
        for (int32_t i = 0; i < ObjectCount; ++i) {
            if (CObjectClass* object = Object_FindByIndex(i)) object->flags &= ~OBJECT_FLAG_COLLISION_INHERITED;
        }
    }
    for (CInstance* instance = room->activeList.head; instance; instance = instance->roomLink.next) {
        // The in-tree flag must be cleared before the mask test below, which includes it;
        // otherwise every instance of the old tree would be passed over.
        instance->instanceFlags = (instance->instanceFlags & ~INSTANCE_FLAG_IN_COLLISION_TREE) | INSTANCE_FLAG_BBOX_DIRTY;
        const CObjectClass* object = instance->object;
        if (!object) continue;
        if ((object->flags & OBJECT_FLAGS_COLLIDES) || (instance->instanceFlags & INSTANCE_FLAG_SOLID)) {
            CollisionUpdateList.Prepend(instance);
            instance->QueueCollisionCheck();
        }
        if (!(instance->instanceFlags & CollisionExclusionMask) && (object->flags & OBJECT_FLAG_COLLISION_TREE))
            instance->ComputeBoundingBox(true);
    }
    // Their entries went with the old tree, so only the flag is left to clear.
    for (CInstance* instance = room->deactivatedList.head; instance; instance = instance->roomLink.next)
        instance->instanceFlags &= ~INSTANCE_FLAG_IN_COLLISION_TREE;
}

void Collision_AddInstance(CInstance* instance) {
    Tree();
    instance->ComputeBoundingBox(true);
    instance->QueueCollisionCheck();
}

void Collision_FlushDirtyInstances() {
    while (CInstance* instance = CollisionUpdateList.head) {
        // An instance that is no longer live is unlinked without having its box computed.
        if (Instance_IsLive(instance)) instance->ComputeBoundingBox(true);
        CollisionUpdateList.Remove(instance);
    }
}

int32_t Collision_PrepareTree(int32_t target) {
    if (target >= 100000) return 2;
    if (target == INSTANCE_TARGET_ALL) {
        if (Collision_WholeTree) return 1;
        Collision_WholeTree = true;
        for (int32_t i = 0; i < ObjectCount; ++i) {
            CObjectClass* object = Object_FindByIndex(i);
            if (!object || (object->flags & OBJECT_FLAGS_COLLIDES)) continue;
            object->flags |= OBJECT_FLAG_COLLISION_INHERITED;
            // The loop visits every object, so each one enters just its own instances; going
            // through descendants would repeat them.
            for (auto* node = object->ownInstances.head; node; node = node->next) EnterInstance(node->value);
        }
        return 1;
    }
    CObjectClass* object = Object_FindByIndex(target);
    if (!object || !object->descendantInstances.head) return -1;
    // With fewer instances than tree levels a direct scan is chosen: 2 instances against a height
    // of 3 return 2, while 3 instances go on to the tree.
    if (object->descendantInstances.count < Tree().Height()) return 2;
    if ((object->flags & OBJECT_FLAGS_COLLIDES) || Collision_WholeTree) return 1;
    object->MarkCollisionDescendants();
    for (auto* node = object->descendantInstances.head; node; node = node->next) EnterInstance(node->value);
    return 1;
}
