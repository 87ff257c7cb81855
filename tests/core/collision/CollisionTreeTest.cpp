/*
 * Checks a rectangle tree in three ways: its shape after one split, its answers at touching edges
 * and for an absent entry, and its agreement with a plain scan during long random churn. The
 * helpers carry most of the work: one turns a position and size into a rectangle, one gathers a
 * search into a sorted list, and one walks the nodes looking for a broken rule. Insert answers
 * true when the root split, and Remove answers true when it found nothing, so a successful removal
 * is false.
 */
#include "core/collision/RTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Tree = RTree<int, float, float, 6, 2>;
using Rect = Tree::Rect;

Rect Box(float x, float y, float w, float h) { return {{x, y}, {x + w, y + h}}; }

std::vector<int> Found(const Tree& tree, const Rect& rect) {
    std::vector<int> found;
    tree.Search(rect, [&](int data) {
        found.push_back(data);
        return true;
    });
    // Hits come in the order the nodes are visited, which depends on past splits, while the
    // expected lists are in ascending order.
    std::sort(found.begin(), found.end());
    return found;
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.min[0] >= outer.min[0] && inner.min[1] >= outer.min[1] && inner.max[0] <= outer.max[0] &&
           inner.max[1] <= outer.max[1];
}

// Every node but the root holds 2 to 6 branches, lies inside its parent's rectangle, and sits one
// level below its parent; returns the first broken rule.
std::string CheckNode(const Tree::Node* node, bool isRoot) {
    // The limits repeat the 6 and 2 of the Tree alias and must change with them. The root is
    // exempt, since a fresh tree or one just split may hold fewer.
    if (!isRoot && (node->count < 2 || node->count > 6)) return "a node holds " + std::to_string(node->count);
    if (node->IsLeaf()) return "";
    for (int32_t i = 0; i < node->count; ++i) {
        const Tree::Node* child = node->branch[i].child;
        if (child->level != node->level - 1) return "a child is not one level down";
        // Only containment is required, so a branch rectangle looser than its child passes. One
        // that is too tight would make searches skip entries.
        if (!Inside(Tree::CoveringRect(child), node->branch[i].rect)) return "a child pokes out of its branch";
        std::string broken = CheckNode(child, false);
        if (!broken.empty()) return broken;
    }
    return "";
}

TEST(CollisionTreeTest, ASplitOfSevenEntriesLeavesTwoOrMoreOnEachSide) {
    struct Case {
        const char* name;
        std::vector<Rect> boxes;
    };
    const Case cases[] = {
        {"a row", {Box(0, 0, 1, 1), Box(2, 0, 1, 1), Box(4, 0, 1, 1), Box(6, 0, 1, 1), Box(8, 0, 1, 1),
                   Box(10, 0, 1, 1), Box(12, 0, 1, 1)}},
        {"six together and one far away", {Box(0, 0, 1, 1), Box(0, 0, 1, 1), Box(0, 0, 1, 1), Box(0, 0, 1, 1),
                                           Box(0, 0, 1, 1), Box(0, 0, 1, 1), Box(1000, 1000, 1, 1)}},
        {"equal boxes", std::vector<Rect>(7, Box(5, 5, 2, 2))},
    };
    for (const Case& c : cases) {
        Tree tree(4);
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            // Six entries fill the root leaf, so only index 6 overflows it and makes Insert answer
            // true.
            const bool split = tree.Insert(c.boxes[i], int(i));
            EXPECT_EQ(split, i == 6) << c.name << ": the seventh entry splits the root";
        }
        // The height must be asserted before the root's branches are read as children below.
        ASSERT_EQ(tree.Height(), 2) << c.name;
        EXPECT_EQ(CheckNode(tree.Root(), true), "") << c.name;
        // The two halves must add up to seven, such as 2 + 5 or 3 + 4, so the split neither drops
        // nor doubles an entry.
        EXPECT_EQ(tree.Root()->branch[0].child->count + tree.Root()->branch[1].child->count, 7) << c.name;
    }
}

TEST(CollisionTreeTest, TouchingBoxesAreFoundAndRemovalOfAnAbsentEntryChangesNothing) {
    Tree tree(1024);
    tree.Insert(Box(0, 0, 16, 16), 1);
    EXPECT_EQ(Found(tree, Box(16, 0, 16, 16)), std::vector<int>{1}) << "right edge on left edge";
    EXPECT_EQ(Found(tree, Box(0, 16, 16, 16)), std::vector<int>{1}) << "bottom edge on top edge";
    EXPECT_EQ(Found(tree, Box(16.01f, 0, 16, 16)), std::vector<int>{}) << "apart";
    EXPECT_TRUE(tree.Remove(Box(0, 0, 16, 16), 2)) << "not found";
    // With a single entry, the root's cover is enough to find it by.
    EXPECT_FALSE(tree.Remove(tree.RootCover(), 1));
    EXPECT_EQ(Found(tree, Box(-1e6f, -1e6f, 2e6f, 2e6f)), std::vector<int>{});
}

TEST(CollisionTreeTest, ChurnKeepsSearchesEqualToABruteForceScanAndNodesInShape) {
    // The fixed seed repeats the same engine sequence on each run, so a failing batch can be
    // reproduced with the same library.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> position(0, 1000), size(0, 40);
    Tree tree(1024);
    // An entry's id is its index here. Removed entries keep their slot and are only marked absent,
    // so later ids never shift.
    std::vector<Rect> boxes;
    std::vector<bool> present;
    auto check = [&](int batch) {
        ASSERT_EQ(CheckNode(tree.Root(), true), "") << "batch " << batch;
        for (int query = 0; query < 40; ++query) {
            const Rect rect = Box(position(random), position(random), size(random) * 4, size(random) * 4);
            std::vector<int> expected;
            for (size_t i = 0; i < boxes.size(); ++i) {
                // The scan uses the tree's own overlap test, so both sides treat touching edges
                // alike.
                if (present[i] && Tree::Overlap(boxes[i], rect)) expected.push_back(int(i));
            }
            ASSERT_EQ(Found(tree, rect), expected) << "batch " << batch << ", query " << query;
        }
    };
    for (int batch = 0; batch < 30; ++batch) {
        for (int i = 0; i < 150; ++i) {
            boxes.push_back(Box(position(random), position(random), size(random), size(random)));
            present.push_back(true);
            tree.Insert(boxes.back(), int(boxes.size() - 1));
        }
        // Move a third of the live boxes and remove a sixth.
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!present[i]) continue;
            // Rolls 0 and 1 move a box; roll 2 removes it, but only in odd batches, so the tree
            // keeps growing between removals.
            const unsigned roll = random() % 6;
            if (roll < 2) {
                // The old rectangle must be passed before it is overwritten, because the tree
                // looks the entry up by it.
                ASSERT_FALSE(tree.Remove(boxes[i], int(i)));
                boxes[i] = Box(position(random), position(random), size(random), size(random));
                tree.Insert(boxes[i], int(i));
            } else if (roll == 2 && batch % 2) {
                ASSERT_FALSE(tree.Remove(boxes[i], int(i)));
                present[i] = false;
            }
        }
        check(batch);
    }
    // Emptied down to nothing, the tree is a lone leaf again.
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (present[i]) {
            ASSERT_FALSE(tree.Remove(boxes[i], int(i)));
        }
    }
    EXPECT_EQ(tree.Height(), 1);
    EXPECT_EQ(tree.Root()->count, 0);
}

}  // namespace
