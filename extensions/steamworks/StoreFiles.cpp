// Files of the stand-in's store that scripts name: the cloud files and the screenshots handed over,
// each in a folder of its own beside the store's file in the save area.
#include "StandIn.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

bool standin::SafeFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

std::string standin::StoreFolderFile(const char* folder, const std::string& name) {
    char path[4096];
    if (!s_runner.SavePath || !s_runner.SavePath(path, int32_t(sizeof path), folder)) return "";
    if (::mkdir(path, 0755) != 0 && errno != EEXIST) return "";
    return std::string(path) + "/" + name;
}

bool standin::ReadFileBytes(const std::string& path, size_t limit, std::string* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    bytes->clear();
    char block[4096];
    size_t got = 0;
    while (bytes->size() < limit && (got = std::fread(block, 1, std::min(sizeof block, limit - bytes->size()), file)) > 0) {
        bytes->append(block, got);
    }
    const bool read = std::ferror(file) == 0;
    std::fclose(file);
    return read;
}

// The temporary file stands beside the folder, not in it, so that it can be no file of the store.
bool standin::WriteFileBytes(const std::string& path, const std::string& bytes) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string temporary = path.substr(0, slash) + ".writing";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
