// Effect instances and filter hosts under the collector: an instance keeps its host alive, and
// dead ones are freed on the collector's thread without touching the device or any surface.
#include "OpenDisplay.h"

#include "graphics/effects/EffectInfo.h"
#include "graphics/effects/EffectInstance.h"
#include "graphics/effects/FilterHost.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "graphics/device/DeviceTexture.h"
#include "runtime/CollectorTestSupport.h"
#include "runtime/code/VariableNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class EffectCollector : public CollectorTest {
protected:
    void SetUp() override {
        CollectorTest::SetUp();
        // Fills info_ before NewInstance passes its address to hosts and instances. As a member of
        // the fixture it stays in place for as long as they do.
        EffectInfo_Parse(R"({"name": "_filter_soak", "type": "filter", "parameters": [
            {"name": "g_Tint", "type": "float", "elements": 4, "default": [1, 2, 3, 4]},
            {"name": "g_On", "type": "bool", "elements": 1, "default": true}]})",
                         &info_);
    }
    void TearDown() override {
        GR_Surface_Reset();
        CollectorTest::TearDown();
    }

    // Nothing refers to the new instance yet, so it is garbage unless the caller stores it
    // somewhere reachable.
    EffectInstance* NewInstance(int32_t id) {
        auto* host = new FilterHost(nullptr, &info_);
        auto* instance = new EffectInstance(host, &info_, id);
        instance->SetDefaults();
        return instance;
    }

    OpenDisplay display_;
    EffectInfo info_;
};

TEST_F(EffectCollector, AnInstanceKeepsItsHostAndDeadOnesGoOnTheCollectorThread) {
    UseThread(true);
    const int32_t surface = GR_Surface_Create(8, 8, -1, SURFACE_RGBA8);
    ASSERT_GE(surface, 0);
    EffectInstance* kept = NewInstance(0);
    // The global object makes the instance reachable. The host gets no reference from here, so it
    // can survive only through its instance.
    g_GlobalObject->AddObject("kept", kept, 0);
    TVObjectBase* keptHost = kept->host;

    std::vector<const TVObjectBase*> dead;
    for (int32_t round = 0; round < 20; ++round) {
        for (int32_t i = 0; i < 50; ++i) {
            EffectInstance* instance = NewInstance(round * 50 + i + 1);
            // A host between layer begin and end: its surface is the pool's, never the collector's.
            static_cast<FilterHost*>(instance->host)->passSurface = surface;
            // One pair from each of the 20 rounds is remembered, 40 pointers in all. They may
            // point to freed memory later, so they go only to IsLive and are not followed.
            if (i == 0) {
                dead.push_back(instance);
                dead.push_back(instance->host);
            }
        }
        Collect(0);
        Collect(-1);
    }
    GC_CollectAll();
    GC_CollectAll();
    // Objects are freed on the collector's thread, so the checks below must wait until it is done.
    GC_WaitForThread();

    for (const TVObjectBase* object : dead) EXPECT_FALSE(IsLive(object));
    EXPECT_TRUE(IsLive(kept));
    EXPECT_TRUE(IsLive(keptHost));
    const int id = Variable_Find("g_Tint");
    ASSERT_GE(id, 0);
    // The default [1, 2, 3, 4] has become an array member of the host, which must have survived
    // along with it.
    EXPECT_EQ(Value_Kind(keptHost->FindMember(id)), VALUE_ARRAY);
    // All 1000 dead hosts named this surface, and freeing them must leave it in place.
    EXPECT_TRUE(GR_Surface_Exists(surface));
    GC_StopThread();
}

}  // namespace
