/*
 * Calls the HTTP and secure map builtins by name and checks the events, files and buffers they
 * produce. A request builtin answers an id at once; the result comes later, when PumpEvents
 * processes the requests and the listener's action copies the event's map into events. A local
 * TestHttpServer supplies the answers and records what was sent, and can hold an answer back until
 * it is released. The secure map tests reuse the same fixture for its save folder and map helper,
 * saving maps and loading them back whole, damaged or made for another machine.
 */
#include "core/BuiltinWorld.h"
#include "core/objects/AsyncEvents.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/encodings/Base64.h"
#include "data/files/SavePaths.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "functions/HttpBuiltins.h"
#include "functions/SecureMapBuiltins.h"
#include "functions/ValueTexts.h"
#include "network/AsyncRequest.h"
#include "network/http/HttpRequest.h"
#include "platform/SystemInfo.h"
#include "platform/http/HttpTransfer.h"
#include "runtime/ValueBuilders.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using world::BuiltinWorld;
using world::ObjectOf;

// The script builtins that start HTTP requests and save maps to machine-bound files, called by
// name; HTTP events are read by a listener of Other 62.
class HttpBuiltinsTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        TestHttpServer::BypassProxies();
        // The process id in the name keeps test processes running at the same time out of each
        // other's folders; whatever an earlier process with that id left is removed first.
        saveArea_ = std::filesystem::temp_directory_path() / ("http_builtins_" + std::to_string(getpid()));
        std::filesystem::remove_all(saveArea_);
        std::filesystem::create_directories(saveArea_);
        SavePaths_SetSavePrefix(saveArea_.string() + "/");
        // The listener's single event is type 7, subtype 62, bound to handler 0, which is why the
        // action below goes into actions[0].
        ASSERT_TRUE(Load({ObjectOf("listener", {{7, 62, 0}})}, {world::RoomOf({0})}));
        Start();
        actions[0] = [this](TVObjectBase*) {
            // The event's map is copied to plain texts here, inside the event, so the tests do not
            // depend on the map living on afterwards.
            std::map<std::string, std::string> seen = MapTexts(Async_LoadMap);
            // Progress events are left out, so the length of events counts finished requests,
            // failed ones included.
            if (seen["status"] == "1") return;  // progress
            // response_headers holds the handle of a second map as text. Its entries join the same
            // record under a prefix, so X-Kind is found as "header X-Kind".
            for (const auto& [key, value] : MapTexts(std::atoi(seen["response_headers"].c_str()))) seen["header " + key] = value;
            events.push_back(seen);
        };
    }
    // Requests are discarded first, before the folder and the prefix they may write through go
    // away. Resetting the settings undoes a size limit set by a test.
    void TearDown() override {
        Async_DiscardRequests();
        HTTP_Settings() = HttpSettings{};
        SavePaths_SetSavePrefix("");
        std::filesystem::remove_all(saveArea_);
        BuiltinWorld::TearDown();
    }
    // Turns a map's keys and values into texts, stepping from each key to the next. A handle with
    // no map gives an empty result, not a failure.
    static std::map<std::string, std::string> MapTexts(int32_t map) {
        std::map<std::string, std::string> texts;
        if (const CDS_Map* found = DS_MapTable.Get(map))
            for (const DS_MapEntry* entry = found->FindFirst(); entry; entry = found->FindNext(&entry->key))
                texts[ValueTexts_Of(&entry->key)] = ValueTexts_Of(&entry->value);
        return texts;
    }
    // Count is the total since the test began, not a number of further events: PumpEvents(1)
    // followed by PumpEvents(2) waits for one more. Processing happens on this thread, with a
    // millisecond's sleep between passes and a limit of 60 seconds. The fatal assertion leaves
    // this method but not the calling test.
    void PumpEvents(size_t count) {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (events.size() < count) {
            ASSERT_LT(std::chrono::steady_clock::now(), bound) << "the HTTP events did not come";
            Async_ProcessRequests();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Answers the number a builtin returned, despite the name: a request id, a map handle, or -1
    // for a refusal.
    double Text(const char* name, std::vector<RValue> args) { return Call(name, nullptr, std::move(args)).real; }
    // Makes a map through the script builtins. All values are stored as strings, even numbers such
    // as "10", and the caller owns the handle.
    int32_t Map(std::initializer_list<std::pair<const char*, const char*>> pairs) {
        const auto map = int32_t(Real("ds_map_create", {}));
        for (const auto& [key, value] : pairs) Call("ds_map_add", nullptr, {RealValue(map), StringValue(key), StringValue(value)});
        return map;
    }

    std::filesystem::path saveArea_;
    std::vector<std::map<std::string, std::string>> events;
};

TEST_F(HttpBuiltinsTest, GetsDeliverTheirTextStatusAndHeaders) {
    TestHttpServer server;
    server.Answer("/page", TestHttpServer::Response(200, "hello", "X-Kind: page\r\n"));
    server.Answer("/missing", TestHttpServer::Response(404, "no page", "X-Kind: error\r\n"));
    const double page = Text("http_get", {StringValue(server.Url("/page").c_str())});
    const double missing = Text("http_get", {StringValue(server.Url("/missing").c_str())});
    PumpEvents(2);
    for (const auto& event : events) {
        // The two answers may arrive in either order, so each event is matched by id. The script's
        // own string builtin turns the number into the text form the event uses.
        const bool isPage = event.at("id") == ValueTexts_Of(&Call("string", {page}));
        EXPECT_EQ(event.at("id"), ValueTexts_Of(&Call("string", {isPage ? page : missing})));
        EXPECT_EQ(event.at("http_status"), isPage ? "200" : "404");
        EXPECT_EQ(event.at("result"), isPage ? "hello" : "no page");
        // A 404 still has status 0: status tells whether the transfer finished, http_status what
        // the server said.
        EXPECT_EQ(event.at("status"), "0");
        EXPECT_EQ(event.at("header X-Kind"), isPage ? "page" : "error");
    }
    EXPECT_EQ(ValueTexts_Of(&Call("http_get_request_crossorigin", {})), "");
}

TEST_F(HttpBuiltinsTest, OnlyHttpAndHttpsUrlsStartRequests) {
    // The scheme is matched as written, so HTTPS in capitals is refused along with ftp, file and
    // the empty text.
    for (const char* url : {"HTTPS://127.0.0.1:1/", "ftp://127.0.0.1:1/", "file:///etc/passwd", ""}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(Text("http_get", {StringValue(url)}), -1);
        EXPECT_EQ(Text("http_post_string", {StringValue(url), StringValue("a=1")}), -1);
        EXPECT_EQ(Text("http_get_file", {StringValue(url), StringValue("file.txt")}), -1);
        EXPECT_EQ(Text("http_request", {StringValue(url), StringValue("GET"), RealValue(-1), StringValue("")}), -1);
    }
    // An empty queue shows that the refused calls left no request behind, which the -1 alone would
    // not prove.
    EXPECT_EQ(AsyncRequestQueue, nullptr);
}

TEST_F(HttpBuiltinsTest, RequestsSendTheirBodiesAndHeaders) {
    TestHttpServer server;
    const std::string body(20, 'z');
    // The body has 20 bytes but the map's Content-Length says 10, so 10 are sent. The next request
    // repeats this in lower case to show that the header's name is recognised in both spellings.
    Text("http_request", {StringValue(server.Url("/exact").c_str()), StringValue("POST"),
                          RealValue(Map({{"Content-Length", "10"}})), StringValue(body.c_str())});
    Text("http_request", {StringValue(server.Url("/lower").c_str()), StringValue("POST"),
                          RealValue(Map({{"content-length", "10"}})), StringValue(body.c_str())});
    Text("http_post_string", {StringValue(server.Url("/form").c_str()), StringValue("name=value&b=2")});
    PumpEvents(3);
    // Requests can reach the server in another order than they were made, so they are looked up by
    // target.
    std::map<std::string, TestHttpServer::Request> byTarget;
    for (const auto& request : server.WaitForRequests(3)) byTarget[request.target] = request;
    EXPECT_EQ(byTarget["/exact"].body, std::string(10, 'z'));
    EXPECT_NE(byTarget["/exact"].head.find("Content-Length: 10\r\n"), std::string::npos);
    EXPECT_EQ(byTarget["/lower"].body, std::string(10, 'z'));
    EXPECT_NE(byTarget["/lower"].head.find("content-length: 10\r\n"), std::string::npos) << "the map's own text is kept";
    EXPECT_EQ(byTarget["/form"].method, "POST");
    EXPECT_EQ(byTarget["/form"].body, "name=value&b=2");
}

TEST_F(HttpBuiltinsTest, AnEmptyGrowBufferReceivesTheResponseUnlessItIsFreedFirst) {
    TestHttpServer server;
    server.Answer("/data", TestHttpServer::Response(200, "0123456789abcdef"));
    server.Answer("/late", TestHttpServer::Response(200, "late answer"), true);
    // A grow buffer of one byte with nothing written yet. Given as the body of a GET, it takes the
    // response, and grows to hold all 16 bytes.
    const auto kept = int32_t(Real("buffer_create", {1, 1, 1}));
    Text("http_request", {StringValue(server.Url("/data").c_str()), StringValue("GET"), RealValue(-1), RealValue(kept)});
    PumpEvents(1);
    // With a buffer as the target, result holds the byte count as text, not the body.
    EXPECT_EQ(events[0].at("result"), "16");
    EXPECT_EQ(events[0].at("contentLength"), "16");
    EXPECT_EQ(Buffer_Get(kept)->position, 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_Get(kept)->data), 16), "0123456789abcdef");

    const auto freed = int32_t(Real("buffer_create", {1, 1, 1}));
    Text("http_request", {StringValue(server.Url("/late").c_str()), StringValue("GET"), RealValue(-1), RealValue(freed)});
    // The count includes the /data request. Waiting for it makes sure the second request is under
    // way before its buffer is freed.
    server.WaitForRequests(2);
    Buffer_Free(freed);
    // The new buffer gets the same handle, so a request that remembered just the number would
    // write the late answer into it. The checks below show it stays untouched, while the request
    // still finishes with status 0.
    const auto successor = int32_t(Real("buffer_create", {4, 1, 1}));
    ASSERT_EQ(successor, freed) << "the new buffer takes the freed one's slot";
    server.Release("/late");
    PumpEvents(2);
    EXPECT_EQ(events[1].at("status"), "0");
    EXPECT_EQ(Buffer_Get(successor)->position, 0) << "the answer lands nowhere";
    EXPECT_EQ(Buffer_Get(successor)->usedSize, 0);
    Buffer_Free(kept);
    Buffer_Free(successor);
}

TEST_F(HttpBuiltinsTest, AFileDownloadMakesItsFolderAtOnceAndHoldsTheBody) {
    TestHttpServer server;
    // The answer is held back, so the folder found below cannot have been made by the arrival of
    // the body.
    server.Answer("/file", TestHttpServer::Response(200, "file body"), true);
    Text("http_get_file", {StringValue(server.Url("/file").c_str()), StringValue("new/folder/got.txt")});
    EXPECT_TRUE(std::filesystem::is_directory(saveArea_ / "new/folder")) << "made when the request is";
    server.Release("/file");
    PumpEvents(1);
    EXPECT_EQ(events[0].at("status"), "0");
    std::ifstream file(saveArea_ / "new/folder/got.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "file body");
}

TEST_F(HttpBuiltinsTest, HostileHeadersAndAnswersGiveFailedOrCleanRequests) {
    // Sets the limit below the 2000 bytes that /big answers, so that request fails. TearDown puts
    // the default settings back.
    HTTP_Settings().maxResponseBytes = 1000;
    TestHttpServer server;
    server.Answer("/big", TestHttpServer::Response(200, std::string(2000, 'b')));
    server.Answer("/closed", "");
    server.Answer("/malformed", "NOT-HTTP\r\n\r\n");
    const int32_t destroyed = Map({{"X-Gone", "1"}});
    // The handle is kept after the map is gone and used as a header map below: the request goes
    // out without those headers and succeeds.
    Call("ds_map_destroy", {double(destroyed)});
    // Each case pairs a target and header map with the status its event must carry: a bad header
    // entry costs that entry alone, while an unusable answer fails the request with -1.
    struct Case {
        const char* target;
        int32_t headers;
        const char* status;
    } cases[] = {
        {"/injected", Map({{"X-Value", "a\r\nX-Injected: 1"}, {"X-Fine", "1"}}), "0"},
        {"/colon", Map({{"X-Bad:Key", "1"}, {"X-Fine", "1"}}), "0"},
        {"/destroyed", destroyed, "0"},
        {"/big", -1, "-1"},
        {"/closed", -1, "-1"},
        {"/malformed", -1, "-1"},
    };
    // Maps each request's id text to its case, since the events may come in any order. The
    // pointers stay valid because the array outlives the map.
    std::map<std::string, const Case*> byId;
    for (const Case& c : cases) {
        const double id = Text("http_request", {StringValue(server.Url(c.target).c_str()), StringValue("GET"),
                                                RealValue(c.headers), StringValue("")});
        byId[ValueTexts_Of(&Call("string", {id}))] = &c;
    }
    PumpEvents(std::size(cases));
    for (const auto& event : events) {
        const Case& c = *byId.at(event.at("id"));
        EXPECT_EQ(event.at("status"), c.status) << c.target;
    }
    // All six requests are expected at the server, the failing ones too, because their failures
    // come from the answers.
    for (const auto& request : server.WaitForRequests(std::size(cases))) {
        // An entry whose value holds a line break is left out whole, not cut at the break, so
        // neither of its lines is sent.
        EXPECT_EQ(request.head.find("X-Injected"), std::string::npos) << request.target;
        EXPECT_EQ(request.head.find("X-Bad"), std::string::npos) << request.target;
        EXPECT_EQ(request.head.find("X-Gone"), std::string::npos) << request.target;
        if (request.target == "/injected" || request.target == "/colon") {
            EXPECT_NE(request.head.find("X-Fine: 1\r\n"), std::string::npos) << "the sound entries are still sent";
        }
    }
}

// Secure maps: the machine's tag, then the JSON text and its zero byte in Base64.
class SecureMapTest : public HttpBuiltinsTest {
protected:
    // Reads in binary, so the bytes compared are exactly the ones saved. A file that cannot be
    // opened gives an empty string.
    std::string ReadFile(const char* name) {
        std::ifstream file(saveArea_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a load reads it.
    void WriteFile(const char* name, const std::string& bytes) {
        std::ofstream(saveArea_ / name, std::ios::binary) << bytes;
    }
    // Hides the base's Load, which takes objects and rooms, within this class. SetUp is a member
    // of the parent fixture and still calls the other one.
    double Load(const char* name) { return Text("ds_map_secure_load", {StringValue(name)}); }
};

TEST_F(SecureMapTest, AMapComesBackWithANewNestedListOnTheSameMachine) {
    const int32_t map = Map({{"name", "potion"}});
    Call("ds_map_add", nullptr, {RealValue(map), StringValue("count"), RealValue(3)});
    const auto list = int32_t(Real("ds_list_create", {}));
    Call("ds_list_add", {double(list), 7, 8});
    // Added as a list and not as a plain number, so the list's contents are saved with the map.
    // Loading then builds a new list and stores its handle under the same key.
    Call("ds_map_add_list", nullptr, {RealValue(map), StringValue("items"), RealValue(list)});
    Text("ds_map_secure_save", {RealValue(map), StringValue("save.dat")});

    const std::string file = ReadFile("save.dat");
    ASSERT_GT(file.size(), 80u);
    // The first 80 characters are the tag for this machine's id, written in lower-case hex; the
    // Base64 text begins directly after them.
    EXPECT_EQ(file.substr(0, 80), DS_SecureMachineTag(platform::SystemInfo_MachineId()));
    EXPECT_EQ(file.substr(0, 80).find_first_not_of("0123456789abcdef"), std::string::npos);
    // Ample room: Base64 turns 4 characters into 3 bytes, so the decoded text is shorter than the
    // file.
    std::vector<uint8_t> decoded(file.size(), 0);
    const int32_t count = Base64_Decode(file.c_str() + 80, int32_t(decoded.size()), decoded.data(), false);
    ASSERT_GT(count, 0);
    // The encoded length includes the terminating zero, which also lets the decoded bytes be read
    // as a C string in the next check.
    EXPECT_EQ(decoded[size_t(count) - 1], 0) << "the JSON text's zero byte is saved";
    EXPECT_NE(std::string(reinterpret_cast<const char*>(decoded.data())).find("\"potion\""), std::string::npos);

    const auto loaded = int32_t(Load("save.dat"));
    ASSERT_GE(loaded, 0);
    EXPECT_NE(loaded, map);
    EXPECT_EQ(ValueTexts_Of(&Call("ds_map_find_value", nullptr, {RealValue(loaded), StringValue("name")})), "potion");
    EXPECT_EQ(Call("ds_map_find_value", nullptr, {RealValue(loaded), StringValue("count")}).real, 3);
    const auto loadedList = int32_t(Call("ds_map_find_value", nullptr, {RealValue(loaded), StringValue("items")}).real);
    // The first list still exists here, so a different handle proves that the contents were copied
    // and not shared.
    EXPECT_NE(loadedList, list) << "a new list";
    EXPECT_EQ(Real("ds_list_size", {double(loadedList)}), 2);
    EXPECT_EQ(Real("ds_list_find_value", {double(loadedList), 1}), 8);

    Call("ds_map_destroy", {double(map)});
    // Saves through a handle whose map is already destroyed. This writes a valid file that loads
    // as a map of size 0 instead of failing.
    Text("ds_map_secure_save", {RealValue(map), StringValue("gone.dat")});
    const auto empty = int32_t(Load("gone.dat"));
    ASSERT_GE(empty, 0) << "a destroyed map saves as an empty one";
    EXPECT_EQ(Real("ds_map_size", {double(empty)}), 0);
}

TEST_F(SecureMapTest, BuffersHoldTheTextAtTheirPosition) {
    const int32_t map = Map({{"key", "value"}});
    const auto buffer = int32_t(Real("buffer_create", {16, 1, 1}));
    // Starting at 10 in a 16-byte grow buffer shows that the save begins at the current position
    // and enlarges the buffer as needed.
    Call("buffer_seek", {double(buffer), 0, 10});
    Text("ds_map_secure_save_buffer", {RealValue(map), RealValue(buffer)});
    const std::string text = DS_SecureMapText(map, platform::SystemInfo_MachineId());
    // The position moves by exactly the length of the text, so no zero byte is added after it.
    EXPECT_EQ(Buffer_Get(buffer)->position, 10 + int32_t(text.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Buffer_Get(buffer)->data) + 10, text.size()), text);
    // The save left the position behind the text, so it has to go back to 10 before the load,
    // which reads from the position.
    Call("buffer_seek", {double(buffer), 0, 10});
    const auto loaded = int32_t(Text("ds_map_secure_load_buffer", {RealValue(buffer)}));
    ASSERT_GE(loaded, 0);
    EXPECT_EQ(ValueTexts_Of(&Call("ds_map_find_value", nullptr, {RealValue(loaded), StringValue("key")})), "value");
    Buffer_Free(buffer);
}

// Every damaged text goes through both loaders, file and buffer, and each must answer -1 without
// leaving a map behind.
TEST_F(SecureMapTest, DamagedOrForeignTextsLoadAsMinusOne) {
    const int32_t map = Map({{"key", "value"}});
    const std::string good = DS_SecureMapText(map, platform::SystemInfo_MachineId());
    const std::string tag = good.substr(0, 80);
    std::string changed = good;
    // Picks a character that is sure to differ from the one there, while keeping it a valid hex
    // digit, so the tag alone is what fails.
    changed[0] = changed[0] == 'a' ? 'b' : 'a';
    char notJson[64];
    // The 10 bytes are the 9 characters of the unfinished JSON and its zero byte. With the correct
    // tag in front, this text gets as far as the JSON parser.
    Base64_Encode(reinterpret_cast<const uint8_t*>("{ \"key\": "), 10, notJson, sizeof notJson);
    // The limit leaves 10 bytes above the good text, so the case that appends 20 characters goes
    // over it by 10.
    g_SecureMapMaxBytes = int64_t(good.size()) + 10;
    // The middle cut keeps an odd number of Base64 characters: 24 of them would give 24 / 2 + 1 =
    // 13, which ends inside a group of four.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"another machine", DS_SecureMapText(map, "another-machine-identifier")},
        {"first character changed", changed},
        {"shorter than the tag", tag.substr(0, 79)},
        {"Base64 cut in the middle", good.substr(0, 80 + (good.size() - 80) / 2 + 1)},
        {"JSON that does not parse", tag + notJson},
        {"above the size cap", good + std::string(20, 'A')},
        {"empty", ""},
    };
    int32_t highest, slots;
    // Taken after the test's own map is made, so the same number at the end means that none of the
    // failed loads kept a new one.
    const int32_t mapsBefore = DS_GetMapUsage(&highest, &slots);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("bad.dat", c.bytes);
        EXPECT_EQ(Load("bad.dat"), -1);
        // The buffer gets at least one byte even for the empty text, and nothing is written in
        // that case.
        const auto buffer = int32_t(Real("buffer_create", {double(std::max<size_t>(c.bytes.size(), 1)), 1, 1}));
        if (!c.bytes.empty()) Buffer_WriteArray(buffer, reinterpret_cast<const uint8_t*>(c.bytes.data()), int(c.bytes.size()));
        // Writing may have moved the position, so it is put at the start of the text before the
        // load.
        Call("buffer_seek", {double(buffer), 0, 0});
        EXPECT_EQ(Text("ds_map_secure_load_buffer", {RealValue(buffer)}), -1);
        Call("buffer_delete", {double(buffer)});
    }
    EXPECT_EQ(DS_GetMapUsage(&highest, &slots), mapsBefore) << "no map is made";
    // The limit is a global that outlives the test, so it is set to 64 MiB again: 64 << 20 is
    // 67108864 bytes.
    g_SecureMapMaxBytes = int64_t(64) << 20;
}

}  // namespace
