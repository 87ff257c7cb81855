#include "core/services/Layers.h"
#include "runtime/ReportCapture.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

namespace {

// No tile sets are loaded yet: both builtins report the missing tile set and leave the result.
TEST(TilesetTextureTest, AMissingTileSetIsReported) {
    ReportCapture capture;
    for (auto builtin : {tileset_get_uvs, tileset_get_texture}) {
        RValue result;
        Value_InitReal(&result, 0);
        RValue index;
        Value_InitReal(&index, 3);
        builtin(result, nullptr, nullptr, 1, &index);
        EXPECT_EQ(Value_Kind(&result), VALUE_REAL);
        EXPECT_EQ(result.real, 0);
    }
    EXPECT_EQ(capture.Lines(),
              std::vector<std::string>(2, "ERROR!!! :: Trying to get texture from non-existing background.\n"));
}

}  // namespace
