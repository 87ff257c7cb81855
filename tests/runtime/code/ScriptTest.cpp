/*
 * Tests the script table from loading to release: chunks made in memory go through Script_Load,
 * Script_Prepare ties the scripts to compiled functions, and lookups and calls are checked on the
 * result. The fixture installs a link table of four functions, and a script's code index or a
 * global code number picks an entry in it. Some of these functions log their names in s_ran or
 * leave members on self, which shows the tests what ran and on which object. Loading comes before
 * preparing, and running a script or finding it by function works only once it is prepared.
 */
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/objects/JSProperties.h"
#include "runtime/objects/Method.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/code/Script.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableNames.h"

#include "runtime/ObjectTestSupport.h"
#include "runtime/ReportCapture.h"
#include "runtime/ValueBuilders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A data file image with one "SCPT" chunk, made by hand: the chunk's table comes first and the
// script records and names after the chunk, as the data file writer lays them out.
class ScptImage {
public:
    struct Record {
        const char* name;  // null: an empty slot
        uint32_t codeIndex;
    };

    // Table slots start at zero and are filled in once the position of their record is known, so
    // the slot of a null name stays 0. With one record the payload starts at 16, the table at 20,
    // the record at 24 and its name at 32.
    explicit ScptImage(const std::vector<Record>& records) {
        Put("FORM", 4);
        Word(0);
        Put("SCPT", 4);
        Word(4 + 4 * uint32_t(records.size()));
        payload = uint32_t(bytes.size());
        Word(uint32_t(records.size()));
        const uint32_t table = uint32_t(bytes.size());
        for (size_t i = 0; i < records.size(); ++i) Word(0);
        // Taken before the records are written, so the length covers the count and the table
        // alone. The offsets of records and names count from the start of the file and point
        // beyond the chunk.
        length = uint32_t(bytes.size()) - payload;
        for (size_t i = 0; i < records.size(); ++i) {
            if (!records[i].name) continue;
            SetWord(table + 4 * uint32_t(i), uint32_t(bytes.size()));
            const uint32_t record = uint32_t(bytes.size());
            Word(0);
            Word(records[i].codeIndex);
            SetWord(record, uint32_t(bytes.size()));
            Put(records[i].name, std::strlen(records[i].name) + 1);
        }
        // The outer size leaves out the 8 bytes of the first tag and of the size word itself.
        SetWord(4, uint32_t(bytes.size()) - 8);
    }

    // Reads the chunk as the chunk walk hands it over; the view tells whether a read left the file.
    bool Load() {
        // Made anew on each call, so a test can change bytes, payload or length first. The view
        // points into the vector, so bytes must not grow while the view is in use.
        view = std::make_unique<GameDataView>(bytes.data(), uint32_t(bytes.size()));
        GameDataChunk chunk{view.get(), ChunkTag("SCPT"), payload, length};
        return Script_Load(chunk);
    }
    // Needs an earlier Load(), which creates the view.
    bool Failed() const { return view->Failed(); }

    void SetWord(uint32_t at, uint32_t word) {
        // Writes the lowest byte first, whatever the byte order of the host.
        for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(word >> (8 * i));
    }

    std::vector<uint8_t> bytes;
    uint32_t payload = 0;
    uint32_t length = 0;
    std::unique_ptr<GameDataView> view;

private:
    void Put(const char* data, size_t count) {
        for (size_t i = 0; i < count; ++i) bytes.push_back(uint8_t(data[i]));
    }
    void Word(uint32_t word) {
        bytes.resize(bytes.size() + 4);
        SetWord(uint32_t(bytes.size()) - 4, word);
    }
};

// Names logged by the functions below, in the order they ran. SetUp empties it, so each test sees
// its own calls.
std::vector<std::string> s_ran;

RValue* ovl_Script_walk(TVObjectBase* self, TVObjectBase*, RValue* result, int argc, RValue** args) {
    s_ran.push_back("walk");
    // A compiled function gets an array of pointers to values, while Script_Run and Method_Call
    // are handed the values themselves. The member lands on self, which tells the tests which
    // object the script ran on.
    if (argc > 0) self->AddValue("walked", args[0], 7);
    return result;
}
RValue* ovl_Script_Enemy(TVObjectBase*, TVObjectBase*, RValue* result, int, RValue**) { return result; }

// The top-level code of a script asset as the compiler makes it: every function the asset
// declares becomes a method of the global object, bound to it.
RValue* ovl_GlobalScript_scr_setup(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    s_ran.push_back("setup");
    RValue method;
    VM_MakeMethod(&method, ovl_Script_walk, self);
    self->AddValue("walk", &method, 0);
    VM_MakeMethod(&method, ovl_Script_Enemy, self);
    self->AddValue("Enemy", &method, 0);
    return result;
}
RValue* ovl_GlobalScript_scr_quit(TVObjectBase*, TVObjectBase*, RValue* result, int, RValue**) {
    s_ran.push_back("quit");
    // Asks for the end of the game, after which the global code listed behind this function must
    // not run.
    NewRoom = NEW_ROOM_GAME_END;
    return result;
}

// Positions matter: code indices 0 and 1 select the two scripts, and the numbers 2 and 3 given to
// Script_SetGlobalCode select the global code. An added entry also needs a larger
// scriptTableLength in SetUp.
ScriptTableEntry s_scriptTable[] = {
    {"ovl_Script_walk", reinterpret_cast<CodeFunction>(&ovl_Script_walk), nullptr},
    {"ovl_Script_Enemy", reinterpret_cast<CodeFunction>(&ovl_Script_Enemy), nullptr},
    {"ovl_GlobalScript_scr_setup", reinterpret_cast<CodeFunction>(&ovl_GlobalScript_scr_setup), nullptr},
    {"ovl_GlobalScript_scr_quit", reinterpret_cast<CodeFunction>(&ovl_GlobalScript_scr_quit), nullptr},
};

class Scripts : public ObjectTest {
protected:
    void SetUp() override {
        link.scriptTableLength = 4;
        link.scriptTable = s_scriptTable;
        Code_LinkTable = &link;
        // Kept for TearDown to put back. Each test works on a new global object, without members
        // set by another test.
        savedGlobal = g_GlobalObject;
        g_GlobalObject = NewStruct();
        s_ran.clear();
    }
    void TearDown() override {
        {
            // Script_Free may report what it releases, and the capture takes those lines in.
            ReportCapture quiet;
            Script_Free();
        }
        // link is a member of the fixture, so the global pointer to it must be cleared before the
        // fixture goes away. The scripts are released first, while the table is still in place.
        Code_LinkTable = nullptr;
        g_GlobalObject = savedGlobal;
        NewRoom = NEW_ROOM_NONE;
        Method_ResetCaches();
        ObjectTest::TearDown();
    }

    CompiledCodeLinkTable link{};
    TVObjectBase* savedGlobal = nullptr;
};

TEST_F(Scripts, LoadReadsTheTableFromTheChunk) {
    // The empty slot still counts, so Enemy keeps index 2 and the table has three places.
    ScptImage image({{"ovl_Script_walk", 0}, {nullptr, 0}, {"ovl_Script_Enemy", 0x80000001}});
    ASSERT_TRUE(image.Load());
    ASSERT_EQ(Script_Main_number, 3);
    EXPECT_STREQ(Script_GetByIndex(0)->name, "ovl_Script_walk");
    EXPECT_EQ(Script_GetByIndex(1), nullptr);
    // The top bit stays in the stored index, which is therefore negative as a signed number.
    EXPECT_EQ(Script_GetByIndex(2)->codeIndex, int32_t(0x80000001));
    EXPECT_TRUE(Script_Exists(CALLABLE_SCRIPT_BASE + 2));
    EXPECT_FALSE(Script_Exists(1));
    EXPECT_FALSE(Script_Exists(3));

    ReportCapture capture;
    Script_Init();
    EXPECT_EQ(Script_Main_number, 0);
    Script_Init();
    // Two calls but one line: the second call finds the count already at 0 and reports nothing.
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"Script_Init called with Script_Main_number 3\n"});
}

TEST_F(Scripts, LoadRefusesOffsetsOutsideTheFile) {
    ScptImage badRecord({{"ovl_Script_walk", 0}, {"ovl_Script_Enemy", 1}});
    // payload + 8 is the second table slot, behind the count and the first slot. Two bytes before
    // the end of the file there is no room for the 8 bytes of a record.
    badRecord.SetWord(badRecord.payload + 8, uint32_t(badRecord.bytes.size()) - 2);
    EXPECT_FALSE(badRecord.Load());
    EXPECT_TRUE(badRecord.Failed());
    // The script read before the bad offset stays in the table, although the load as a whole
    // fails.
    EXPECT_NE(Script_GetByIndex(0), nullptr);
    EXPECT_EQ(Script_GetByIndex(1), nullptr);

    ScptImage badName({{"ovl_Script_walk", 0}});
    badName.bytes.pop_back();  // the name's terminator
    EXPECT_FALSE(badName.Load());
    // Index 0 held a script after the load before this one, so null also shows that the old table
    // is gone.
    EXPECT_EQ(Script_GetByIndex(0), nullptr);

    ScptImage badCount({{"ovl_Script_walk", 0}});
    // 4 * 0x40000000 is 2^32, which wraps to 0 in 32 bits; a table size worked out that way would
    // seem to fit the chunk.
    badCount.SetWord(badCount.payload, 0x40000000);
    EXPECT_FALSE(badCount.Load());
    EXPECT_EQ(Script_Main_number, 0);

    ScptImage shortChunk({{"ovl_Script_walk", 0}});
    shortChunk.length = 4;  // the count, but not its table
    EXPECT_FALSE(shortChunk.Load());
    EXPECT_EQ(Script_Main_number, 0);
}

TEST_F(Scripts, GlobalCodeOfAScriptAssetLeavesBoundMethodsOnTheGlobalObject) {
    ScptImage image({{"ovl_Script_walk", 0}, {"ovl_Script_Enemy", 0x80000001}});
    ASSERT_TRUE(image.Load());
    // Entry 2 is the setup function. Script_Prepare runs the global code as well as linking the
    // scripts, so the methods exist once it returns.
    Script_SetGlobalCode({2});
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(s_ran, std::vector<std::string>{"setup"});

    for (const char* name : {"walk", "Enemy"}) {
        const RValue* member = g_GlobalObject->FindMember(Variable_Find(name));
        ASSERT_NE(member, nullptr) << name;
        ASSERT_TRUE(Value_Kind(member) == VALUE_OBJECT && TVObjectBase::IsMethod(member->object)) << name;
        const auto* method = static_cast<const CScriptRef*>(member->object);
        EXPECT_EQ(method->boundSelf.object, g_GlobalObject) << name;
        EXPECT_EQ(method->prototype, g_SharedPrototypes.method) << name;
    }
    // The member is used without a check because the loop above has already asserted that it
    // exists and is a method.
    const auto* enemy = static_cast<const CScriptRef*>(g_GlobalObject->FindMember(Variable_Find("Enemy"))->object);
    // Enemy was loaded with code index 0x80000001, entry 1 with the top bit set, and its method
    // carries the constructor flag.
    EXPECT_TRUE(enemy->flags & OBJECT_FLAG_CONSTRUCTOR);
    EXPECT_EQ(enemy->constructionPrototype, Script_GetByIndex(1)->functionObject);

    // The shared method prototype gives every method its toString.
    ASSERT_NE(g_SharedPrototypes.method, nullptr);
    EXPECT_STREQ(g_SharedPrototypes.method->className, "[[Method]]");
    RValue toString;
    JS_GetProperty(const_cast<CScriptRef*>(enemy), &toString, "toString");
    RValue text = RawValue(VALUE_UNDEFINED, 0);
    Method_Call(const_cast<CScriptRef*>(enemy), nullptr, &text, static_cast<CScriptRef*>(toString.object), 0, nullptr);
    EXPECT_STREQ(text.str->text, "function ovl_Script_Enemy");
    Value_Free(&text);

    // Calling the global method runs the script on the global object.
    RValue result = RawValue(VALUE_UNDEFINED, 0);
    RValue arg = RealValue(4);
    // The caller passes a new struct as self, yet walked is expected on the global object: the
    // self bound to the method wins over the one passed in.
    Method_Call(NewStruct(), nullptr, &result, const_cast<CScriptRef*>(static_cast<const CScriptRef*>(
                                                   g_GlobalObject->FindMember(Variable_Find("walk"))->object)),
                1, &arg);
    EXPECT_EQ(g_GlobalObject->FindMember(Variable_Find("walked"))->real, 4.0);
}

TEST_F(Scripts, GlobalCodeStopsOnceTheGameEnds) {
    ScptImage image({{"ovl_Script_walk", 0}});
    ASSERT_TRUE(image.Load());
    // The list runs in the order given, not in table order: quit comes first and setup is then
    // skipped. Preparation still succeeds, since ending the game is not an error.
    Script_SetGlobalCode({3, 2});
    ASSERT_TRUE(Script_Prepare());
    EXPECT_EQ(s_ran, std::vector<std::string>{"quit"});

    ReportCapture capture;
    Script_Free();
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"Script_Free called with 1 and global 1\n"});
}

TEST_F(Scripts, AScriptWithoutCompiledCodeFailsPreparation) {
    // The link table has four entries, so code index 9 has no function behind it.
    ScptImage image({{"ovl_Script_walk", 0}, {"ovl_Script_gone", 9}});
    ASSERT_TRUE(image.Load());
    Script_SetGlobalCode({2});
    ReportCapture capture;
    EXPECT_FALSE(Script_Prepare());
    EXPECT_EQ(capture.Lines(), std::vector<std::string>{"ERROR!!! :: COMPILATION ERROR in Script: ovl_Script_gone\n\n"});
    // One script without a function is enough to keep the global code from running at all.
    EXPECT_TRUE(s_ran.empty());
}

TEST_F(Scripts, FindByNamePrefixAndIndex) {
    // Slots 0 and 2 share a name, and the search by name is expected to give the later one, 2.
    ScptImage image({{"ovl_Script_a", 0}, {"b", 0}, {"ovl_Script_a", 0}, {"a", 0}});
    ASSERT_TRUE(image.Load());
    // A full match comes before a prefixed one: "a" gives slot 3, not the "ovl_Script_a" in slot
    // 2. A failed search gives plain -1 in both columns, without the callable base added.
    const struct {
        const char* name;
        int32_t found;
        int32_t withPrefix;
    } cases[] = {
        {"ovl_Script_a", 2, CALLABLE_SCRIPT_BASE + 2},
        {"a", 3, CALLABLE_SCRIPT_BASE + 3},
        {"b", 1, CALLABLE_SCRIPT_BASE + 1},
        {"c", -1, -1},
        {"", -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Script_Find(c.name), c.found) << c.name;
        EXPECT_EQ(Script_FindWithPrefix(c.name), c.withPrefix) << c.name;
    }
    // The name comes back without its "ovl_Script_" prefix, for a plain index and for a callable
    // reference alike. Indices outside the four slots, such as -1 and 4, give a fixed text instead
    // of null.
    EXPECT_STREQ(Script_GetName(0), "a");
    EXPECT_STREQ(Script_GetName(CALLABLE_SCRIPT_BASE), "a");
    EXPECT_STREQ(Script_GetName(1), "b");
    EXPECT_STREQ(Script_GetName(-1), "<undefined>");
    EXPECT_STREQ(Script_GetName(4), "<undefined>");
}

// Has the signature of a compiled script but no entry in s_scriptTable, so a search for it must
// fail.
RValue* NotAScript(TVObjectBase*, TVObjectBase*, RValue* result, int, RValue**) { return result; }

TEST_F(Scripts, LookupByFunctionIsCachedUntilTheTableChanges) {
    ScptImage image({{"ovl_Script_walk", 0}, {"ovl_Script_Enemy", 1}});
    ASSERT_TRUE(image.Load());
    ASSERT_TRUE(Script_Prepare());
    CScript* enemy = Script_GetByIndex(1);
    EXPECT_EQ(Script_FindByFunction(ovl_Script_Enemy), enemy);
    EXPECT_EQ(Script_FindByFunction(NotAScript), nullptr);
    // Asked again because the first answer may have been remembered: a miss has to stay a miss.
    EXPECT_EQ(Script_FindByFunction(NotAScript), nullptr);
    EXPECT_EQ(Script_FindByCodeIndex(1), nullptr);  // compiled scripts have no code object

    // A new table (a game restart) never answers with a script of the old one.
    ScptImage restarted({{"ovl_Script_Enemy", 1}});
    ReportCapture quiet;
    Script_Init();
    ASSERT_TRUE(restarted.Load());
    EXPECT_EQ(Script_FindByFunction(ovl_Script_Enemy), nullptr);  // not prepared yet
    ASSERT_TRUE(Script_Prepare());
    // The same function moved from index 1 in the old table to index 0 in the new one, so a
    // remembered answer from before the restart would be wrong here.
    EXPECT_EQ(Script_FindByFunction(ovl_Script_Enemy), Script_GetByIndex(0));
}

TEST_F(Scripts, RunCallsTheCompiledFunctionWithTheArguments) {
    ScptImage image({{"ovl_Script_walk", 0}, {nullptr, 0}});
    ASSERT_TRUE(image.Load());
    TVObjectBase* self = NewStruct();
    RValue result = RawValue(VALUE_UNDEFINED, 0);
    RValue args[] = {RealValue(6)};
    // Loading alone ties no function to the script, so the call is refused.
    EXPECT_FALSE(Script_Run(0, self, nullptr, 1, &result, args));  // not prepared
    ASSERT_TRUE(Script_Prepare());
    // Takes a callable reference here, while the calls around it pass plain indices; both forms
    // name the same table slots.
    EXPECT_TRUE(Script_Run(CALLABLE_SCRIPT_BASE, self, nullptr, 1, &result, args));
    EXPECT_EQ(self->FindMember(Variable_Find("walked"))->real, 6.0);
    // Index 1 is the empty slot and -1 lies below the table; both calls return false.
    EXPECT_FALSE(Script_Run(1, self, nullptr, 1, &result, args));
    EXPECT_FALSE(Script_Run(-1, self, nullptr, 1, &result, args));
}

}  // namespace
