// The stand-in's cloud files: files of their own folder beside the store, within a quota. A file
// written is persisted at the next steam_update, or at once when it is shared. A name that would
// leave the folder is refused and touches no file.
#include "StandIn.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

using namespace standin;

namespace {

constexpr char kCloudFolder[] = "steamworks_cloud";
// The most files the list gives.
constexpr size_t kMaxListed = 1000;

std::set<std::string> s_unpersisted;  // written since the last update

struct CloudFile {
    std::string name;
    double size;
};

// The cloud file's path; "" for a name that is refused.
std::string CloudPath(const std::string& name) { return SafeFileName(name) ? StoreFolderFile(kCloudFolder, name) : ""; }

bool FileSize(const std::string& path, double* size) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    *size = double(info.st_size);
    return true;
}

// The folder's files in name order.
std::vector<CloudFile> CloudFiles() {
    std::vector<CloudFile> files;
    const std::string any = StoreFolderFile(kCloudFolder, "");
    DIR* folder = any.empty() ? nullptr : ::opendir(any.c_str());
    if (folder == nullptr) return files;
    while (const dirent* item = ::readdir(folder)) {
        double size = 0;
        if (SafeFileName(item->d_name) && FileSize(any + item->d_name, &size)) files.push_back({item->d_name, size});
    }
    ::closedir(folder);
    std::sort(files.begin(), files.end(), [](const CloudFile& a, const CloudFile& b) { return a.name < b.name; });
    if (files.size() > kMaxListed) files.resize(kMaxListed);
    return files;
}

double UsedBytes(const std::string& except) {
    double used = 0;
    for (const CloudFile& file : CloudFiles()) {
        if (file.name != except) used += file.size;
    }
    return used;
}

// Writes the bytes as the named cloud file when the name stays in the folder and the quota holds
// them besides the other files.
bool Store(const std::string& name, const std::string& bytes) {
    const std::string path = CloudPath(name);
    if (path.empty() || UsedBytes(name) + double(bytes.size()) > s_settings.cloudQuota) return false;
    if (!WriteFileBytes(path, bytes)) return false;
    s_unpersisted.insert(name);
    return true;
}

}  // namespace

void standin::Cloud_Start() { s_unpersisted.clear(); }

void standin::Cloud_Update() { s_unpersisted.clear(); }

STEAM_FUNCTION(steam_is_cloud_enabled_for_app) { SetReal(result, 1); }
STEAM_FUNCTION(steam_is_cloud_enabled_for_account) { SetReal(result, 1); }
STEAM_FUNCTION(steam_get_quota_total) { SetReal(result, s_settings.cloudQuota); }
STEAM_FUNCTION(steam_get_quota_free) { SetReal(result, std::max(0.0, s_settings.cloudQuota - UsedBytes(""))); }

// The first `length` bytes of the text, at most all of it.
STEAM_FUNCTION(steam_file_write) {
    const std::string text = TextArg(argc, args, 1);
    const double length = RealArg(argc, args, 2);
    const size_t count = length >= double(text.size()) ? text.size() : length > 0 ? size_t(length) : 0;
    SetReal(result, Store(TextArg(argc, args, 0), text.substr(0, count)) ? 1 : 0);
}
// Copies a file of the save area, named as the cloud files are, into the cloud file.
STEAM_FUNCTION(steam_file_write_file) {
    const std::string local = TextArg(argc, args, 1);
    char source[4096];
    std::string bytes;
    // One byte past the quota tells a file too large for it.
    const size_t limit = s_settings.cloudQuota > 0 ? size_t(s_settings.cloudQuota) + 1 : 1;
    const bool read = SafeFileName(local) && s_runner.SavePath && s_runner.SavePath(source, int32_t(sizeof source), local.c_str()) &&
                      ReadFileBytes(source, limit, &bytes);
    SetReal(result, read && Store(TextArg(argc, args, 0), bytes) ? 1 : 0);
}
STEAM_FUNCTION(steam_file_read) {
    std::string bytes;
    const std::string path = CloudPath(TextArg(argc, args, 0));
    const size_t limit = s_settings.cloudQuota > 0 ? size_t(s_settings.cloudQuota) : 0;
    if (path.empty() || !ReadFileBytes(path, limit, &bytes)) bytes.clear();
    // A text ends at its first 0 byte.
    SetText(result, bytes.c_str());
}
STEAM_FUNCTION(steam_file_exists) {
    double size = 0;
    SetReal(result, FileSize(CloudPath(TextArg(argc, args, 0)), &size) ? 1 : 0);
}
STEAM_FUNCTION(steam_file_size) {
    double size = 0;
    SetReal(result, FileSize(CloudPath(TextArg(argc, args, 0)), &size) ? size : 0);
}
STEAM_FUNCTION(steam_file_persisted) {
    const std::string name = TextArg(argc, args, 0);
    double size = 0;
    SetReal(result, FileSize(CloudPath(name), &size) && s_unpersisted.count(name) == 0 ? 1 : 0);
}
// Sharing needs the file in the cloud: it is persisted at once.
STEAM_FUNCTION(steam_file_share) {
    const std::string name = TextArg(argc, args, 0);
    double size = 0;
    const bool exists = FileSize(CloudPath(name), &size);
    if (exists) s_unpersisted.erase(name);
    SetReal(result, exists ? 1 : 0);
}
STEAM_FUNCTION(steam_file_delete) {
    const std::string name = TextArg(argc, args, 0);
    const std::string path = CloudPath(name);
    double size = 0;
    const bool removed = FileSize(path, &size) && std::remove(path.c_str()) == 0;
    if (removed) s_unpersisted.erase(name);
    SetReal(result, removed ? 1 : 0);
}
// An array of records, one per cloud file in name order: file_name and file_size.
STEAM_FUNCTION(steam_file_get_list) {
    const std::vector<CloudFile> files = CloudFiles();
    s_runner.MakeRealArray(&result, 0, nullptr);
    for (size_t i = 0; i < files.size(); ++i) {
        RValue record;
        record.real = 0;
        record.flags = 0;
        record.kind = 0;
        s_runner.StructCreate(&record);
        s_runner.StructAddString(&record, "file_name", files[i].name.c_str());
        s_runner.StructAddReal(&record, "file_size", files[i].size);
        s_runner.ArraySetValue(&result, &record, nullptr, int32_t(i));
        s_runner.FreeValue(&record);
    }
}
