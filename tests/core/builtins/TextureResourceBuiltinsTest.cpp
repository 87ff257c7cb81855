// The texture and texture-group builtins over the small game of the texture loader's tests: page 3
// is embedded in "main" (shipped in the data file), "bg" loads its two pages from files on demand.
#include "core/builtins/ResourceBuiltins.h"
#include "core/datafile/GameData.h"
#include "core/startup/BuiltinRegistration.h"
#include "core/startup/RunnerSettings.h"
#include "functions/BuiltinCalls.h"
#include "graphics/DisplayFixture.h"
#include "graphics/TextureLoadWorld.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/textures/TextureDebug.h"
#include "graphics/textures/TextureGroups.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"
#include "runtime/values/RefDynamicArrayOfRValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Joins two fixtures: the test body uses loader_, console, Page and Entry from the bases, while
// every builtin call shares the one result_ held here. Tests read loader_ and the debug globals
// directly to see what a builtin changed behind its answer.
class TextureBuiltinsTest : public DisplayTest, protected TextureLoadWorld {
protected:
    // The display comes up before the load world, and TearDown takes them down in the opposite
    // order. result_ has to be a valid unset value before the first Call writes into it.
    void SetUp() override {
        DisplayTest::SetUp();
        EnterLoadWorld();
        Value_InitUnset(&result_);
    }
    // The debug level and the overlay flags are globals that outlive the fixture, so they go back
    // to 0 here; otherwise a test that raised them would change what later tests log or show.
    void TearDown() override {
        Value_Free(&result_);
        g_TextureDebugLevel = 0;
        g_RunnerSettings.debugOverlayFlags = 0;
        LeaveLoadWorld();
        DisplayTest::TearDown();
    }

    // The answer is a reference and result_ is the storage handed in for it, so read what you need
    // before the next Call.
    const RValue& Call(const char* name, std::vector<RValue> args) {
        return CallFamilyBuiltin(Resource_TextureBuiltins, result_, name, std::move(args));
    }
    // Reads the number without checking the value's kind, so use it only for builtins that answer
    // a real.
    double Real(const char* name, std::vector<RValue> args) { return Call(name, std::move(args)).real; }
    std::vector<double> Numbers(const char* name, std::vector<RValue> args) {
        return ArrayReals(Call(name, std::move(args)), name);
    }
    // Searches everything captured so far, so a line logged earlier in the same test still
    // matches. Tests that need a fresh view clear the text or compare its length.
    bool Logged(const std::string& line) const { return console.text.find(line) != std::string::npos; }

    static RValue Num(double real) { return RealValue(real); }
    static RValue Text(const char* text) { return StringValue(text); }

    RValue result_;
};

TEST_F(TextureBuiltinsTest, ATextureIsReadyOnceFetchedUntilFlushed) {
    const double green = Page(3);
    EXPECT_EQ(Real("texture_is_ready", {Num(green)}), 0);
    // The -1 is not a failure: the next line finds the texture ready. Flushing answers -1 in the
    // same way.
    EXPECT_EQ(Real("texture_prefetch", {Num(green)}), -1);
    EXPECT_EQ(Real("texture_is_ready", {Num(green)}), 1);
    EXPECT_EQ(Real("texture_flush", {Num(green)}), -1);
    EXPECT_EQ(Real("texture_is_ready", {Num(green)}), 0);
    // The next draw makes it resident again.
    const TexturePageEntry entry = Entry(3);
    Frame([&] { EXPECT_TRUE(GR_PageEntry_Draw(&entry, 0, 0)); });
    EXPECT_EQ(Real("texture_is_ready", {Num(green)}), 1);
    // A number that belongs to no texture answers 0, the same as a texture that is not resident.
    EXPECT_EQ(Real("texture_is_ready", {Num(9999)}), 0);
}

TEST_F(TextureBuiltinsTest, DebugMessagesNameGroupedTexturesAndOthersOnlyAtLevelTwo) {
    // 64 bytes: 4 by 4 pixels with four bytes each, as SURFACE_RGBA8 needs. The texture made from
    // them belongs to no group.
    const uint8_t pixels[4 * 4 * 4] = {};
    const int32_t loose = GR_Texture_Create_From_Pixels(4, 4, pixels, sizeof pixels, SURFACE_RGBA8);
    const double green = Page(3);
    const std::string looseLine = "Group: None, Texture ID: " + std::to_string(loose) + ", Width: 4, Height 4\n";
    // Stops after the number, unlike looseLine, which runs on to the size and the line end. The
    // grouped texture's size is therefore not checked.
    const std::string greenLine = "Group: \"main\", Texture ID: " + std::to_string(Page(3));
    // The console is cleared in each round, so that lines from level 1 cannot satisfy the checks
    // for level 2.
    for (const int level : {1, 2}) {
        SCOPED_TRACE(level);
        console.text.clear();
        Call("texture_debug_messages", {Num(level)});
        EXPECT_EQ(g_TextureDebugLevel, level);
        // Prefetch comes before flush so that both messages have a cause, and the closing flush
        // leaves the texture to be unpacked again in the next round.
        for (const double texture : {double(loose), green}) {
            Call("texture_prefetch", {Num(texture)});
            Call("texture_flush", {Num(texture)});
        }
        // Comparing with level == 2 checks both ways: the line must be missing at level 1 and
        // present at level 2. The grouped texture's lines are expected at both levels.
        EXPECT_EQ(Logged("Texture unpacked - " + looseLine), level == 2) << console.text;
        EXPECT_EQ(Logged("Texture flushed - " + looseLine), level == 2) << console.text;
        EXPECT_TRUE(Logged("Texture unpacked - " + greenLine)) << console.text;
        EXPECT_TRUE(Logged("Texture flushed - " + greenLine)) << console.text;
    }
}

TEST_F(TextureBuiltinsTest, NamesNoGroupHasAreLoggedAndAnswerTheirDefaults) {
    EXPECT_EQ(Real("texture_is_ready", {Text("nope")}), 0);
    EXPECT_TRUE(Logged("texture_is_ready(): Texture group nope not found\n"));
    Call("texture_prefetch", {Text("nope")});
    EXPECT_TRUE(Logged("texture_prefetch(): Texture group nope not found\n"));
    Call("texture_flush", {Text("nope")});
    EXPECT_TRUE(Logged("texture_flush(): Texture group nope not found\n"));
    // For an unknown group these three answer -1 and log a line under their own name, while the
    // list builtins further down answer an empty array.
    for (const char* name : {"texturegroup_load", "texturegroup_unload", "texturegroup_get_status"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Real(name, {Text("nope")}), -1);
        EXPECT_TRUE(Logged(std::string(name) + "(): Texture group nope not found\n")) << console.text;
        // A name that is not a text is no group, silently.
        const size_t before = console.text.size();
        // The length is compared, not the content, because the line logged for "nope" just above
        // is still in the text.
        EXPECT_EQ(Real(name, {Num(1)}), -1);
        EXPECT_EQ(console.text.size(), before);
    }
    for (const char* name : {"texturegroup_get_textures", "texturegroup_get_sprites", "texturegroup_get_fonts",
                             "texturegroup_get_tilesets"}) {
        EXPECT_EQ(Numbers(name, {Text("nope")}), std::vector<double>{}) << name;
    }
}

TEST_F(TextureBuiltinsTest, GroupListsAndTheirCountTexts) {
    // The comparison depends on order: the pages must come as 1, then 2.
    EXPECT_EQ(Numbers("texturegroup_get_textures", {Text("bg")}), (std::vector<double>{double(Page(1)), double(Page(2))}));
    EXPECT_EQ(Numbers("texturegroup_get_sprites", {Text("bg")}), (std::vector<double>{7, 8}));
    EXPECT_EQ(Numbers("texturegroup_get_fonts", {Text("bg")}), std::vector<double>{});
    EXPECT_EQ(Numbers("texturegroup_get_tilesets", {Text("bg")}), std::vector<double>{5});
    // Capturing starts only after the valid calls, so the four reports counted below come from the
    // calls with one argument too many.
    ReportCapture reports;
    for (const char* name : {"texturegroup_get_textures", "texturegroup_get_sprites", "texturegroup_get_fonts",
                             "texturegroup_get_tilesets"}) {
        EXPECT_EQ(Real(name, {Text("bg"), Num(1)}), -1) << name;
    }
    // An ASSERT, because the loop below indexes four lines and would read past the end if fewer
    // had come.
    ASSERT_EQ(reports.Lines().size(), 4u);
    const char* names[] = {"textures", "sprites", "fonts", "tilesets"};
    // Report i belongs to names[i] only because this array has the same order as the calls above.
    // The text is searched for, so whatever surrounds it in the report does not matter.
    for (size_t i = 0; i < 4; ++i) {
        const std::string text = std::string("texturegroup_get_") + names[i] + "() - needs the name of the texture group";
        EXPECT_NE(reports.Lines()[i].find(text), std::string::npos) << reports.Lines()[i];
    }

}

TEST_F(TextureBuiltinsTest, LoadingUnloadingAndTheStatusOfGroups) {
    // Shipped with the data file: already loaded, and never unloaded.
    EXPECT_EQ(Real("texturegroup_load", {Text("main"), Num(0)}), -1);
    // Over this test the status reads 0 after an unload, 1 while a request is pending, 2 for the
    // shipped group and 3 once the load of "bg" has finished.
    EXPECT_EQ(Real("texturegroup_get_status", {Text("main")}), 2);
    // The refusal shows in the answer, -1 where the unload of "bg" below gives 0, and in the
    // logged line.
    EXPECT_EQ(Real("texturegroup_unload", {Text("main")}), -1);
    EXPECT_TRUE(Logged("TextureLoadManager::UnloadGroup(): Texture group main is in WAD and can't be unloaded\n"));

    // Asked in the background the load answers -1 and runs on.
    EXPECT_EQ(Real("texturegroup_load", {Text("bg")}), -1);
    EXPECT_EQ(Real("texturegroup_get_status", {Text("bg")}), 1);
    EXPECT_EQ(Real("texturegroup_load", {Text("bg")}), -1) << "a pending request is not asked twice";
    // The request stays pending until the loader is pumped, so the status of 3 below depends on
    // this wait. The ASSERT ends the test if the request does not finish.
    ASSERT_TRUE(PumpUntil([&] { return loader_.GroupRequests().empty(); }));
    EXPECT_EQ(Real("texturegroup_get_status", {Text("bg")}), 3);
    // The builtins that took a texture number in the earlier tests take a group name here.
    EXPECT_EQ(Real("texture_is_ready", {Text("bg")}), 1);
    Call("texture_flush", {Text("bg")});
    EXPECT_EQ(Real("texture_is_ready", {Text("bg")}), 0);
    Call("texture_prefetch", {Text("bg")});
    EXPECT_EQ(Real("texture_is_ready", {Text("bg")}), 1);

    // Brings the group back to status 0, so that the synchronous load below starts from an
    // unloaded group.
    EXPECT_EQ(Real("texturegroup_unload", {Text("bg")}), 0);
    EXPECT_EQ(Real("texturegroup_get_status", {Text("bg")}), 0);
    // Synchronous, the load answers whether the group is now loaded (and fetched).
    loader_.async = false;
    // The same call as before, but with async off it finishes inside the call: it answers 0 and
    // the status is 3 at once, without pumping.
    EXPECT_EQ(Real("texturegroup_load", {Text("bg")}), 0);
    EXPECT_EQ(Real("texturegroup_get_status", {Text("bg")}), 3);
    loader_.async = true;
}

TEST_F(TextureBuiltinsTest, SetModeSwitchesExplicitLoadingTheDisplayAndTheFallback) {
    // The arguments are explicit loading, the debug display and the fallback sprite. Sprite 12345
    // does not exist, so the fallback becomes -1 and a line is logged.
    Call("texturegroup_set_mode", {Num(1), Num(1), Num(12345)});
    EXPECT_FALSE(loader_.implicit);
    EXPECT_TRUE(loader_.debugDisplay);
    // The display sets two bits, 0x40000080 together. Switching it off below clears 0x80 and
    // leaves 0x40000000.
    EXPECT_EQ(g_RunnerSettings.debugOverlayFlags, 0x80u | 0x40000000u);
    EXPECT_EQ(loader_.fallbackSprite, -1);
    EXPECT_TRUE(Logged("texturegroup_mode: Specified sprite 12345 does not exist, switching back to default\n"));
    // Switching the display off keeps the overlay on; missing arguments change nothing.
    Call("texturegroup_set_mode", {Num(0), Num(0)});
    EXPECT_TRUE(loader_.implicit);
    EXPECT_FALSE(loader_.debugDisplay);
    EXPECT_EQ(g_RunnerSettings.debugOverlayFlags, 0x40000000u);
    Call("texturegroup_set_mode", {});
    EXPECT_TRUE(loader_.implicit);
}

// Version-2 games only: the names join the module once each, in order, with their counts.
TEST(TextureAndEffectRegistrationTest, OnlyVersionTwoGamesHaveTheFamilies) {
    // A count of -1 marks builtins that take a varying number of arguments: texturegroup_load is
    // called above with one or two, and texturegroup_set_mode with none, two or three.
    const Registration names[] = {
        {"font_delete", 1},
        {"fx_create", 1},
        {"fx_get_name", 1},
        {"fx_get_parameter_names", 1},
        {"fx_get_parameter", 2},
        {"fx_get_parameters", 1},
        {"fx_set_parameter", -1},
        {"fx_set_parameters", 2},
        {"fx_get_single_layer", 1},
        {"fx_set_single_layer", 2},
        {"layer_set_fx", 2},
        {"layer_get_fx", 1},
        {"layer_clear_fx", 1},
        {"layer_enable_fx", 2},
        {"layer_fx_is_enabled", 1},
        {"texture_is_ready", 1},
        {"texture_prefetch", 1},
        {"texture_flush", 1},
        {"texturegroup_get_textures", 1},
        {"texturegroup_get_sprites", 1},
        {"texturegroup_get_fonts", 1},
        {"texturegroup_get_tilesets", 1},
        {"texturegroup_load", -1},
        {"texturegroup_unload", 1},
        {"texturegroup_get_status", 1},
        {"texturegroup_set_mode", -1},
        {"texture_debug_messages", 1},
    };
    // The flag matters while registering, so it is set just around the first registration and is
    // off again for the second.
    g_GameData.version2 = true;
    Runner_RegisterBuiltins();
    g_GameData.version2 = false;
    ExpectRegisteredOnceInOrder(names);
    // Empties the function table. Without this, the names from the first registration would still
    // be found after the second and the check below would fail.
    Code_Function_FreeAll();
    Runner_RegisterBuiltins();
    int32_t id = -1;
    // subspan(1) skips font_delete, so nothing is claimed about that name when the flag is off.
    for (const Registration& r : std::span(names).subspan(1)) EXPECT_FALSE(Code_Function_IndexOf(r.name, &id)) << r.name;
    Code_Function_FreeAll();
}

}  // namespace
