// The layer walks of room drawing, in-process on a version-2 room: which layers and instances
// draw, in what order, at what depth, and what layer scripts run around them. The batch capture
// sees what reaches the vertex batch without a display.
#include "LayerWorld.h"
#include "OpenDisplay.h"

#include "core/rooms/DeferredChanges.h"
#include "core/variables/BuiltinGlobals.h"
#include "runtime/instances/InstanceRefList.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/cameras/ViewSetup.h"
#include "graphics/state/RenderStateManager.h"
#include "layers/rendering/LayerRendering.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/textures/TextureTable.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/values/Array.h"
#include "runtime/instances/EventContext.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"
#include "sprites/SpriteWorld.h"
#include "runtime/ReportCapture.h"
#include "support/BatchCapture.h"
#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"
#include "support/ChunkWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int32_t kDraw = 0, kDrawBegin = 72, kPreDraw = 76;

std::vector<std::string> s_log;

std::string LayerName(int32_t id) {
    const CLayer* layer = Layer_FindByID(Run_Room, id);
    return layer && layer->name ? layer->name : "?";
}

// Layer scripts given as methods: each says which layer's context it ran in.
void LogBegin(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    s_log.push_back("begin " + LayerName(Event_Context.objectIndex));
}
void LogEnd(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    s_log.push_back("end " + LayerName(Event_Context.objectIndex));
}

// A layer script that says which shader is selected while it runs.
void LogShader(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    s_log.push_back("shader " + std::to_string(g_ShaderState.pending ? g_ShaderState.pending->index : -1));
}

class LayerRendering : public LayerWorld {
protected:
    void SetUp() override {
        LayerWorld::SetUp();
        s_log.clear();
        g_VisibleBounds = {0, 0, 640, 480};
    }
    void TearDown() override {
        Layer_ForceDrawDepth = false;
        Graphics_SetDrawDepth(0);
        LayerWorld::TearDown();
    }

    // A named layer whose begin and end scripts log.
    static CLayer* ScriptedLayer(int32_t depth, const char* name) {
        CLayer* layer = Layer_CreateNamed(Run_Room, depth, name);
        RValue begin, end;
        Value_InitObject(&begin, Method_CreateNative(LogBegin, 0, false));
        Value_InitObject(&end, Method_CreateNative(LogEnd, 0, false));
        layer->SetBeginScript(&begin);
        layer->SetEndScript(&end);
        Value_Free(&begin);
        Value_Free(&end);
        return layer;
    }

    // An instance of "obj" on the layer; its handlers log "<code> <name>".
    CInstance* On(CLayer* layer, const char* name) {
        CInstance* instance = MakeInstance(float(layer->depth));
        Layer_RemoveInstance(Run_Room, instance);
        Layer_AddInstanceToLayer(Run_Room, layer, instance);
        names_[instance->id] = name;
        return instance;
    }

    void LogHandlers() {
        for (int code = 0; code < 3; ++code) {
            actions[code] = [this, code](TVObjectBase* self) {
                s_log.push_back(std::to_string(code) + " " + names_[static_cast<CInstance*>(self)->id]);
            };
        }
    }

    std::map<int32_t, std::string> names_;
};

TEST_F(LayerRendering, LayersDrawFromTheHighestDepthAndStopAtTheFirstDeactivatedInstance) {
    Enter({}, {{8, kDraw, 0}});
    LogHandlers();
    CLayer* front = ScriptedLayer(0, "front");
    CLayer* back = ScriptedLayer(100, "back");
    On(back, "a");
    On(front, "b");
    CInstance* asleep = On(front, "c");
    asleep->instanceFlags |= INSTANCE_FLAG_DEACTIVATED;
    ActivationChangeList.Add(asleep);
    Run_ApplyActivationChanges();
    Draw_Layers();
    EXPECT_EQ(s_log, (std::vector<std::string>{"begin back", "0 a", "end back", "begin front", "0 b", "end front"}));
}

TEST_F(LayerRendering, AnInstanceWithoutDrawEventOrSpriteDrawsNothing) {
    Enter();
    CInstance* instance = On(Layer_CreateNamed(Run_Room, 0, "l"), "a");
    instance->spriteIndex = -1;
    BatchCapture capture;
    Draw_Layers();
    EXPECT_TRUE(capture.Take().empty());
}

// A single instance handling an event visits its own layer only; with two the walk goes over every
// visible layer, running each one's scripts.
TEST_F(LayerRendering, OneHandlingInstanceVisitsItsLayerAloneTwoWalkEveryLayer) {
    Enter({}, {{8, kDrawBegin, 1}});
    LogHandlers();
    CLayer* front = ScriptedLayer(0, "front");
    CLayer* back = ScriptedLayer(100, "back");
    On(front, "a");
    Draw_EventByLayer(g_VisibleBounds, 8, kDrawBegin);
    EXPECT_EQ(s_log, (std::vector<std::string>{"begin front", "1 a", "end front"}));
    s_log.clear();
    On(back, "b");
    Draw_EventByLayer(g_VisibleBounds, 8, kDrawBegin);
    EXPECT_EQ(s_log, (std::vector<std::string>{"begin back", "1 b", "end back", "begin front", "1 a", "end front"}));
    s_log.clear();
    back->visible = false;
    Draw_EventByLayer(g_VisibleBounds, 8, kDrawBegin);
    EXPECT_EQ(s_log, (std::vector<std::string>{"begin front", "1 a", "end front"})) << "an invisible layer is skipped";
}

// The draw event and the other draw events draw at the layer's depth, or at the forced depth; the
// pre-draw event leaves the depth as it stands.
TEST_F(LayerRendering, TheDrawDepthIsTheLayersOrTheForcedOneExceptInPreDraw) {
    struct Case {
        const char* name;
        bool forced;
        float draw, drawBegin, preDraw;
    };
    const Case cases[] = {
        {"layer depth", false, 100, 100, -5},
        {"forced depth", true, 7, 7, -5},
    };
    Enter({}, {{8, kDraw, 0}, {8, kDrawBegin, 1}, {8, kPreDraw, 2}});
    On(Layer_CreateNamed(Run_Room, 100, "l"), "a");
    On(Layer_CreateNamed(Run_Room, 200, "m"), "b");
    float depths[3] = {};
    for (int code = 0; code < 3; ++code) actions[code] = [&depths, code](TVObjectBase*) { depths[code] = GR_Depth; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer_ForceDrawDepth = c.forced;
        Layer_ForcedDrawDepth = 7;
        Graphics_SetDrawDepth(-5);
        Draw_EventByLayerWithClear(g_VisibleBounds, 8, kPreDraw, false);
        Draw_Layers();
        Draw_EventByLayer(g_VisibleBounds, 8, kDrawBegin);
        EXPECT_EQ(depths[0], c.draw);
        EXPECT_EQ(depths[1], c.drawBegin);
        EXPECT_EQ(depths[2], c.preDraw);
    }
}

// An instance without a draw event draws its sprite, through the plain draw while it is marked
// untransformed and the transforming draw otherwise; the quad follows image_xscale as game code
// sets it, to twice the width and back. A new instance is not marked until a transform setter
// changes a value.
TEST_F(LayerRendering, AnInstanceSpriteFollowsItsScaleAsItChanges) {
    Runner_SetBuiltinVariableLists();
    Variable_BuiltIn_Init();
    Enter();
    datafile::PageEntryDef entry;
    entry.width = entry.cropWidth = entry.originalWidth = 8;
    entry.height = entry.cropHeight = entry.originalHeight = 8;
    entry.texturePage = int16_t(GR_Texture_Create_Empty(8, 8, false, false, SURFACE_RGBA8));
    datafile::SpriteDef block = BoxSprite("spr_block", 8);
    block.frameEntries = {0};
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Sprites_LoadInto(bytes, {block}, true, {entry}));
    CInstance* instance = On(Layer_CreateNamed(Run_Room, 0, "l"), "a");
    instance->spriteIndex = 0;
    instance->SetPosition(10, 20);
    const int32_t xscale = Variable_BuiltIn_Find("image_xscale");
    ASSERT_GE(xscale, 0);
    const struct {
        float scale;
        bool simple;
    } steps[] = {{1, false}, {2, false}, {1, true}, {2, false}};
    BatchCapture capture;
    for (const auto& [scale, simple] : steps) {
        SCOPED_TRACE(scale);
        RValue value;
        Value_InitReal(&value, scale);
        ASSERT_TRUE(Variable_SetValue(instance, xscale, ARRAY_NO_INDEX, &value));
        EXPECT_EQ((instance->instanceFlags & INSTANCE_FLAG_SIMPLE_DRAW) != 0, simple);
        capture.Clear();
        Draw_Layers();
        const std::vector<CapturedBatch>& batches = capture.Take();
        ASSERT_EQ(batches.size(), 1u);
        float left = 1e9f, right = -1e9f;
        for (int32_t v = 0; v < batches[0].count; ++v) {
            const VertexTextured vertex = batches[0].At<VertexTextured>(v);
            left = std::min(left, vertex.x);
            right = std::max(right, vertex.x);
        }
        EXPECT_EQ(left, 10);
        EXPECT_EQ(right, 10 + 8 * scale);
    }
    Sprite_Free();
    GR_Texture_Free_All();
    Variable_BuiltIn_Free();
}

// Asked to clear, the pre-draw walk clears the target once, before the first handler that runs,
// whether one instance handles the event (the short cut) or several on different layers do; with
// no handler, or not asked, it clears nothing.
TEST_F(LayerRendering, PreDrawClearsOnceBeforeTheFirstHandlerThatRuns) {
    struct Case {
        const char* name;
        int handlers;  // instances added so far, one layer each
        bool clear;
        int clears;
    };
    const Case cases[] = {
        {"no handler", 0, true, 0},
        {"one handler", 1, true, 1},
        {"two handlers", 2, true, 1},
        {"not asked", 2, false, 0},
    };
    OpenDisplay display;
    Enter({}, {{8, kPreDraw, 0}});
    std::vector<int32_t> clearsSeen;
    actions[0] = [&clearsSeen](TVObjectBase*) { clearsSeen.push_back(GR_D3D_Clear_Count()); };
    int added = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (; added < c.handlers; ++added) On(Layer_CreateNamed(Run_Room, 100 * added, "l"), "a");
        clearsSeen.clear();
        const int32_t before = GR_D3D_Clear_Count();
        bool cleared = false;
        display.Frame([&] { cleared = Draw_EventByLayerWithClear(g_VisibleBounds, 8, kPreDraw, c.clear); });
        EXPECT_EQ(GR_D3D_Clear_Count() - before, c.clears);
        EXPECT_EQ(cleared, c.clears != 0);
        ASSERT_EQ(clearsSeen.size(), size_t(c.handlers));
        for (int32_t seen : clearsSeen) EXPECT_EQ(seen - before, c.clears) << "the clear comes before every handler";
    }
}


TEST_F(LayerRendering, AnEmptyLayerWithAShaderStillSetsAndResetsIt) {
    Enter({}, {{8, kDraw, 0}});
    // Four shaders without programs: selecting one needs only its table entry. Its compilation fails
    // when the layer selects it, which is reported (and captured, so the game is not left aborting).
    datafile::DataFileWriter writer;
    std::vector<datafile::ShaderDef> shaders(4);
    for (size_t i = 0; i < shaders.size(); ++i) shaders[i].name = "sh_" + std::to_string(i);
    datafile::WriteShaders(writer, shaders);
    std::vector<uint8_t> file = writer.Build();
    ASSERT_TRUE(ReadChunk(file, ChunkTag("SHDR"), Shader_Load));
    CLayer* layer = Layer_CreateNamed(Run_Room, 0, "shaded");
    layer->shader = 3;
    RValue begin;
    Value_InitObject(&begin, Method_CreateNative(LogShader, 0, false));
    layer->SetBeginScript(&begin);
    Value_Free(&begin);
    ReportCapture capture;
    Draw_Layers();
    EXPECT_EQ(s_log, (std::vector<std::string>{"shader 3"}));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_3\n"), std::string::npos);
    EXPECT_EQ(g_ShaderState.pending, nullptr);
    EXPECT_EQ(g_ShaderState.current, nullptr);
    Shader_FreeAll();
}

}  // namespace
