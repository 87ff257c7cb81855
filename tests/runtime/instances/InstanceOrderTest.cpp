#include "runtime/containers/SLinkedList.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceList.h"
#include "runtime/instances/InstanceOrder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

// Instances 0 .. 5 in a list of each kind the walks take: the room's, linked through the instances,
// and an object's, of nodes. Each list's own operations change it.
struct RoomKind {
    using List = InstanceLinkList;
    using Link = CInstance*;
    static List New() { return List{&CInstance::roomLink}; }
    static void Add(List& list, CInstance* instance) { list.Append(instance); }
    static void Take(List& list, CInstance* instance) { list.Remove(instance); }
};
struct ObjectKind {
    using List = SLinkedList<CInstance*>;
    using Link = InstanceNode*;
    static List New() { return {}; }
    static void Add(List& list, CInstance* instance) { list.Append(instance); }
    static void Take(List& list, CInstance* instance) { list.Remove(instance); }
};

template <typename Kind>
struct Lists {
    typename Kind::List list = Kind::New();
    InstanceLinkList elsewhere{&CInstance::roomLink};  // another room list, for moves out of it
    InstanceOrder<typename Kind::Link> order;
    std::vector<std::unique_ptr<CInstance>> made;
    std::vector<int32_t> visited;

    Lists() {
        for (int32_t i = 0; i < 6; ++i) Kind::Add(list, Make());
        elsewhere.Append(Make());  // id 6
    }
    CInstance* Make() {
        return made.emplace_back(new CInstance(0, 0, int32_t(made.size()), 0, false)).get();
    }
    CInstance* operator[](int32_t id) { return made[size_t(id)].get(); }
};

// What a visit does to the lists when it meets an instance (once); nested tells it to walk the
// list again from inside the visit.
template <typename Kind>
struct Change {
    std::string name;
    int32_t at;
    std::function<void(Lists<Kind>&, const std::function<void()>& nested)> apply;
};

template <typename Kind>
std::vector<Change<Kind>> Changes() {
    using L = Lists<Kind>;
    std::vector<Change<Kind>> changes = {
        {"nothing changes", -1, [](L&, auto&) {}},
        {"a new instance joins at the end", 2, [](L& l, auto&) { Kind::Add(l.list, l.Make()); }},
        {"a later instance leaves", 1, [](L& l, auto&) { Kind::Take(l.list, l[3]); }},
        {"the visited instance leaves", 2, [](L& l, auto&) { Kind::Take(l.list, l[2]); }},
        {"an earlier instance leaves and joins at the end", 3, [](L& l, auto&) {
             Kind::Take(l.list, l[0]);
             Kind::Add(l.list, l[0]);
         }},
        {"a walk nested after a change", 2, [](L& l, auto& nested) {
             Kind::Take(l.list, l[0]);
             nested();
         }},
        {"a walk nested before a change", 2, [](L& l, auto& nested) {
             nested();
             Kind::Take(l.list, l[4]);
         }},
    };
    if constexpr (std::is_same_v<Kind, RoomKind>) {
        // A room list moves its instances between lists: the old walk follows the moved successor
        // into the list it joined.
        changes.push_back({"the successor moves to another list", 1, [](L& l, auto&) { l.elsewhere.Prepend(l[2]); }});
    }
    return changes;
}

// The walk the array replaces: successors read before each visit, from the links.
template <typename List, typename Visit>
void FollowFromHead(const List& list, Visit&& visit) {
    InstanceOrder_FollowLinks(list, InstanceOrder_Head(list), visit);
}

template <typename Kind>
void ExpectTheWalksOfTheLinks() {
    for (const Change<Kind>& change : Changes<Kind>()) {
        SCOPED_TRACE(change.name);
        std::vector<int32_t> runs[2];
        for (bool ordered : {false, true}) {
            Lists<Kind> lists;
            // A first walk takes the array, so that the second reads it.
            if (ordered) InstanceOrder_Walk<1>(lists.list, lists.order, [](CInstance*) {});
            bool done = false;
            std::function<void(CInstance*)> visit = [&](CInstance* instance) {
                lists.visited.push_back(instance->id);
                if (instance->id != change.at || std::exchange(done, true)) return;
                change.apply(lists, [&] {
                    auto inner = [&](CInstance* nested) { lists.visited.push_back(100 + nested->id); };
                    if (ordered) {
                        InstanceOrder_Walk<1>(lists.list, lists.order, inner);
                    } else {
                        FollowFromHead(lists.list, inner);
                    }
                });
            };
            if (ordered) {
                InstanceOrder_Walk<2>(lists.list, lists.order, visit);
            } else {
                FollowFromHead(lists.list, visit);
            }
            // After the walk the array follows the list as it is now.
            std::vector<int32_t> after;
            InstanceOrder_Walk<1>(lists.list, lists.order, [&](CInstance* instance) { after.push_back(instance->id); });
            std::vector<int32_t> linked;
            FollowFromHead(lists.list, [&](CInstance* instance) { linked.push_back(instance->id); });
            EXPECT_EQ(after, linked);
            runs[ordered] = lists.visited;
        }
        EXPECT_EQ(runs[true], runs[false]);
    }
}

TEST(InstanceOrderWalk, VisitsAsFollowingTheRoomListsLinksWhateverAVisitChanges) { ExpectTheWalksOfTheLinks<RoomKind>(); }

TEST(InstanceOrderWalk, VisitsAsFollowingAnObjectListsNodesWhateverAVisitChanges) { ExpectTheWalksOfTheLinks<ObjectKind>(); }

}  // namespace
