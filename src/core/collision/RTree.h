/*
 * Stores rectangles with a value each in a tree whose leaves all lie at level 0. Insertion goes
 * down to the branch that grows least, splits full nodes on the way back up and adds a new root
 * when the old one splits. Removal collects nodes that became too small, puts their branches back
 * at the level they came from and then shortens the root. Searching skips each branch whose cover
 * misses the query. Nodes live in blocks owned by the tree and are reused through a free list, so
 * a node pointer must not be kept across a change.
 */
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

// A two-dimensional R-tree with the quadratic split. Entries are rectangles (min <= max on both
// axes) holding a DATATYPE; ELEMTYPEREAL is the type areas are measured in. A node holds at most
// TMAXNODES branches and, other than the root, at least TMINNODES; a node that falls below that
// on removal is dissolved and its entries inserted again.
template <class DATATYPE, class ELEMTYPE, class ELEMTYPEREAL, int TMAXNODES, int TMINNODES>
class RTree {
    static_assert(TMINNODES >= 1 && TMINNODES * 2 <= TMAXNODES + 1, "a split must be able to fill both nodes");

public:
    struct Rect {
        ELEMTYPE min[2];
        ELEMTYPE max[2];
    };
    struct Node;
    struct Branch {
        Rect rect;
        Node* child = nullptr;  // inner levels
        DATATYPE data{};        // leaves
    };
    // Levels count up from the leaves, so a new root leaves the level of existing nodes unchanged.
    // Branches at count and beyond hold leftovers and must not be read.
    struct Node {
        int32_t count = 0;
        int32_t level = -1;  // 0 = leaf
        Branch branch[TMAXNODES];
        bool IsLeaf() const { return level == 0; }
    };

    explicit RTree(int32_t blockSize) : blockSize_(blockSize > 0 ? blockSize : 1) {
        root_ = AllocNode();
        // AllocNode leaves the level at -1; an empty tree is a leaf with no branches.
        root_->level = 0;
    }
    virtual ~RTree() = default;
    // The root, the child pointers and the free list all point into blocks_, so a plain copy would
    // refer to the nodes of another tree.
    RTree(const RTree&) = delete;
    RTree& operator=(const RTree&) = delete;

    static bool Overlap(const Rect& a, const Rect& b) {
        // Two boxes are apart only if a strict comparison says so: [0, 10] and [10, 20] overlap,
        // and a NaN edge never separates them.
        return !(a.min[0] > b.max[0] || b.min[0] > a.max[0] || a.min[1] > b.max[1] || b.min[1] > a.max[1]);
    }

    // Adds an entry at the leaves; true when the root was split.
    bool Insert(const Rect& rect, DATATYPE data) { return InsertAtLevel(Branch{rect, nullptr, data}, 0); }
    // Takes two opposite corners in any order: (40, 5) and (8, 20) become min (8, 5) and max (40,
    // 20).
    bool InsertCorners(const ELEMTYPE a[2], const ELEMTYPE b[2], DATATYPE data) {
        Rect rect;
        for (int axis = 0; axis < 2; ++axis) {
            rect.min[axis] = a[axis] < b[axis] ? a[axis] : b[axis];
            rect.max[axis] = a[axis] < b[axis] ? b[axis] : a[axis];
        }
        return Insert(rect, data);
    }
    // Removes the entry of data found under a branch overlapping rect: false when removed, true
    // when it was not found (nothing changes then).
    bool Remove(const Rect& rect, DATATYPE data) {
        std::vector<Node*> reinsert;
        if (RemoveFrom(rect, data, root_, &reinsert)) return true;
        for (Node* node : reinsert) {
            // A branch returns to the level of its node, since one that leads to a leaf must hang
            // in a node of level 1. The node is freed only after the loop, because an insertion
            // may allocate and would otherwise overwrite the branches still being read.
            for (int32_t i = 0; i < node->count; ++i) InsertAtLevel(node->branch[i], node->level);
            FreeNode(node);
        }
        // This waits until the insertions are done, which need the old levels to exist. An inner
        // root with a single branch adds nothing to a search, so its child takes over.
        while (!root_->IsLeaf() && root_->count == 1) {
            Node* child = root_->branch[0].child;
            FreeNode(root_);
            root_ = child;
        }
        return false;
    }
    // Visits the data of every entry whose rectangle overlaps rect (touching counts) until the
    // visitor answers false; answers false when it was stopped.
    template <class Visitor>
    bool Search(const Rect& rect, Visitor&& visit) const {
        return SearchNode(root_, rect, visit);
    }

    const Node* Root() const { return root_; }
    // Levels of the tree: 1 for a lone leaf.
    int32_t Height() const { return root_->level + 1; }
    static Rect CoveringRect(const Node* node) {
        // The node must hold at least one branch, as the first is read without a check.
        Rect cover = node->branch[0].rect;
        for (int32_t i = 1; i < node->count; ++i) cover = Union(cover, node->branch[i].rect);
        return cover;
    }
    // The cover of the whole tree; an empty tree covers everything, so that a removal under it
    // searches every entry.
    Rect RootCover() const {
        if (root_->count > 0) return CoveringRect(root_);
        // lowest() is needed because min() of a floating type is its smallest positive value.
        constexpr ELEMTYPE low = std::numeric_limits<ELEMTYPE>::lowest(), high = std::numeric_limits<ELEMTYPE>::max();
        return Rect{{low, low}, {high, high}};
    }

private:
    static Rect Union(const Rect& a, const Rect& b) {
        Rect r;
        for (int axis = 0; axis < 2; ++axis) {
            r.min[axis] = a.min[axis] < b.min[axis] ? a.min[axis] : b.min[axis];
            r.max[axis] = a.max[axis] > b.max[axis] ? a.max[axis] : b.max[axis];
        }
        return r;
    }
    static ELEMTYPEREAL Area(const Rect& r) {
        return ELEMTYPEREAL(r.max[0] - r.min[0]) * ELEMTYPEREAL(r.max[1] - r.min[1]);
    }

    Node* AllocNode() {
        Node* node;
        if (!freeNodes_.empty()) {
            node = freeNodes_.back();
            freeNodes_.pop_back();
        } else {
            // Blocks are never resized, so node pointers stay valid when another block is added.
            // With blocks of 1024 nodes, the 1025th opens the second.
            if (blocks_.empty() || nextInBlock_ == blockSize_) {
                blocks_.push_back(std::make_unique<Node[]>(size_t(blockSize_)));
                nextInBlock_ = 0;
            }
            node = &blocks_.back()[size_t(nextInBlock_++)];
        }
        node->count = 0;
        node->level = -1;
        return node;
    }
    void FreeNode(Node* node) { freeNodes_.push_back(node); }

    bool InsertAtLevel(const Branch& branch, int32_t level) {
        Node* split = nullptr;
        if (!InsertInto(branch, root_, &split, level)) return false;
        // The tree grows at the top: the old root and its new sibling become the two branches,
        // which keeps all leaves at the same depth.
        Node* newRoot = AllocNode();
        newRoot->level = root_->level + 1;
        newRoot->branch[0] = Branch{CoveringRect(root_), root_, DATATYPE{}};
        newRoot->branch[1] = Branch{CoveringRect(split), split, DATATYPE{}};
        newRoot->count = 2;
        root_ = newRoot;
        return true;
    }

    // True when node was split, *split then holding the new node of the same level.
    bool InsertInto(const Branch& branch, Node* node, Node** split, int32_t level) {
        if (node->level > level) {
            const int32_t index = ChooseChild(branch.rect, node);
            Branch& chosen = node->branch[index];
            Node* childSplit = nullptr;
            if (!InsertInto(branch, chosen.child, &childSplit, level)) {
                // Without a split the cover only has to take in the new rectangle. After a split
                // the child has given branches away, so its cover is computed afresh and may
                // shrink.
                chosen.rect = Union(branch.rect, chosen.rect);
                return false;
            }
            chosen.rect = CoveringRect(chosen.child);
            return AddBranch(Branch{CoveringRect(childSplit), childSplit, DATATYPE{}}, node, split);
        }
        return AddBranch(branch, node, split);
    }

    bool AddBranch(const Branch& branch, Node* node, Node** split) {
        if (node->count < TMAXNODES) {
            node->branch[node->count++] = branch;
            return false;
        }
        SplitNode(node, branch, split);
        return true;
    }

    // The branch that grows least to take rect; the smaller on equal growth, then the first.
    static int32_t ChooseChild(const Rect& rect, const Node* node) {
        int32_t best = 0;
        ELEMTYPEREAL bestGrowth = 0, bestArea = 0;
        for (int32_t i = 0; i < node->count; ++i) {
            const ELEMTYPEREAL area = Area(node->branch[i].rect);
            const ELEMTYPEREAL growth = Area(Union(rect, node->branch[i].rect)) - area;
            // If two branches of area 100 and 50 both contain rect, each grows by 0 and the one of
            // 50 is taken.
            if (i == 0 || growth < bestGrowth || (growth == bestGrowth && area < bestArea)) {
                best = i;
                bestGrowth = growth;
                bestArea = area;
            }
        }
        return best;
    }

    static constexpr int kEntries = TMAXNODES + 1;

    void SplitNode(Node* node, const Branch& extra, Node** split) {
        Branch entries[kEntries];
        for (int i = 0; i < TMAXNODES; ++i) entries[i] = node->branch[i];
        entries[TMAXNODES] = extra;
        int group[kEntries];
        DistributeEntries(entries, group);
        *split = AllocNode();
        (*split)->level = node->level;
        // The node keeps its address and receives group 0, so the parent's pointer to it stays
        // valid; its old branches are already copied to entries.
        node->count = 0;
        for (int i = 0; i < kEntries; ++i) {
            Node* target = group[i] == 0 ? node : *split;
            target->branch[target->count++] = entries[i];
        }
    }

    // The pair that wastes the most area together seeds the two groups.
    static void ChooseSeeds(const Branch* entries, int* seed0, int* seed1) {
        // Waste can be negative, so the search cannot start from 0: two equal boxes of area 100
        // give 100 - 100 - 100 = -100.
        ELEMTYPEREAL worst = std::numeric_limits<ELEMTYPEREAL>::lowest();
        *seed0 = 0;
        *seed1 = 1;
        for (int i = 0; i < kEntries - 1; ++i) {
            for (int j = i + 1; j < kEntries; ++j) {
                const ELEMTYPEREAL waste =
                    Area(Union(entries[i].rect, entries[j].rect)) - Area(entries[i].rect) - Area(entries[j].rect);
                if (waste > worst) {
                    worst = waste;
                    *seed0 = i;
                    *seed1 = j;
                }
            }
        }
    }

    static void DistributeEntries(const Branch* entries, int* group) {
        // The most one group may take while leaving the other its minimum: with 6 and 2 there are
        // 7 entries, so a group stops at 5 and the rest go to the other.
        constexpr int kFull = kEntries - TMINNODES;
        for (int i = 0; i < kEntries; ++i) group[i] = -1;
        int seed0, seed1;
        ChooseSeeds(entries, &seed0, &seed1);
        int count[2] = {1, 1};
        Rect cover[2] = {entries[seed0].rect, entries[seed1].rect};
        group[seed0] = 0;
        group[seed1] = 1;
        int left = kEntries - 2;
        while (left > 0 && count[0] < kFull && count[1] < kFull) {
            int chosen = -1, chosenGroup = 0;
            ELEMTYPEREAL biggest = 0;
            for (int i = 0; i < kEntries; ++i) {
                if (group[i] >= 0) continue;
                const ELEMTYPEREAL grow0 = Area(Union(entries[i].rect, cover[0])) - Area(cover[0]);
                const ELEMTYPEREAL grow1 = Area(Union(entries[i].rect, cover[1])) - Area(cover[1]);
                const ELEMTYPEREAL d = grow1 - grow0;
                const int preferred = d >= 0 ? 0 : 1;
                const ELEMTYPEREAL size = d >= 0 ? d : -d;
                // The entry with the strongest preference goes first: growths of 10 and 70 give a
                // size of 60 for group 0. On equal sizes the one preferring the smaller group
                // wins.
                if (chosen < 0 || size > biggest ||
                    (size == biggest && count[preferred] < count[chosenGroup])) {
                    chosen = i;
                    chosenGroup = preferred;
                    biggest = size;
                }
            }
            group[chosen] = chosenGroup;
            cover[chosenGroup] = Union(cover[chosenGroup], entries[chosen].rect);
            ++count[chosenGroup];
            --left;
        }
        const int rest = count[0] >= kFull ? 1 : 0;
        for (int i = 0; i < kEntries; ++i) {
            if (group[i] < 0) group[i] = rest;
        }
    }

    // False when the entry was found and removed below node.
    bool RemoveFrom(const Rect& rect, DATATYPE data, Node* node, std::vector<Node*>* reinsert) {
        if (node->IsLeaf()) {
            for (int32_t i = 0; i < node->count; ++i) {
                // Only the data is compared, so rect guides the way down but need not equal the
                // stored rectangle.
                if (node->branch[i].data == data) {
                    // The last branch fills the gap, so the order within a node is not kept.
                    node->branch[i] = node->branch[--node->count];
                    return false;
                }
            }
            return true;
        }
        for (int32_t i = 0; i < node->count; ++i) {
            if (!Overlap(rect, node->branch[i].rect)) continue;
            Node* child = node->branch[i].child;
            // Covers may overlap, so a miss under one branch leads on to the next.
            if (RemoveFrom(rect, data, child, reinsert)) continue;
            if (child->count >= TMINNODES) {
                node->branch[i].rect = CoveringRect(child);
            } else {
                // With a minimum of 2, a child left with one branch is unhooked here. This may
                // bring the node itself below the minimum, which its own parent then checks in the
                // same way; the root has no such check.
                reinsert->push_back(child);
                node->branch[i] = node->branch[--node->count];
            }
            return false;
        }
        return true;
    }

    template <class Visitor>
    static bool SearchNode(const Node* node, const Rect& rect, Visitor& visit) {
        for (int32_t i = 0; i < node->count; ++i) {
            const Branch& branch = node->branch[i];
            if (!Overlap(rect, branch.rect)) continue;
            if (node->IsLeaf()) {
                // A false from the visitor passes up through every level and ends the walk. The
                // visitor must not insert or remove, since the loops are reading the nodes.
                if (!visit(branch.data)) return false;
            } else if (!SearchNode(branch.child, rect, visit)) {
                return false;
            }
        }
        return true;
    }

    int32_t blockSize_;
    std::vector<std::unique_ptr<Node[]>> blocks_;
    int32_t nextInBlock_ = 0;
    std::vector<Node*> freeNodes_;
    Node* root_ = nullptr;
};
