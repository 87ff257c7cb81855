/*
 * Checks how ini text is parsed, changed and written back, first in memory and then with files in
 * the sandbox. Parsed text becomes sections and keys with the newest first, and Serialise returns
 * them in that order with quoted values and CRLF line ends. For an ini made with Create, Serialise
 * also writes the file, but only when something has changed since the last write. Reading prefers
 * the save area over the game's folder, and writing goes to the save area.
 */
#include "data/files/IniFile.h"

#include "data/SandboxFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The ini starts empty and has no file name, so serialising it here only yields text.
IniFileOwner Parsed(const std::string& text) {
    IniFileOwner ini(IniFile::CreateEmpty());
    ini->ParseText(text);
    return ini;
}

std::string Serialised(const std::string& text) { return Parsed(text)->Serialise(); }

TEST(IniFile, ParsesLinesAsTheFileFormatReadsThem) {
    struct Case {
        const char* what;
        std::string text;
        std::string serialised;
    };
    // Each pair is input and rewritten text. A key runs up to the next '=', even over a line end:
    // "broken" and "k" on two lines become one key with the line feed inside it.
    const Case cases[] = {
        {"keys newest first; comments and the rest of a quoted line dropped",
         "[a]\r\nx=1\r\ny= 2 ; note\r\nz= 'q;r'  junk\r\n", "[a]\r\nz=\"q;r\"\r\ny=\"2\"\r\nx=\"1\"\r\n"},
        {"a comment line before a key, with line feeds alone", "[s]\n; note\nk=v\n", "[s]\r\nk=\"v\"\r\n"},
        {"a line without '=' runs into the next key", "[s]\nbroken\nk=v\n", "[s]\r\nbroken\nk=\"v\"\r\n"},
        {"a key whose value is on the next line defines nothing", "[s]\nk=\nj=1\n", "[s]\r\nj=\"1\"\r\n"},
        {"a key whose value is a comment defines nothing", "[s]\nk= #c\nj=1\n", "[s]\r\nj=\"1\"\r\n"},
        {"an '=' as the last byte gives the empty value", "[s]\nk=", "[s]\r\nk=\"\"\r\n"},
        {"a line starting with '=' gives the empty key", "[s]\n=v\n", "[s]\r\n=\"v\"\r\n"},
        {"double quotes keep comment marks and stop at the line end", "[s]\nk=\"a#b\nj=\"c\" d\n",
         "[s]\r\nj=\"c\"\r\nk=\"a#b\"\r\n"},
        {"blanks around the key and after the value are cut", "[s]\n  key  =  v w \t\n", "[s]\r\nkey=\"v w\"\r\n"},
        {"keys before the first header are ignored", "k=1\n[s]\nj=2\n", "[s]\r\nj=\"2\"\r\n"},
        {"no header: nothing", "k=1\nj=2\n", ""},
        {"a byte-order mark is passed", "\xEF\xBB\xBF[s]\nk=1\n", "[s]\r\nk=\"1\"\r\n"},
        {"sections newest first, their names untrimmed", "[a]\nk=1\n[ b ]\nj=2\n", "[ b ]\r\nj=\"2\"\r\n[a]\r\nk=\"1\"\r\n"},
        {"an unterminated header ends the parse", "[a]\nk=1\n[b\nj=2\n", "[a]\r\nk=\"1\"\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(Serialised(c.text), c.serialised) << c.what;
}

TEST(IniFile, WritingBackTwiceRestoresTheFirstOrder) {
    const std::string text = "[a]\r\nx=\"1\"\r\ny=\"2\"\r\n[b]\r\nz=\"3\"\r\n";
    // Each pass reverses sections and keys, because what is read last is written first. Two passes
    // cancel out.
    const std::string once = Serialised(text);
    EXPECT_EQ(once, "[b]\r\nz=\"3\"\r\n[a]\r\ny=\"2\"\r\nx=\"1\"\r\n");
    EXPECT_EQ(Serialised(once), text);
}

TEST(IniFile, LookupsSeeOnlyTheFirstSectionOfAName) {
    IniFileOwner ini = Parsed("[s]\nk=old\n[s]\nk=new\nj=1\n");
    ASSERT_NE(ini->FindValue("s", "k"), nullptr);
    EXPECT_EQ(std::string(ini->FindValue("s", "k")), "new") << "the section that came last in the file";
    EXPECT_EQ(ini->FindValue("S", "k"), nullptr) << "names match exactly";
    // The change goes to the section that lookups find and leaves k in its place behind j; the
    // older [s] keeps its value.
    ini->SetValue("s", "k", "set");
    EXPECT_EQ(ini->Serialise(), "[s]\r\nj=\"1\"\r\nk=\"set\"\r\n[s]\r\nk=\"old\"\r\n") << "both written back";
    // Only the first section of the name is removed, which uncovers the older one.
    EXPECT_TRUE(ini->DeleteSection("s"));
    EXPECT_EQ(std::string(ini->FindValue("s", "k")), "old");
}

TEST(IniFile, ChangesMarkTheIniOnlyWhenTheyChangeSomething) {
    IniFileOwner ini = Parsed("[s]\nk=1\n");
    EXPECT_FALSE(ini->DeleteKey("s", "missing"));
    EXPECT_FALSE(ini->DeleteSection("missing"));
    EXPECT_FALSE(ini->IsDirty());
    // A null value is stored as the empty text, and the missing section is created in front of the
    // others. A null section name is refused below.
    EXPECT_TRUE(ini->SetValue("new", "key", nullptr));
    EXPECT_TRUE(ini->IsDirty());
    EXPECT_EQ(std::string(ini->FindValue("new", "key")), "");
    EXPECT_FALSE(ini->SetValue(nullptr, "key", "v"));
    EXPECT_TRUE(ini->DeleteKey("s", "k"));
    // Deleting the last key leaves the section, so its header is still written.
    EXPECT_EQ(ini->Serialise(), "[new]\r\nkey=\"\"\r\n[s]\r\n");
}

TEST(IniFile, ValuesRewrittenManyTimesKeepTheirNeighbours) {
    IniFileOwner ini = Parsed("[s]\na=first\nb=second\n[t]\nc=third\n");
    std::string last;
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 96 * 40 = 3840. The last round, 1999, gives 59 * 40 = 2360 times
        // the letter 'x'.
        last.assign(size_t(round % 97) * 40, char('a' + round % 26));  // grows and shrinks
        ASSERT_TRUE(ini->SetValue("s", "a", last.c_str()));
    }
    EXPECT_EQ(std::string(ini->FindValue("s", "a")), last);
    EXPECT_EQ(ini->Serialise(), "[t]\r\nc=\"third\"\r\n[s]\r\nb=\"second\"\r\na=\"" + last + "\"\r\n");
}

TEST(IniFile, ATextReadFromTheIniCanBeWrittenBackIntoIt) {
    IniFileOwner ini = Parsed("[s]\nshort=x\nlong=a longer value than the other\n");
    // The new value is the ini's own text, so SetValue must not let go of the old storage before
    // it has taken the text in. The next line does the same with a value set to itself.
    EXPECT_TRUE(ini->SetValue("s", "short", ini->FindValue("s", "long")));
    EXPECT_TRUE(ini->SetValue("s", "long", ini->FindValue("s", "long")));
    EXPECT_TRUE(ini->SetValue("copy", "k", ini->FindValue("s", "short")));
    EXPECT_EQ(std::string(ini->FindValue("s", "short")), "a longer value than the other");
    EXPECT_EQ(std::string(ini->FindValue("copy", "k")), "a longer value than the other");
}

TEST_F(Sandbox, AnIniIsReadFromTheSaveAreaFirstAndWrittenThere) {
    WriteText(game / "settings.ini", "[video]\nscale=2\n");
    IniFileOwner ini(IniFile::Create("settings.ini"));
    EXPECT_EQ(std::string(ini->FindValue("video", "scale")), "2") << "the game's copy while the save area has none";
    ini->SetValue("video", "scale", "3");
    ini->Serialise();
    EXPECT_EQ(ReadText(fs::path(save) / "settings.ini"), "[video]\r\nscale=\"3\"\r\n");
    EXPECT_EQ(ReadText(game / "settings.ini"), "[video]\nscale=2\n");
    // The temporary owner lives until the end of the full expression, so the text is copied before
    // the ini is released.
    EXPECT_EQ(std::string(IniFileOwner(IniFile::Create("settings.ini"))->FindValue("video", "scale")), "3");

    IniFileOwner missing(IniFile::Create("controls/keys.ini"));
    EXPECT_EQ(missing->SectionCount(), 0u);
    missing->Serialise();
    EXPECT_FALSE(fs::exists(fs::path(save) / "controls/keys.ini")) << "nothing changed, nothing written";
    missing->SetValue("keys", "jump", "32");
    missing->Serialise();
    // The folder "controls" did not exist in the save area, so writing has to create it.
    EXPECT_EQ(ReadText(fs::path(save) / "controls/keys.ini"), "[keys]\r\njump=\"32\"\r\n");
}

TEST_F(Sandbox, TheFlushCommandWritesAtOnceAndStoresNothing) {
    IniFileOwner ini(IniFile::Create("flush.ini"));
    ini->SetValue("a", "b", "c");
    ini->Serialise();
    // The file is removed so that its return can only come from the flush command.
    fs::remove(fs::path(save) / "flush.ini");
    EXPECT_TRUE(ini->SetValue("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_EQ(ReadText(fs::path(save) / "flush.ini"), "[a]\r\nb=\"c\"\r\n") << "the command itself marks it changed";
    EXPECT_FALSE(ini->HasSection("SYSTEM_COMMAND"));
    fs::remove(fs::path(save) / "flush.ini");
    // Another key under the command section is accepted as well, but writes no file.
    EXPECT_TRUE(ini->SetValue("SYSTEM_COMMAND", "OTHER", "NOW"));
    EXPECT_FALSE(fs::exists(fs::path(save) / "flush.ini"));
}

}  // namespace
