// The collector keeps a layer's script and effect values alive through the layer's proxy.
#include "layers/LayerGCProxy.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "runtime/CollectorTestSupport.h"

#include <gtest/gtest.h>

namespace {

using LayerCollector = CollectorTest;

TEST_F(LayerCollector, AMethodStoredAsABeginScriptLivesAsLongAsItsLayer) {
    CLayer* layer = LayerPool_Alloc();
    auto* method = new CScriptRef(0u, int32_t(VALUE_UNSET));
    RValue value;
    Value_InitObject(&value, method);
    layer->SetBeginScript(&value);
    // With the local value destroyed, the method's survival below has to come through the layer.
    Value_Destroy(&value);
    ASSERT_NE(layer->gcProxy, nullptr);
    EXPECT_TRUE(layer->HasBeginScript());
    // Saved now because the checks after the layer is freed still need the proxy's address.
    Layer_GCProxy* proxy = layer->gcProxy;

    for (int i = 0; i < 3; ++i) {
        Collect(0);
        Collect(-1);
    }
    EXPECT_TRUE(IsLive(method));
    EXPECT_TRUE(IsLive(proxy));

    LayerPool_Free(layer);
    // Freeing the layer already takes the proxy out of the global container, before any
    // collection; with that hold gone, the collections below reclaim both proxy and method.
    EXPECT_EQ(GC_GetGlobalContainer()->held.Find(proxy), nullptr);
    GC_CollectAll();
    GC_CollectAll();
    EXPECT_FALSE(IsLive(proxy));
    EXPECT_FALSE(IsLive(method));
}

}  // namespace
