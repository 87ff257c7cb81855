// The stand-in's workshop: items made by the user in this session and, when a switch asks for
// them, items of other players that the user has subscribed to. A subscribed item is installed in
// a folder of its own in the save area; the user's item is installed from the content folder that
// its update names, copied when the update is submitted. Every folder and file named by a script
// is a path relative to the save area whose parts each stay inside it.
#include "StandIn.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

using namespace standin;

namespace {

constexpr int64_t kFirstItem = 2000;
constexpr size_t kMaxContentFiles = 64;
constexpr size_t kMaxContentBytes = 16u << 20;
constexpr double kQueryKindAll = 1, kQueryKindUser = 2;

struct WorkshopItem {
    std::string title, description, content, preview;
    double visibility = 0;
    bool own = false, subscribed = false;
    int madeUp = 0;  // the number of another player's item, from 1; 0 for the user's
};

std::map<int64_t, WorkshopItem> s_items;
int64_t s_nextItem = kFirstItem;
// An update in progress: the item that it fills in, by its handle.
std::map<double, int64_t> s_updates;
// A query made and not yet sent: whether it asks for all items or the user's own, by its handle.
std::map<double, double> s_queries;
double s_nextHandle = 1;

// A path below the save area named by a script: parts that are each a plain name.
bool SafeRelativePath(const std::string& path) {
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        if (!SafeFileName(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start))) return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

std::string SavePathOf(const std::string& relative) {
    char path[4096];
    if (!SafeRelativePath(relative) || !s_runner.SavePath || !s_runner.SavePath(path, int32_t(sizeof path), relative.c_str())) {
        return "";
    }
    return path;
}

std::string InstallFolderName(int64_t item) { return "steamworks_workshop_" + std::to_string(item); }
// The item's install folder, made when missing; "" when it cannot be.
std::string InstallFolder(int64_t item) {
    const std::string file = StoreFolderFile(InstallFolderName(item).c_str(), "");
    return file.empty() ? file : file.substr(0, file.size() - 1);
}

void RemoveInstallFolder(int64_t item) {
    const std::string folder = InstallFolder(item);
    if (folder.empty()) return;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (SafeFileName(entry->d_name)) ::unlink((folder + "/" + entry->d_name).c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(folder.c_str());
}

// Copies the plain files of the content folder (not its sub-folders) into the install folder;
// false when the folder cannot be read or holds more than the bounds allow.
bool Install(int64_t item, const std::string& content) {
    const std::string source = SavePathOf(content), target = InstallFolder(item);
    DIR* dir = source.empty() || target.empty() ? nullptr : ::opendir(source.c_str());
    if (dir == nullptr) return false;
    bool whole = true;
    size_t files = 0, bytesTotal = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string path = source + "/" + entry->d_name;
        struct stat info {};
        if (!SafeFileName(entry->d_name) || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        std::string bytes;
        whole = whole && ++files <= kMaxContentFiles && ReadFileBytes(path, kMaxContentBytes + 1, &bytes) &&
                (bytesTotal += bytes.size()) <= kMaxContentBytes && WriteFileBytes(target + "/" + entry->d_name, bytes);
        if (!whole) break;
    }
    ::closedir(dir);
    return whole;
}

WorkshopItem* ItemOf(int argc, RValue* args) {
    const auto found = argc > 0 ? s_items.find(s_runner.ToInt64(&args[0])) : s_items.end();
    return found == s_items.end() ? nullptr : &found->second;
}

WorkshopItem* UpdatedItem(int argc, RValue* args) {
    const auto update = s_updates.find(RealArg(argc, args, 0));
    if (update == s_updates.end()) return nullptr;
    const auto item = s_items.find(update->second);
    return item == s_items.end() ? nullptr : &item->second;
}

double Answer(const char* event, int64_t item, bool success) {
    return Request([event, item, success](int32_t map, double id) {
        AddReal(map, "id", id);
        AddText(map, "event_type", event);
        AddReal(map, "result", success && !s_settings.failAnswers ? 1 : 2);
        AddId(map, "published_file_id", item);
    });
}

double NewHandle() { return s_nextHandle++; }

}  // namespace

void standin::Workshop_Start() {
    s_items.clear();
    s_updates.clear();
    s_queries.clear();
    s_nextItem = kFirstItem;
    for (int i = 0; i < s_settings.workshopItems; ++i) {
        const int64_t id = s_nextItem++;
        WorkshopItem& item = s_items[id];
        item.title = "Item of another player " + std::to_string(i + 1);
        item.subscribed = true;
        item.madeUp = i + 1;
    }
}

STEAM_FUNCTION(steam_ugc_create_item) {
    const int64_t id = s_nextItem++;
    s_items[id].own = true;
    SetReal(result, Request([id](int32_t map, double request) {
        AddReal(map, "id", request);
        AddText(map, "event_type", "ugc_create_item");
        AddReal(map, "result", s_settings.failAnswers ? 2 : 1);
        AddReal(map, "legal_agreement_required", 0);
        AddId(map, "published_file_id", id);
    }));
}
STEAM_FUNCTION(steam_ugc_start_item_update) {
    RValue* item = argc > 1 ? &args[1] : nullptr;
    const int64_t id = item ? s_runner.ToInt64(item) : 0;
    if (!s_items.contains(id) || !s_items[id].own) {
        SetReal(result, -1);
        return;
    }
    const double handle = NewHandle();
    s_updates[handle] = id;
    SetReal(result, handle);
}
// The setters answer whether the update is known and, for a path, whether it stays in the save area.
STEAM_FUNCTION(steam_ugc_set_item_title) {
    WorkshopItem* item = UpdatedItem(argc, args);
    if (item) item->title = TextArg(argc, args, 1);
    SetReal(result, item ? 1 : 0);
}
STEAM_FUNCTION(steam_ugc_set_item_description) {
    WorkshopItem* item = UpdatedItem(argc, args);
    if (item) item->description = TextArg(argc, args, 1);
    SetReal(result, item ? 1 : 0);
}
STEAM_FUNCTION(steam_ugc_set_item_visibility) {
    WorkshopItem* item = UpdatedItem(argc, args);
    if (item) item->visibility = RealArg(argc, args, 1);
    SetReal(result, item ? 1 : 0);
}
STEAM_FUNCTION(steam_ugc_set_item_tags) { SetReal(result, UpdatedItem(argc, args) && argc > 1 && s_runner.ArrayLength(&args[1]) >= 0 ? 1 : 0); }
STEAM_FUNCTION(steam_ugc_set_item_content) {
    WorkshopItem* item = UpdatedItem(argc, args);
    const std::string folder = TextArg(argc, args, 1);
    const bool safe = item && SafeRelativePath(folder);
    if (safe) item->content = folder;
    SetReal(result, safe ? 1 : 0);
}
STEAM_FUNCTION(steam_ugc_set_item_preview) {
    WorkshopItem* item = UpdatedItem(argc, args);
    const std::string file = TextArg(argc, args, 1);
    const bool safe = item && SafeRelativePath(file);
    if (safe) item->preview = file;
    SetReal(result, safe ? 1 : 0);
}
// The content is installed now; the answer says whether it could be.
STEAM_FUNCTION(steam_ugc_submit_item_update) {
    const auto update = s_updates.find(RealArg(argc, args, 0));
    if (update == s_updates.end()) {
        SetReal(result, -1);
        return;
    }
    const int64_t id = update->second;
    s_updates.erase(update);
    const auto item = s_items.find(id);
    const bool installed = item != s_items.end() && (item->second.content.empty() || Install(id, item->second.content));
    SetReal(result, Answer("ugc_update_item", id, installed));
}
STEAM_FUNCTION(steam_ugc_create_query_all) {
    const double handle = NewHandle();
    s_queries[handle] = kQueryKindAll;
    SetReal(result, handle);
}
STEAM_FUNCTION(steam_ugc_create_query_user) {
    const double handle = NewHandle();
    s_queries[handle] = kQueryKindUser;
    SetReal(result, handle);
}
// Answers "ugc_query" with the items asked for, in the order they were made.
STEAM_FUNCTION(steam_ugc_send_query) {
    const auto query = s_queries.find(RealArg(argc, args, 0));
    if (query == s_queries.end()) {
        SetReal(result, -1);
        return;
    }
    const bool userOnly = query->second == kQueryKindUser;
    s_queries.erase(query);
    SetReal(result, Request([userOnly](int32_t map, double id) {
        AddReal(map, "id", id);
        AddText(map, "event_type", "ugc_query");
        AddReal(map, "result", 1);
        const int32_t list = s_runner.ListCreate();
        double count = 0;
        for (const auto& [item, data] : s_items) {
            if (userOnly && !data.own) continue;
            const int32_t entry = s_runner.CreateMapFromPairs(0);
            AddId(entry, "published_file_id", item);
            AddText(entry, "title", data.title);
            AddText(entry, "description", data.description);
            AddReal(entry, "handle_preview_file", double(item));
            s_runner.ListAddMap(list, entry);
            ++count;
        }
        s_runner.MapAddList(map, "results_list", list);
        AddReal(map, "num_results", count);
        AddReal(map, "total_matching", count);
        AddReal(map, "cached_data", 0);
    }));
}
STEAM_FUNCTION(steam_ugc_subscribe_item) {
    WorkshopItem* item = ItemOf(argc, args);
    const int64_t id = argc > 0 ? s_runner.ToInt64(&args[0]) : 0;
    if (item) item->subscribed = true;
    SetReal(result, item ? Answer("ugc_subscribe_item", id, true) : -1);
}
STEAM_FUNCTION(steam_ugc_unsubscribe_item) {
    WorkshopItem* item = ItemOf(argc, args);
    const int64_t id = argc > 0 ? s_runner.ToInt64(&args[0]) : 0;
    if (item) item->subscribed = false;
    SetReal(result, item ? Answer("ugc_unsubscribe_item", id, true) : -1);
}
STEAM_FUNCTION(steam_ugc_num_subscribed_items) {
    SetReal(result, double(std::count_if(s_items.begin(), s_items.end(), [](const auto& item) { return item.second.subscribed; })));
}
// Fills the script's list with the subscribed items' ids.
STEAM_FUNCTION(steam_ugc_get_subscribed_items) {
    const int32_t list = argc > 0 ? s_runner.ToInt32(&args[0]) : -1;
    for (const auto& [id, item] : s_items) {
        if (item.subscribed && list >= 0) s_runner.ListAddInt64(list, id);
    }
    SetReal(result, list >= 0 ? 1 : 0);
}
// Fills the script's map; false for an item that is not subscribed.
STEAM_FUNCTION(steam_ugc_get_item_install_info) {
    WorkshopItem* item = ItemOf(argc, args);
    const int32_t map = argc > 1 ? s_runner.ToInt32(&args[1]) : -1;
    const std::string folder = item && item->subscribed && map >= 0 ? InstallFolder(s_runner.ToInt64(&args[0])) : "";
    // Another player's item is installed when first asked about: the save area is only known
    // once the game runs.
    if (!folder.empty() && item->madeUp > 0) {
        WriteFileBytes(folder + "/item.txt", "Made-up item " + std::to_string(item->madeUp) + "\n");
    }
    if (!folder.empty()) {
        AddText(map, "folder", folder);
        AddReal(map, "size_on_disk", 0);
        AddReal(map, "legacy_item", 0);
    }
    SetReal(result, folder.empty() ? 0 : 1);
}
STEAM_FUNCTION(steam_ugc_get_item_update_info) {
    WorkshopItem* item = ItemOf(argc, args);
    const int32_t map = argc > 1 ? s_runner.ToInt32(&args[1]) : -1;
    const bool known = item && item->subscribed && map >= 0;
    if (known) {
        AddReal(map, "bytes_downloaded", 0);
        AddReal(map, "bytes_total", 0);
    }
    SetReal(result, known ? 1 : 0);
}
STEAM_FUNCTION(steam_ugc_request_item_details) {
    WorkshopItem* item = ItemOf(argc, args);
    if (!item) {
        SetReal(result, -1);
        return;
    }
    const int64_t id = s_runner.ToInt64(&args[0]);
    const WorkshopItem copy = *item;
    SetReal(result, Request([id, copy](int32_t map, double request) {
        AddReal(map, "id", request);
        AddText(map, "event_type", "ugc_item_details");
        AddReal(map, "result", 1);
        AddId(map, "published_file_id", id);
        AddText(map, "title", copy.title);
        AddText(map, "description", copy.description);
        AddReal(map, "visibility", copy.visibility);
    }));
}
// Only the user's own items can be deleted; their install folder goes with them.
STEAM_FUNCTION(steam_ugc_delete_item) {
    WorkshopItem* item = ItemOf(argc, args);
    const int64_t id = argc > 0 ? s_runner.ToInt64(&args[0]) : 0;
    const bool own = item && item->own;
    if (own) {
        s_items.erase(id);
        RemoveInstallFolder(id);
    }
    SetReal(result, Answer("ugc_item_deleted", id, own));
}
