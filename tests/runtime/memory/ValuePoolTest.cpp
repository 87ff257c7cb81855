/*
 * Builds dead structs in several member shapes, collects them with and without the collector's
 * thread, and compares the pool's free bytes and cell addresses with what the structs held.
 * Addresses are recorded while the structs live, then matched against the cells handed out after
 * the collection. Each pass ends by giving back the cells and stopping the thread, so the next
 * pass can pick its own route.
 */
#include "runtime/memory/ValuePool.h"

#include "../CollectorTestSupport.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using ValuePoolTest = CollectorTest;

enum class Member { Number, String, Array, Object };

// Every member cell of dead structs comes back to the pool exactly once, whichever thread frees
// them and whatever their members hold: the free bytes grow by the cells, and the next takes hand
// out those cells and no other, each once. The values they held are released.
TEST_F(ValuePoolTest, CellsOfFreedStructsComeBackOnceOnEitherRoute) {
    const struct {
        const char* what;
        std::vector<Member> members;
    } shapes[] = {
        {"numbers only", {Member::Number, Member::Number, Member::Number}},
        {"a string among numbers", {Member::Number, Member::String, Member::Number}},
        {"only values the main thread releases", {Member::String, Member::Array}},
        {"every kind", {Member::Number, Member::Number, Member::String, Member::Array, Member::Object}},
    };
    constexpr int32_t kStructs = 50;
    for (const bool threaded : {false, true}) {
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(shape.what) + (threaded ? ", freed on the thread" : ", freed on the main thread"));
            UseThread(threaded);
            RValue text;
            Value_InitString(&text, "shared text");
            std::set<RValue*> cells;
            for (int32_t i = 0; i < kStructs; ++i) {
                TVObjectBase* dead = NewStruct();
                for (size_t m = 0; m < shape.members.size(); ++m) {
                    const std::string name = "m" + std::to_string(m);
                    switch (shape.members[m]) {
                    case Member::Number: dead->AddReal(name.c_str(), double(i), 0); break;
                    case Member::String: dead->AddValue(name.c_str(), &text, 0); break;
                    case Member::Array: SetArrayMember(dead, name.c_str(), NewArray(3)); break;
                    // Every struct points at the same global object, which later passes use again,
                    // so releasing this member must not end the object's life.
                    case Member::Object: dead->AddObject(name.c_str(), g_GlobalObject, 0); break;
                    }
                    // A set keeps each address once, so two members sharing a cell would leave it
                    // short of the count asserted below.
                    cells.insert(dead->FindMemberByName(name.c_str()));
                }
            }
            ASSERT_EQ(cells.size(), size_t(kStructs) * shape.members.size());
            // Read after the structs have taken their cells, so the collection alone accounts for
            // the growth: three members in 50 structs give 150 cells.
            const int64_t freeBefore = ValuePool_FreeBytes();

            Collect(0);
            EXPECT_EQ(ValuePool_FreeBytes(), freeBefore + int64_t(cells.size() * sizeof(RValue)));
            // The one reference left is the local's own, dropped by Value_Free below.
            EXPECT_EQ(text.str->refs, 1) << "every member's reference to the text released";

            std::vector<RValue*> taken;
            for (size_t i = 0; i < cells.size(); ++i) taken.push_back(ValuePool_Alloc());
            // Back at the earlier figure, the pool has handed out as many bytes as the collection
            // returned.
            EXPECT_EQ(ValuePool_FreeBytes(), freeBefore);
            EXPECT_EQ(std::set<RValue*>(taken.begin(), taken.end()), cells) << "each freed cell taken once";
            for (RValue* cell : taken) ValuePool_Release(cell);
            Value_Free(&text);
            GC_StopThread();
        }
    }
}

}  // namespace
