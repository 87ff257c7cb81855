#pragma once

#include "core/collision/RTree.h"
#include "runtime/instances/InstanceList.h"

#include <cstdint>

class CInstance;
class CObjectClass;

// The bounding boxes of the current room's instances, for finding the instances near a box.
using CollisionTree = RTree<CInstance*, float, float, 6, 2>;

// Nodes per pool block of the collision tree.
inline constexpr int32_t COLLISION_TREE_BLOCK = 1024;

// Instances whose box or tree entry is out of date, and instances that the next collision pass
// queries. Both are owned here and linked at the head.
extern InstanceLinkList CollisionUpdateList;
extern InstanceLinkList CollisionCheckList;

// Instance flags that keep an instance out of the tree.
extern uint32_t CollisionExclusionMask;
// Set once every object's instances are in the tree (a query on all); cleared with the room.
extern bool Collision_WholeTree;

// While a rollback game is active, managed instances stay out of collision tests: these add or
// remove the managed-instance flag in the exclusion mask and rebuild the tree.
void Collision_SetExclusionBit();
void Collision_ClearExclusionBit();
// Installs how instances reach the tree; called when the room module starts.
void Collision_Init();
// The tree of the current room; null before it is first made.
CollisionTree* Collision_Tree();
// An empty tree and empty lists.
void Collision_ResetTree();
// The tree made again from the current room's active instances; clearMarks first clears every
// object's inherited participation.
void Collision_RebuildTree(bool clearMarks);
// Drops the tree so that the next rebuild makes it (bulk removal).
void Collision_DropTree();
// A new instance: its box computed and entered, and a query queued.
void Collision_AddInstance(CInstance* instance);
// Brings every queued box and tree entry up to date.
void Collision_FlushDirtyInstances();
// What a query on the target does: -1 nothing to find, 1 search the tree, 2 scan directly.
int32_t Collision_PrepareTree(int32_t target);
// The instance's box as a tree rectangle.
CollisionTree::Rect Collision_InstanceRect(const CInstance* instance);
