/*
 * Drives the tag builtins by name, the way a game's code would, and checks their answers, the
 * texts they report and the tags read from a data file chunk. The base fixture loads three
 * objects, a room and a script, and its helpers wrap a call and turn the answer into a bool or a
 * list of texts. Assets are given by name, or by index together with a kind. The tag manager is
 * global state: it is set up before each test and freed after it, so tests do not see each other's
 * tags. A derived fixture adds the step that writes a chunk, parses it and hands it to the
 * manager.
 */
#include "core/BuiltinWorld.h"

#include "core/builtins/ResourceBuiltins.h"
#include "core/tags/TagManager.h"
#include "core/timelines/TimeLineTable.h"
#include "runtime/ReportCapture.h"
#include "runtime/TestScripts.h"
#include "runtime/ValueBuilders.h"

#include "datafile/GameChunks.h"
#include "runtime/code/CompiledCode.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/gc/GarbageCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using world::BuiltinWorld;
using Texts = std::vector<std::string>;

class AssetTagsTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        TagManager_Init();
        ASSERT_TRUE(Load({world::ObjectOf("obj_a"), world::ObjectOf("obj_b"), world::ObjectOf("obj_c")},
                         {world::RoomOf({})}));
        // The script is registered with a prefix, but the tests below address it as plain walk,
        // and that is also the name they get back.
        scripts.Add("ovl_Script_walk");
    }
    void TearDown() override {
        TagManager_Free();
        for (RefDynamicArrayOfRValue* array : arrays) {
            // The collector must drop the array before it is deleted, or it could be left with a
            // pointer to freed memory.
            GC_ForgetObject(array);
            delete array;
        }
        BuiltinWorld::TearDown();
    }

    // An array value of the items, which the test keeps.
    RValue Array(std::initializer_list<RValue> items) {
        // The fixture owns the array; the returned value only points at it and is good until
        // TearDown.
        RefDynamicArrayOfRValue* array = arrays.emplace_back(new RefDynamicArrayOfRValue());
        FillArray(array, items);
        return ArrayValue(array);
    }
    // Builds the strings in a vector first, since their number is known only at run time.
    // Ownership is as for Array.
    RValue Tags(std::initializer_list<const char*> tags) {
        std::vector<RValue> items;
        for (const char* tag : tags) items.push_back(StringValue(tag));
        RefDynamicArrayOfRValue* array = arrays.emplace_back(new RefDynamicArrayOfRValue());
        FillArray(array, items);
        return ArrayValue(array);
    }

    // A call of a builtin of (asset name, tags) that answers true or false.
    bool Ask(const char* builtin, const char* asset, RValue tags) {
        const RValue& answer = Call(builtin, nullptr, {StringValue(asset), tags});
        // These builtins answer with a real, not a boolean kind, and anything but 0 counts as
        // true.
        EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << builtin;
        return answer.real != 0;
    }

    Texts TextsOf(const RValue& answer) {
        Texts texts;
        EXPECT_EQ(Value_Kind(&answer), VALUE_ARRAY);
        // EXPECT does not stop the function, and ASSERT cannot be used in one that returns a
        // value. The second test keeps a non-array answer from being read as an array; the caller
        // then gets an empty list.
        if (Value_Kind(&answer) != VALUE_ARRAY) return texts;
        for (int32_t i = 0; i < answer.array->length; ++i) texts.emplace_back(answer.array->items[i].str->text);
        return texts;
    }
    Texts AssetTags(const char* asset) { return TextsOf(Call("asset_get_tags", nullptr, {StringValue(asset)})); }
    Texts AssetsTagged(RValue tags) { return TextsOf(Call("tag_get_assets", nullptr, {tags})); }

    TestScripts scripts;
    std::vector<RefDynamicArrayOfRValue*> arrays;
};

// The answer of an add tells whether the asset gained a tag, so repeating the same add gives
// false. Tags are compared by exact text, so red and Red are separate tags with separate assets.
TEST_F(AssetTagsTest, AddingTagsCreatesThemOnceAndCaseMatters) {
    EXPECT_TRUE(Ask("asset_add_tags", "obj_a", StringValue("red")));
    EXPECT_FALSE(Ask("asset_add_tags", "obj_a", StringValue("red"))) << "nothing new";
    EXPECT_EQ(AssetTags("obj_a"), Texts{"red"});
    EXPECT_TRUE(Ask("asset_add_tags", "obj_b", StringValue("Red")));

    EXPECT_EQ(AssetsTagged(StringValue("red")), Texts{"obj_a"});
    EXPECT_EQ(AssetsTagged(StringValue("Red")), Texts{"obj_b"});
    EXPECT_EQ(AssetsTagged(StringValue("blue")), Texts{}) << "a tag that exists nowhere";
    EXPECT_FALSE(Ask("asset_has_tags", "obj_a", StringValue("Red")));
    EXPECT_FALSE(Ask("asset_add_tags", "obj_a", Tags({""}))) << "an empty text is no tag";
    EXPECT_FALSE(Ask("asset_add_tags", "obj_none", StringValue("red"))) << "no such asset";
}

TEST_F(AssetTagsTest, TestingForAllOrAnyTags) {
    Ask("asset_add_tags", "obj_a", Tags({"red", "round"}));
    Ask("asset_add_tags", "obj_b", StringValue("blue"));
    // The last rows fix the corner cases. An array with items but no strings misses no tag, so the
    // all test holds and the any test fails, provided the asset has a tag list. An empty array
    // fails both.
    const struct {
        const char* name;
        const char* asset;
        RValue tags;
        bool all, any;
    } cases[] = {
        {"every tag present", "obj_a", Tags({"round", "red"}), true, true},
        {"one tag on another asset", "obj_a", Tags({"red", "blue"}), false, true},
        {"one tag nobody has", "obj_a", Tags({"red", "nope"}), false, true},
        {"only strangers", "obj_a", Tags({"nope"}), false, false},
        {"no strings in a non-empty array", "obj_a", Array({RealValue(1), RealValue(2)}), true, false},
        {"an asset without a list", "obj_c", Array({RealValue(1)}), false, false},
        {"an empty array", "obj_a", Tags({}), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ask("asset_has_tags", c.asset, c.tags), c.all) << c.name;
        EXPECT_EQ(Ask("asset_has_any_tag", c.asset, c.tags), c.any) << c.name;
    }
}

TEST_F(AssetTagsTest, RemovingAndClearingKeepTheList) {
    Ask("asset_add_tags", "obj_a", Tags({"x", "y", "z"}));
    EXPECT_TRUE(Ask("asset_remove_tags", "obj_a", StringValue("x")));
    // From x, y, z the removal of x moves z into the first slot, giving z, y. The order of the
    // remaining tags is therefore not kept.
    EXPECT_EQ(AssetTags("obj_a"), (Texts{"z", "y"})) << "the last tag takes the place of the removed one";
    EXPECT_FALSE(Ask("asset_remove_tags", "obj_a", StringValue("x")));
    EXPECT_FALSE(Ask("asset_remove_tags", "obj_c", StringValue("y"))) << "no list";

    EXPECT_EQ(Call("asset_clear_tags", nullptr, {StringValue("obj_a")}).real, 1);
    EXPECT_EQ(AssetTags("obj_a"), Texts{});
    // An array without strings passes only when the asset has a tag list, so this tells an emptied
    // list from none at all. obj_c, which was never tagged, gives false for the same kind of
    // question.
    EXPECT_TRUE(Ask("asset_has_tags", "obj_a", Array({RealValue(0)}))) << "the emptied list is still there";
    EXPECT_TRUE(Ask("asset_add_tags", "obj_a", StringValue("w")));
    EXPECT_EQ(AssetTags("obj_a"), Texts{"w"});
    // Clearing answers 1 when there was a list to clear and 0 when there was none.
    EXPECT_EQ(Call("asset_clear_tags", nullptr, {StringValue("obj_c")}).real, 0);
}

TEST_F(AssetTagsTest, AssetsGiveTheirNamesAndIdsByKind) {
    // Gives the timeline kind an asset with index 0, which later shows up as __newtimeline0.
    TimeLine_Add();
    // By index and kind: object 2, room 0, timeline 0, and the script by its name.
    for (const auto& [index, kind] : std::vector<std::pair<double, double>>{{2, ASSET_OBJECT}, {0, ASSET_ROOM},
                                                                           {0, ASSET_TIMELINE}}) {
        // An asset given by index needs its kind as the third argument, because the same index
        // exists in several kinds: here 0 is both a room and a timeline.
        Call("asset_add_tags", nullptr, {RealValue(index), StringValue("lvl"), RealValue(kind)});
    }
    Ask("asset_add_tags", "walk", StringValue("lvl"));
    // The tag is stored even so: index 7 comes back in the id list below but is left out of the
    // names, where there is nothing to look up.
    Call("asset_add_tags", nullptr, {RealValue(7), StringValue("lvl"), RealValue(ASSET_OBJECT)});  // no such object

    Texts names = AssetsTagged(StringValue("lvl"));
    // The lists are sorted before comparing, so the test does not depend on the order in which
    // assets are visited.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Texts{"__newtimeline0", "obj_c", "rm", "walk"}));

    const RValue& ids = Call("tag_get_asset_ids", nullptr, {StringValue("lvl"), RealValue(ASSET_OBJECT)});
    ASSERT_EQ(Value_Kind(&ids), VALUE_ARRAY);
    std::vector<double> objects;
    for (int32_t i = 0; i < ids.array->length; ++i) objects.push_back(ids.array->items[i].real);
    std::sort(objects.begin(), objects.end());
    EXPECT_EQ(objects, (std::vector<double>{2, 7}));
    // Kind -1 asks for all kinds: objects 2 and 7, the room, the timeline and the script make 5.
    EXPECT_EQ(Call("tag_get_asset_ids", nullptr, {StringValue("lvl"), RealValue(-1)}).array->length, 5);
    // Script ids are offset by a base, so the first script is the base itself rather than 0.
    EXPECT_EQ(Call("tag_get_asset_ids", nullptr, {StringValue("lvl"), RealValue(ASSET_SCRIPT)}).array->items[0].real,
              CALLABLE_SCRIPT_BASE);
}

TEST_F(AssetTagsTest, WrongCountsMissingKindsAndBadTagsAreReported) {
    ReportCapture capture;
    // Each row makes one bad call and names the one line it must report: too few arguments, an
    // index without a kind, or tags that are neither a string nor an array. The texts are compared
    // exactly, and asset_has_tags reports under the name asset_has_tag.
    const struct {
        const char* builtin;
        std::vector<RValue> args;
        const char* line;
    } cases[] = {
        {"asset_add_tags", {RealValue(0)}, "ERROR!!! :: asset_add_tags() - wrong number of arguments\n"},
        {"asset_add_tags", {RealValue(0), StringValue("t")}, "ERROR!!! :: asset_add_tags() - asset type argument is required\n"},
        {"asset_remove_tags", {RealValue(0)}, "ERROR!!! :: asset_remove_tags() - wrong number of arguments\n"},
        {"asset_remove_tags", {RealValue(0), StringValue("t")}, "ERROR!!! :: asset_remove_tags() - asset type argument is required\n"},
        {"asset_has_tags", {RealValue(0)}, "ERROR!!! :: asset_has_tag() - wrong number of arguments\n"},
        {"asset_has_tags", {RealValue(0), StringValue("t")}, "ERROR!!! :: asset_has_tag() - asset type argument is required\n"},
        {"asset_has_any_tag", {RealValue(0)}, "ERROR!!! :: asset_has_any_tag() - wrong number of arguments\n"},
        {"asset_has_any_tag", {RealValue(0), StringValue("t")}, "ERROR!!! :: asset_has_any_tag() - asset type argument is required\n"},
        {"asset_clear_tags", {}, "ERROR!!! :: asset_clear_tags() - wrong number of arguments\n"},
        {"asset_clear_tags", {RealValue(0)}, "ERROR!!! :: asset_clear_tags() - asset type argument is required\n"},
        {"asset_get_tags", {}, "ERROR!!! :: asset_get_tags() - wrong number of arguments\n"},
        {"asset_get_tags", {RealValue(0)}, "ERROR!!! :: asset_get_tags() - asset type argument is required\n"},
        {"tag_get_asset_ids", {StringValue("t")}, "ERROR!!! :: tag_get_asset_ids() - wrong number of arguments\n"},
        {"tag_get_assets", {}, "ERROR!!! :: tag_get_assets() - wrong number of arguments\n"},
        {"asset_add_tags", {StringValue("obj_a"), RealValue(3)}, "asset_add_tags: parameter 2 should be string or array of strings\n"},
        {"tag_get_assets", {RealValue(3)}, "tag_get_assets: parameter 1 should be string or array of strings\n"},
    };
    for (const auto& c : cases) {
        // The capture keeps gathering over all rows, so each row counts only what was added since
        // this point.
        const size_t before = capture.Lines().size();
        const RValue& answer = Call(c.builtin, nullptr, c.args);
        EXPECT_EQ(capture.Lines().size(), before + 1) << c.line;
        // Without a new line, back() would read the previous row's text, or an empty list in the
        // first row.
        if (capture.Lines().size() > before) {
            EXPECT_EQ(capture.Lines().back(), c.line);
        }
        // Builtins with get in their name return lists and must answer an empty array after an
        // error; the others must answer 0.
        const bool listing = std::string(c.builtin).find("get") != std::string::npos;
        if (listing) {
            ASSERT_EQ(Value_Kind(&answer), VALUE_ARRAY) << c.line;
            EXPECT_EQ(answer.array->length, 0);
        } else {
            EXPECT_EQ(answer.real, 0) << c.line;
        }
    }
}

// The tags of a "TAGS" chunk, read from a data file that stays loaded as the game's would.
class TagsChunkTest : public AssetTagsTest {
protected:
    // Writes the tags to a data file in memory, then walks its chunks and loads the one marked
    // TAGS. Gives false when the manager rejects the chunk or the file could not be read through.
    bool LoadTags(const datafile::TagsDef& tags) {
        datafile::DataFileWriter writer;
        datafile::WriteTags(writer, tags);
        // The bytes go to a member rather than a local, because the tags are still queried after
        // this function returns. TearDown frees the tag manager before the members are destroyed.
        bytes_ = writer.Build();
        GameDataView file(bytes_.data(), uint32_t(bytes_.size()));
        // Chunks are read from offset 8, past the file's opening header, and NextChunk moves the
        // position on.
        uint64_t at = 8;
        for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
            if (chunk.tag == ChunkTag("TAGS") && !TagManager_Load(chunk)) return false;
        }
        // The loop ends both at the end of the file and on damage, so the failure has to be asked
        // for separately.
        return !file.Failed();
    }

    std::vector<uint8_t> bytes_;
};

TEST_F(TagsChunkTest, TheChunksTagsAreAnsweredByTheBuiltins) {
    datafile::TagsDef tags;
    tags.tags = {"enemy", "boss", "Enemy"};
    // The room lists boss twice on purpose, to show that loading drops the repeat.
    tags.assets = {{ASSET_OBJECT, 0, {"enemy", "boss"}}, {ASSET_OBJECT, 1, {"Enemy"}}, {ASSET_ROOM, 0, {"boss", "boss"}}};
    ASSERT_TRUE(LoadTags(tags));
    EXPECT_EQ(AssetTags("obj_a"), (Texts{"enemy", "boss"}));
    EXPECT_EQ(AssetTags("rm"), Texts{"boss"}) << "a tag named twice is held once";
    EXPECT_TRUE(Ask("asset_has_tags", "obj_b", StringValue("Enemy")));
    EXPECT_FALSE(Ask("asset_has_tags", "obj_b", StringValue("enemy")));
    Texts bosses = AssetsTagged(StringValue("boss"));
    std::sort(bosses.begin(), bosses.end());
    EXPECT_EQ(bosses, (Texts{"obj_a", "rm"}));
    // Tags added at run time meet the chunk's by their text.
    EXPECT_FALSE(Ask("asset_add_tags", "obj_a", StringValue("boss")));
    EXPECT_TRUE(Ask("asset_add_tags", "obj_c", StringValue("boss")));
    // The count covers obj_a and the room from the chunk and obj_c added just above, so the
    // run-time tag joined the loaded one instead of becoming a second boss.
    EXPECT_EQ(AssetsTagged(StringValue("boss")).size(), 3u);
}

TEST_F(TagsChunkTest, AnotherVersionIsLoggedAndTagsNothing) {
    datafile::TagsDef tags;
    tags.version = 2;
    tags.tags = {"enemy"};
    tags.assets = {{ASSET_OBJECT, 0, {"enemy"}}};
    // The capture has to exist before the load, since the line about the version is reported while
    // loading.
    ReportCapture capture;
    // A version mismatch is not a load failure: the result is still true, one line is reported,
    // and neither the asset nor the tag is known afterwards.
    ASSERT_TRUE(LoadTags(tags));
    EXPECT_EQ(capture.Lines(), Texts{"unknown TAGS_VERSION:2 expected:1\n"});
    EXPECT_EQ(AssetTags("obj_a"), Texts{});
    EXPECT_EQ(AssetsTagged(StringValue("enemy")), Texts{});
}

}  // namespace
