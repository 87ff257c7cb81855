/*
 * Checks the table that links compiled game code to the running game, first by itself and then
 * inside a booted game. The first test fills two tables without a game and looks at their names,
 * order and repeats, so it needs no loaded data. The second boots the game, after which
 * Code_LinkTable points to the live table, and looks for ids still at -1 and for scripts that are
 * not globals. Small helpers turn script entries and record lists into plain lists of names for
 * these comparisons.
 */
#include "core/datafile/CompiledGame.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using harness::Value;

std::vector<std::string> ScriptNames(const CompiledCodeLinkTable& table) {
    std::vector<std::string> names;
    for (int i = 0; i < table.scriptTableLength; ++i) names.push_back(table.scriptTable[i].name);
    return names;
}

// The list ends at a null pointer, and a null list counts as an empty one.
std::vector<std::string> RecordNames(NameIdRecord* const* records) {
    std::vector<std::string> names;
    for (; records && *records; ++records) names.push_back((*records)->name);
    return names;
}

// The kind of an entry by its prefix, in table order.
int KindRank(const std::string& name) {
    // Room code is one kind: a room's own Create code and its instances' code sort together.
    const std::pair<const char*, int> kPrefixes[] = {
        {"ovl_GlobalScript_", 0}, {"ovl_Script_", 1}, {"ovl_Object_", 2}, {"ovl_RoomCC_", 3}, {"ovl_Room_", 3}};
    for (const auto& [prefix, rank] : kPrefixes) {
        if (name.rfind(prefix, 0) == 0) return rank;
    }
    // Names of no known kind rank last; the order test rejects them outright.
    return 4;
}

TEST(LinkTableTest, TheTableHasOneOrderByKindThenNameAndOneRecordPerName) {
    CompiledCodeLinkTable first{}, second{};
    CompiledCodeLinkTable_Fill(&first);
    CompiledCodeLinkTable_Fill(&second);
    const std::vector<std::string> names = ScriptNames(first);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names, ScriptNames(second));
    // Comparing rank first and name second lets ovl_Script_b stand before ovl_Object_a. The strict
    // comparison also fails on two equal neighbours, which is how a repeated entry shows.
    for (size_t i = 1; i < names.size(); ++i) {
        const auto before = std::make_pair(KindRank(names[i - 1]), names[i - 1]);
        const auto after = std::make_pair(KindRank(names[i]), names[i]);
        EXPECT_LT(before, after) << "entry " << i << " is out of order or repeated";
    }
    for (const std::string& name : names) EXPECT_LT(KindRank(name), 4) << name;

    // The two lists are checked apart, so a name may stand in both.
    for (NameIdRecord* const* records : {first.variableReferences, first.functionReferences}) {
        const std::vector<std::string> list = RecordNames(records);
        EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size()) << "a name has two records";
    }
    // The game's own variables lead the list; the slot counts cover exactly them.
    const std::vector<std::string> variables = RecordNames(first.variableReferences);
    // Ends the test when the list is shorter than the slot count, since the iterators below would
    // run past its end.
    ASSERT_GE(variables.size(), size_t(first.globalSlotCount));
    EXPECT_NE(std::find(variables.begin(), variables.begin() + first.globalSlotCount, "game_tick"),
              variables.begin() + first.globalSlotCount);
    EXPECT_EQ(std::find(variables.begin(), variables.begin() + first.globalSlotCount, "object_index"),
              variables.begin() + first.globalSlotCount)
        << "a builtin variable among the game's own";
}

TEST(LinkTableTest, EveryNameResolvesAndEveryScriptIsAGlobalMethodOnceTheGameLoads) {
    harness::GameHarness game{harness::Options(GAME_DATA)};
    ASSERT_TRUE(game.boot());
    ASSERT_NE(Code_LinkTable, nullptr);
    std::vector<std::string> unresolved;
    for (NameIdRecord* const* record = Code_LinkTable->functionReferences; record && *record; ++record) {
        if ((*record)->id == -1) unresolved.push_back((*record)->name);
    }
    for (NameIdRecord* const* record = Code_LinkTable->variableReferences; record && *record; ++record) {
        if ((*record)->id == -1) unresolved.push_back((*record)->name);
    }
    for (int i = 0; i < Code_LinkTable->scriptTableLength; ++i) {
        const ScriptTableEntry& entry = Code_LinkTable->scriptTable[i];
        // An entry without a record has no id to resolve and is passed over.
        if (entry.record && entry.record->id == -1) unresolved.push_back(entry.name);
    }
    std::string list;
    for (const std::string& name : unresolved) list += " " + name;
    EXPECT_TRUE(unresolved.empty()) << "unresolved:" << list;

    // Methods' bodies and struct literals' constructors are reached through the values their code
    // makes, not through globals.
    for (const std::string& name : ScriptNames(*Code_LinkTable)) {
        // The global's name is what follows the prefix: ovl_Script_scr_unlock_level would stand
        // for scr_unlock_level.
        if (name.rfind("ovl_Script_", 0) != 0) continue;
        if (name.rfind("ovl_Script_anon_", 0) == 0 || name.rfind("ovl_Script____struct___", 0) == 0) continue;
        const std::string function = name.substr(std::strlen("ovl_Script_"));
        EXPECT_EQ(Value_Kind(game.global(function).Raw()), uint32_t(VALUE_OBJECT)) << function << " is no global method";
    }
}

}  // namespace
