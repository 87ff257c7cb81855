/*
 * Exercises the nine-slice struct by the route a script takes: a variable name is looked up on the
 * prototype, the object in the cell found goes to Property_Get or Property_Set, and the outcome is
 * compared with the struct's own fields. Each test gets a fresh struct from SetUp and reads its
 * changed flag to learn whether a write marked cached work as stale. Error texts are caught by a
 * ReportCapture that lives as long as the checks need it. The last test hands the struct to a
 * sprite and runs the collector to see what keeps it alive.
 */
#include "runtime/CollectorTestSupport.h"
#include "runtime/ReportCapture.h"
#include "runtime/code/VariableNames.h"
#include "runtime/objects/ObjectServices.h"
#include "runtime/objects/PropertyObject.h"
#include "sprites/NineSliceData.h"
#include "sprites/Sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Nine-slice structs as scripts see them: property reads and writes through the prototype's
// accessors, with and without an index, and their lifetime under the collector.
class NineSliceDataTest : public CollectorTest {
protected:
    // Made after the collector's start, which frees whatever nothing holds.
    void SetUp() override {
        CollectorTest::SetUp();
        data = new CNineSliceData();
    }

    RValue Read(const char* name, int32_t index = PROPERTY_NO_INDEX) {
        // The cell holds the accessor object, not the property's value, and is used unchecked, so
        // the name must be one the prototype has.
        RValue* cell = data->prototype->FindMember(Variable_Find(name));
        RValue result;
        Value_InitUnset(&result);
        Property_Get(cell->object, data, &result, index);
        return result;
    }
    void Write(const char* name, const RValue& value, int32_t index = PROPERTY_NO_INDEX) {
        RValue* cell = data->prototype->FindMember(Variable_Find(name));
        Property_Set(cell->object, data, &value, index);
    }
    static RValue Real(double real) {
        RValue value;
        Value_InitReal(&value, real);
        return value;
    }
    // Writes an array of the modes to "tilemode"; the struct holds no reference to it.
    void WriteModes(const std::vector<double>& modes) {
        RefDynamicArrayOfRValue* array = NewArray(int32_t(modes.size()));
        for (size_t i = 0; i < modes.size(); ++i) Value_SetReal(&array->items[i], modes[i]);
        RValue value = ArrayValue(array);
        Write("tilemode", value);
        // The array is released as soon as the write returns, so the struct must have copied the
        // numbers by then.
        Value_Free(&value);
    }
    std::vector<int32_t> Modes() const { return {data->tilemode, data->tilemode + NINESLICE_TILE_REGIONS}; }

    CNineSliceData* data = nullptr;
};

TEST_F(NineSliceDataTest, ANewStructIsAChangedNineSliceWithNothingSet) {
    EXPECT_EQ(data->objectKind, OBJECT_KIND_NINE_SLICE);
    EXPECT_STREQ(data->className, "NineSlice");
    // Starting as changed keeps a first tiled draw from taking the empty cache for a current one.
    EXPECT_TRUE(data->changed);
    EXPECT_FALSE(data->enabled);
    EXPECT_EQ(Modes(), std::vector<int32_t>(5, 0));
    EXPECT_EQ(Read("left").real, 0);
}

// A short array is refused as a whole: {1, 2} stores nothing and leaves the flag alone. An array
// of full length with a bad entry is still taken, with 7 replaced by 0 and the flag set.
TEST_F(NineSliceDataTest, TileModeArraysAreCheckedAsAWhole) {
    const struct {
        const char* what;
        std::vector<double> modes;
        std::vector<int32_t> stored;
        bool changed;
        std::string line;
    } cases[] = {
        {"five modes", {1, 2, 3, 4, 0}, {1, 2, 3, 4, 0}, true, ""},
        {"too few", {1, 2}, {0, 0, 0, 0, 0}, false,
         "ERROR!!! :: Array passed to tilemode property is too small - should have 5 elements\n"},
        {"a mode out of range", {7, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, true,
         "Invalid mode (7) passed to tilemode property in nineslice, defaulting to stretch mode\n"},
    };
    for (const auto& c : cases) {
        for (int32_t& mode : data->tilemode) mode = 0;
        data->changed = false;
        ReportCapture reports;
        WriteModes(c.modes);
        EXPECT_EQ(Modes(), c.stored) << c.what;
        EXPECT_EQ(data->changed, c.changed) << c.what;
        std::string text;
        // Joined into one text, so that an empty expectation also proves that nothing was
        // reported.
        for (const std::string& line : reports.Lines()) text += line;
        EXPECT_EQ(text, c.line) << c.what;
    }
    // Cleared again because the last case left it set; the check below must see the indexed write
    // alone.
    data->changed = false;
    Write("tilemode", Real(9), 2);
    EXPECT_EQ(data->tilemode[2], 9) << "an indexed write is stored unchecked";
    EXPECT_TRUE(data->changed);
}

// Index 5 is one past the last mode and -1 one before the first, and -1 counts as a real index,
// not as PROPERTY_NO_INDEX. A border is no array, so even index 0 is refused there.
TEST_F(NineSliceDataTest, IndexesOutsideTheModesAndIndexedBordersAreRefused) {
    ReportCapture reports;
    for (const auto& [name, index] : {std::pair{"tilemode", 5}, std::pair{"tilemode", -1}, std::pair{"left", 0}}) {
        const RValue value = Read(name, index);
        EXPECT_EQ(Value_Kind(&value), VALUE_UNDEFINED) << name << index;
    }
    Write("left", Real(3), 1);
    EXPECT_EQ(data->left, 0);
    // One line per refusal in the order made: the three reads, then the write.
    const std::vector<std::string> expected = {
        "ERROR!!! :: trying to access index 5 from an array with 5 elements\n",
        "ERROR!!! :: trying to access index -1 from an array with 5 elements\n",
        "ERROR!!! :: trying to index a property which is not an array\n",
        "ERROR!!! :: trying to index a property which is not an array\n",
    };
    EXPECT_EQ(reports.Lines(), expected);
}

TEST_F(NineSliceDataTest, EnabledLeavesTheCacheAloneAndEveryOtherWriteMarksIt) {
    data->changed = false;
    RValue yes;
    Value_InitBool(&yes, true);
    Write("enabled", yes);
    EXPECT_TRUE(data->enabled);
    EXPECT_EQ(Read("enabled").real, 1);
    EXPECT_FALSE(data->changed);
    for (const char* border : {"left", "top", "right", "bottom"}) {
        data->changed = false;
        Write(border, Real(6.7));
        // 6.7 comes back as 6: the fraction is dropped, not rounded up to 7.
        EXPECT_EQ(Read(border).real, 6) << border;
        EXPECT_TRUE(data->changed) << border;
    }
}

TEST_F(NineSliceDataTest, EachReadOfTheModesIsANewArray) {
    WriteModes({1, 2, 3, 4, 0});
    RValue first = Read("tilemode"), second = Read("tilemode");
    ASSERT_EQ(Value_Kind(&first), VALUE_ARRAY);
    ASSERT_EQ(Value_Kind(&second), VALUE_ARRAY);
    EXPECT_NE(first.array, second.array);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(first.array->items[i].real, second.array->items[i].real);
    // 4 differs from the stored 1, so an array shared with the struct would show up in its field.
    Value_SetReal(&first.array->items[0], 4);
    EXPECT_EQ(data->tilemode[0], 1) << "the array is a copy";
    Value_Free(&first);
    Value_Free(&second);
}

TEST_F(NineSliceDataTest, TheSpriteKeepsItsStructAliveUntilItLetsGo) {
    CSprite sprite;
    sprite.SetNineSliceData(data);
    Write("left", Real(12));
    EXPECT_EQ(sprite.nineSlice->left, 12) << "the sprite and the script share the struct";
    ASSERT_NE(sprite.gcProxy, nullptr);
    EXPECT_EQ(sprite.gcProxy->objectKind, OBJECT_KIND_CONTAINER);
    // Run twice, so that an object needing more than one pass to go has had its chance before the
    // check.
    GC_CollectAll();
    GC_CollectAll();
    EXPECT_TRUE(IsLive(data));
    // Kept for its address alone: the sprite drops its pointer in the next call, and after the
    // collection the proxy may only be asked about, not read.
    Sprite_GCProxy* proxy = sprite.gcProxy;
    sprite.SetNineSliceData(nullptr);
    EXPECT_EQ(sprite.gcProxy, nullptr);
    EXPECT_EQ(sprite.nineSlice, nullptr);
    GC_CollectAll();
    GC_CollectAll();
    EXPECT_FALSE(IsLive(data)) << "no script and no sprite holds it";
    EXPECT_FALSE(IsLive(proxy));
}

}  // namespace
