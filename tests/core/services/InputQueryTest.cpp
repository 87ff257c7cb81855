/*
 * Drives the modal and asynchronous dialogs, the file pickers and their text helpers with scripted
 * answers instead of real windows. An asynchronous call returns an id; once its dialog is
 * answered, a pass of Async_ProcessRequests fires the Dialog event, whose action copies the async
 * map into delivered. Requests wait in one queue, so a dialog opens after the event of the one
 * before it. The fixture also puts recording consoles in place of the global ones to check what is
 * printed.
 */
#include "core/GameWorld.h"

#include "core/objects/AsyncEvents.h"
#include "core/services/FileDialogs.h"
#include "core/services/InputQuery.h"
#include "core/startup/RunnerSettings.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "network/AsyncRequest.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/values/Conversions.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Serves both as the code number in the listener's event and as the index into actions, so the two
// must stay equal.
enum Code : int { DIALOG_EVENT };

// Keeps the lines written to it.
class RecordingConsole final : public tagIConsole {
public:
    // A line longer than 511 characters is cut, because vsnprintf keeps the last byte of the
    // buffer for the terminator.
    int Output(const char* format, ...) override {
        char text[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        lines.push_back(text);
        return 0;
    }
    std::vector<std::string> lines;
};

// What one Dialog event's map held; keys it lacked read as "-".
struct Delivered {
    std::string id, result, value, status, username, password;
    bool operator==(const Delivered&) const = default;
};

// Lets a failed comparison print the fields by name instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Delivered& d) {
    return out << "{id " << d.id << ", result '" << d.result << "', value " << d.value << ", status " << d.status
               << ", username '" << d.username << "', password '" << d.password << "'}";
}

class InputQueryTest : public world::GameWorld {
protected:
    // The consoles are swapped after Start, so lines printed while the world loads and starts do
    // not reach the recorded ones. The old pointers are kept for TearDown.
    void SetUp() override {
        GameWorld::SetUp();
        ASSERT_TRUE(Load({world::ObjectOf("listener", {{7, 63, DIALOG_EVENT}})}, {world::RoomOf({0})}));
        Start();
        actions[DIALOG_EVENT] = [this](TVObjectBase*) { delivered.push_back(Read()); };
        savedDebug_ = g_DebugConsole;
        savedRelease_ = g_ReleaseConsole;
        g_DebugConsole = &debugConsole;
        g_ReleaseConsole = &releaseConsole;
    }
    // The recording consoles are members of this fixture and die with it, so the globals must
    // point back to the saved consoles before that.
    void TearDown() override {
        g_DebugConsole = savedDebug_;
        g_ReleaseConsole = savedRelease_;
        Async_DiscardRequests();
        GameWorld::TearDown();
    }

    // Turns an entry into text that a test can compare: a string as it stands, a number as its
    // whole part, with "+" added when there is a fraction. So 42 reads "42", 1.5 reads "1+", and a
    // missing key reads "-", which keeps it apart from an empty string.
    static std::string Text(const CDS_Map* map, const char* name) {
        RValue key;
        Value_InitString(&key, name);
        const DS_MapEntry* entry = map->Find(&key);
        Value_Free(&key);
        if (!entry) return "-";
        if (Value_Kind(&entry->value) == VALUE_STRING) return entry->value.str->text;
        const double real = Value_ToReal(&entry->value);
        return std::to_string(int64_t(real)) + (real == double(int64_t(real)) ? "" : "+");
    }
    // Without a current map all six fields are empty strings, not "-", so a missing map differs
    // from a map that lacks the keys.
    static Delivered Read() {
        const CDS_Map* map = DS_MapTable.Get(Async_LoadMap);
        if (!map) return {};
        return {Text(map, "id"),     Text(map, "result"),   Text(map, "value"),
                Text(map, "status"), Text(map, "username"), Text(map, "password")};
    }

    ScriptedDialogs dialogs;
    std::vector<Delivered> delivered;
    RecordingConsole debugConsole, releaseConsole;

private:
    tagIConsole* savedDebug_ = nullptr;
    tagIConsole* savedRelease_ = nullptr;
};

// A scripted answer is a command, 1 to confirm or 2 to cancel, with the texts for controls by
// number; 1061 is the input field. The result starts as "old" and must change on the confirm and
// survive the cancel.
TEST_F(InputQueryTest, ModalInputAnswersTheTextOrLeavesTheOldResult) {
    std::string result = "old";
    dialogs.answers.push_back({1, {{1061, "typed"}}});
    EXPECT_TRUE(InputQuery_GetString("Game", "Name?", "default", &result));
    EXPECT_EQ(result, "typed");
    dialogs.answers.push_back({2, {}});
    EXPECT_FALSE(InputQuery_GetString("Game", "Name?", "other", &result));
    EXPECT_EQ(result, "typed") << "a cancelled input leaves the caller's result";
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Game|Name?|default", "Game|Name?|other"}));
    EXPECT_STREQ(DialogBuffer, "") << "a cancel empties the buffer";
}

TEST_F(InputQueryTest, ALongDefaultIsCutToTheBufferAndStaysTerminated) {
    std::string result;
    const std::string longDefault(9000, 'x');
    InputQuery_GetString("", "", longDefault.c_str(), &result);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // What was shown is title, prompt and default joined by two bars. With the first two empty
    // that leaves 2 bars and 8193 of the 9000 characters.
    EXPECT_EQ(dialogs.shown[0].size(), 2 + 8193u);
    // A typed answer longer than the field holds is cut at the field's limit; a character that
    // would not fit whole is left out.
    dialogs.answers.push_back({1, {{1061, std::string(5000, 'y')}}});
    EXPECT_TRUE(InputQuery_GetString("", "", "", &result));
    EXPECT_EQ(result, std::string(4096, 'y'));
    // The last character is 4 bytes in UTF-8 and two units in UTF-16. After 4095 letters it would
    // reach 4097 units, one over the limit of 4096, so the whole character goes and no half of it
    // stays.
    dialogs.answers.push_back({1, {{1061, std::string(4095, 'a') + "\xF0\x9F\x98\x80"}}});
    EXPECT_TRUE(InputQuery_GetString("", "", "", &result));
    EXPECT_EQ(result, std::string(4095, 'a')) << "the last character takes two units";
}

// The question closes with commands of its own, 1066 for yes and 1067 for no, yet the console
// lines name them IDOK and IDCANCEL.
TEST_F(InputQueryTest, TheModalQuestionSaysHowItFinished) {
    dialogs.answers.push_back({1066, {}});
    EXPECT_TRUE(InputQuery_ShowQuestion("Game", "Sure?"));
    dialogs.answers.push_back({1067, {}});
    EXPECT_FALSE(InputQuery_ShowQuestion("Game", "Sure?"));
    EXPECT_EQ(debugConsole.lines,
              (std::vector<std::string>{"Finished dialog - IDOK\n", "Finished dialog - IDCANCEL\n"}));
}

// Every asynchronous dialog answers through its Dialog event, with the keys of its kind.
TEST_F(InputQueryTest, AsynchronousAnswersBecomeTheMapsOfTheirKind) {
    // The ask member is a plain function pointer, so the lambdas in the table must not capture
    // anything.
    struct Case {
        const char* name;
        int32_t (*ask)();
        ScriptedDialogs::Answer answer;
        Delivered expected;  // its id is filled in
    };
    // The expected fields are id, result, value, status, username and password. A confirmed "42"
    // gives result "42", value 42 and status 1; the same text with a cancel gives an empty result
    // and zeros. A login has status 4 when confirmed with a name, but 0 with an empty name,
    // although the password is still delivered. The # cases check that a name and a password
    // holding that character come back undivided.
    const Case cases[] = {
        {"text confirmed", [] { return InputQuery_GetStringAsync("", "Count?", "1"); }, {1, {{1061, "42"}}},
         {"", "42", "42", "1", "-", "-"}},
        {"text cancelled", [] { return InputQuery_GetStringAsync("", "Count?", "1"); }, {2, {{1061, "42"}}},
         {"", "", "0", "0", "-", "-"}},
        {"question yes", [] { return InputQuery_ShowQuestionAsync("", "Sure?"); }, {1066, {}},
         {"", "1", "1", "1", "-", "-"}},
        {"question no", [] { return InputQuery_ShowQuestionAsync("", "Sure?"); }, {1067, {}},
         {"", "", "0", "0", "-", "-"}},
        {"message", [] { return InputQuery_ShowMessageAsync("", "Hello"); }, {1, {}}, {"", "-", "-", "1", "-", "-"}},
        {"login", [] { return InputQuery_GetLoginAsync("a", "b"); }, {1, {{1070, "ann"}, {1062, "pw"}}},
         {"", "-", "-", "4", "ann", "pw"}},
        {"login with a # in the name", [] { return InputQuery_GetLoginAsync("a", "b"); },
         {1, {{1070, "a#n"}, {1062, "p#w"}}}, {"", "-", "-", "4", "a#n", "p#w"}},
        {"login without a name", [] { return InputQuery_GetLoginAsync("a", "b"); }, {1, {{1070, ""}, {1062, "pw"}}},
         {"", "-", "-", "0", "", "pw"}},
        {"login cancelled", [] { return InputQuery_GetLoginAsync("a", "b"); }, {2, {{1070, "ann"}, {1062, "pw"}}},
         {"", "-", "-", "0", "", ""}},
    };
    for (const Case& c : cases) {
        delivered.clear();
        // The answer is scripted before the call because the queue is empty at this point and the
        // dialog opens inside the call itself.
        dialogs.answers.push_back(c.answer);
        const int32_t id = c.ask();
        Async_ProcessRequests();
        Delivered expected = c.expected;
        expected.id = std::to_string(id);
        EXPECT_EQ(delivered, std::vector<Delivered>{expected}) << c.name;
    }
}

// The second dialog waits for two things: the answer to the first and the async pass that delivers
// its event. The answer alone does not open it, which is why the count of shown dialogs is checked
// between the two steps.
TEST_F(InputQueryTest, QueuedDialogsOpenOneAtATimeAfterTheEventBefore) {
    const int32_t first = InputQuery_GetStringAsync("Game", "First?", "");
    const int32_t second = InputQuery_ShowMessageAsync("Game", "Second");
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Game|First?|"}));
    Async_ProcessRequests();
    EXPECT_TRUE(delivered.empty()) << "the open dialog is not answered yet";
    EXPECT_FALSE(dialogs.AnswerOpen(7)) << "an unknown command leaves the dialog open";
    ASSERT_TRUE(dialogs.AnswerOpen(1, {{1061, "one"}}));
    EXPECT_EQ(dialogs.shown.size(), 1u) << "answered, but its event is still to come";
    Async_ProcessRequests();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].id, std::to_string(first));
    EXPECT_EQ(dialogs.shown, (std::vector<std::string>{"Game|First?|", "Game|Second"}));
    EXPECT_FALSE(dialogs.AnswerOpen(2)) << "the message ignores Cancel, Escape and the close box";
    ASSERT_TRUE(dialogs.AnswerOpen(1));
    Async_ProcessRequests();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[1].id, std::to_string(second));
}

// Command 2 leaves the question open and queues no event; it takes 1067, the no button, to close
// it.
TEST_F(InputQueryTest, TheQuestionIgnoresCancel) {
    InputQuery_ShowQuestionAsync("", "Sure?");
    EXPECT_FALSE(dialogs.AnswerOpen(2));
    Async_ProcessRequests();
    EXPECT_TRUE(delivered.empty());
    EXPECT_TRUE(dialogs.AnswerOpen(1067));
}

// Discarding the requests leaves the dialog itself on show, so it still accepts its answer. The
// answer then finds no request with its id, and neither it nor the login posted for the same id
// may raise an event.
TEST_F(InputQueryTest, AnAnswerToARequestNoLongerListedIsDropped) {
    const int32_t id = InputQuery_GetStringAsync("", "Lost?", "");
    Async_DiscardRequests();
    EXPECT_TRUE(dialogs.AnswerOpen(1, {{1061, "late"}}));
    InputQuery_PostLogin(id, 3, "ann#pw");
    Async_ProcessRequests();
    EXPECT_TRUE(delivered.empty());
    // The queue is empty again: the next request opens at once.
    InputQuery_ShowMessageAsync("", "Next");
    EXPECT_EQ(dialogs.shown.back(), "|Next");
}

// Nobody can answer: prompts go to the console, a password never, and every dialog is declined at
// once, the queued ones in order.
TEST_F(InputQueryTest, WithoutADisplayEveryDialogPrintsAndDeclines) {
    // Swaps the scripted dialogs for the default service, which in headless mode prints the prompt
    // and the default text and then declines.
    Dialog_Service = Dialog_DefaultService;
    g_RunnerSettings.headless = true;
    std::string result = "kept";
    EXPECT_FALSE(InputQuery_GetString("", "Name?", "Ann", &result));
    EXPECT_EQ(result, "kept");
    EXPECT_FALSE(InputQuery_ShowQuestion("", "Sure?"));
    const int32_t login = InputQuery_GetLoginAsync("ann", "secret");
    const int32_t text = InputQuery_GetStringAsync("", "Count?", "3");
    const int32_t message = InputQuery_ShowMessageAsync("", "Hello");
    Async_ProcessRequests();
    // The setting is global, so it is put back before the checks.
    g_RunnerSettings.headless = false;
    EXPECT_EQ(releaseConsole.lines,
              (std::vector<std::string>{"Name?\n", "Ann\n", "Sure?\n", "ann\n", "Count?\n", "3\n", "Hello\n"}));
    // A declined dialog has the same map as a cancelled one: the text has an empty result and
    // value 0, the login an empty name and password, and the message just its status. "secret"
    // must not appear among the console lines above.
    const std::vector<Delivered> expected = {
        {std::to_string(login), "-", "-", "0", "", ""},
        {std::to_string(text), "", "0", "0", "-", "-"},
        {std::to_string(message), "-", "-", "0", "-", "-"},
    };
    EXPECT_EQ(delivered, expected);
}

TEST_F(InputQueryTest, PromptsTakeALineForEachLineFeedAndTheirWrappedRest) {
    // Ten pixels a character, ten a line.
    const platform::DialogTextHeight measure = [](const char* text, float width) {
        const float length = float(std::strlen(text)) * 10;
        if (length == 0) return 0.0f;
        return width > 0 ? std::ceil(length / width) * 10 : 10.0f;
    };
    struct Case {
        const char* text;
        int32_t lines;
    };
    // With a width of 100, ten characters fit on a line, and a prompt that is not empty gets one
    // line more than it fills. "short" fills 1 and gives 2; "twelve chars" is 120 wide, fills 2
    // and gives 3; "a\n\nb" fills 3 with its blank line and gives 4. A line feed at the very end
    // adds no line.
    const Case cases[] = {
        {"", 0}, {"short", 2}, {"one\n", 2}, {"a\n\nb", 4}, {"twelve chars", 3}, {"a\ntwenty-one chars...", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(InputQuery_PromptLines(c.text, 100, 10, measure), c.lines) << c.text;

    // The prompt, control 1055, is 8 high. "a\nb" needs 3 lines of 10, so it grows to 30, and the
    // extra 22 goes to the height of the layout and to the y of the controls listed in moved.
    platform::DialogLayout layout{300, 100, {{1055, {10, 20, 100, 8}}, {1, {10, 50, 40, 14}}, {2, {60, 50, 40, 14}}}};
    const int32_t moved[] = {1};
    InputQuery_FitPrompt(&layout, "a\nb", 1055, moved, measure);
    EXPECT_EQ(layout.height, 100 + 30 - 8);
    EXPECT_EQ(layout.controls[0].second.height, 30);
    EXPECT_EQ(layout.controls[1].second.y, 50 + 22);
    EXPECT_EQ(layout.controls[2].second.y, 50) << "not listed";
}

TEST_F(InputQueryTest, SaveFiltersProposeTheExtensionAfterTheFirstPatternsDot) {
    struct Case {
        const char* filter;
        const char* extension;
        const char* completed;  // "notes" as the save picker completes it
    };
    // The extension is what follows the first dot found in a pattern, up to the next bar, so it
    // can still hold further patterns as in "txt;*.log"; completing a name uses the part before
    // the semicolon. A pattern without a dot is passed over, and a lone "*.txt" counts as a
    // description with no pattern after it.
    const Case cases[] = {
        {"Text|*.txt;*.log|All|*.*", "txt;*.log", "notes.txt"},
        {"Text|*.txt", "txt", "notes.txt"},
        {"All|*|Text|*.txt", "txt", "notes.txt"},
        {"All|*", "", "notes"},
        {"*.txt", "", "notes"},
        {"", "", "notes"},
    };
    for (const Case& c : cases) {
        const std::string extension = Dialog_DefaultExtension(c.filter);
        EXPECT_EQ(extension, c.extension) << c.filter;
        EXPECT_EQ(platform::FilePicker_CompleteName("notes", extension), c.completed) << c.filter;
    }
    // A name that already has an extension keeps it, and a dot in the folder part does not count
    // as one.
    EXPECT_EQ(platform::FilePicker_CompleteName("notes.md", "txt"), "notes.md");
    EXPECT_EQ(platform::FilePicker_CompleteName("a.d/notes", "txt"), "a.d/notes.txt");
    // "Odd" has no pattern after it and is dropped, which leaves two filters.
    const std::vector<platform::FileFilter> filters = Dialog_SplitFilter("Text|*.txt;*.log|All|*.*|Odd");
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].patterns, (std::vector<std::string>{"*.txt", "*.log"}));
    EXPECT_TRUE(platform::FilePicker_Matches("notes.log", filters[0].patterns));
    EXPECT_FALSE(platform::FilePicker_Matches("notes.md", filters[0].patterns));
    EXPECT_TRUE(platform::FilePicker_Matches("README", filters[1].patterns)) << "*.* is every file";
}

// The picker's path comes back whole, however long, and the current directory is what it was.
TEST_F(InputQueryTest, PickersReturnTheWholePathAndKeepTheCurrentDirectory) {
    const std::filesystem::path before = std::filesystem::current_path();
    Dialog_Service.pickFile = [](const platform::FilePickerRequest& request, std::string* path) {
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.title, "Save as");
        EXPECT_EQ(request.folder, "/tmp");
        EXPECT_EQ(request.defaultExtension, "txt");
        EXPECT_EQ(chdir("/"), 0);
        *path = "/tmp/" + std::string(300, '\xC3') + ".txt";
        return true;
    };
    const std::optional<std::string> path = Dialog_GetSaveFileName("Text|*.txt", "notes", "/tmp", "Save as");
    ASSERT_TRUE(path);
    // "/tmp/" is 5 bytes and ".txt" is 4, so the whole path is 309 bytes.
    EXPECT_EQ(path->size(), 5 + 300 + 4u);
    EXPECT_EQ(std::filesystem::current_path(), before);
    Dialog_Service.pickFile = [](const platform::FilePickerRequest&, std::string*) {
        EXPECT_EQ(chdir("/"), 0);
        return false;
    };
    EXPECT_FALSE(Dialog_GetOpenFileName("Text|*.txt", "", "", ""));
    EXPECT_EQ(std::filesystem::current_path(), before) << "restored after a cancel too";
}

}  // namespace
