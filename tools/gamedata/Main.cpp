// The game-data tool. "gamedata build SOURCES LISTING OUTPUT" compiles the text sources of a game
// into OUTPUT/data.win and OUTPUT/i18n/; "gamedata dump FILE" prints a data file; "gamedata roomcode
// ROOMCC OUTPUT" writes the C++ source of each room's creation code into OUTPUT/<room>.cpp;
// "gamedata image RECIPE WIDTH HEIGHT COLOUR TEXT OUTPUT" writes frame 0 of a recipe as a PNG file;
// "gamedata skeleton SOURCES LISTING ROOM" writes SOURCES/rooms/NNN-Name.room to start a level room
// that has no file yet (ROOM is its name or index).
#include "gamedata/Compile.h"
#include "gamedata/Dump.h"
#include "gamedata/GameSource.h"
#include "gamedata/Images.h"
#include "gamedata/Locales.h"
#include "gamedata/RoomCode.h"
#include "gamedata/RoomSkeleton.h"
#include "gamedata/SourceError.h"
#include "gamedata/Sounds.h"
#include "gamedata/ogg/OggEncoder.h"
#include "platform/images/PngEncoder.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: gamedata build <sources> <script listing> <output folder>\n"
                         "       gamedata dump <data file>\n"
                         "       gamedata roomcode <room creation code file> <output folder>\n"
                         "       gamedata image <recipe> <width> <height> <#RRGGBB> <text> <output png>\n"
                         "       gamedata skeleton <sources> <script listing> <room name or index>\n");
    return 2;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

int Build(const std::string& sources, const std::string& listing, const std::filesystem::path& output) {
    gamedata::InstallOggEncoder(gamedata::EncodeOgg);
    try {
        const gamedata::GameSource game = gamedata::LoadGameSource(sources, listing);
        std::vector<std::pair<std::filesystem::path, std::vector<uint8_t>>> files = {
            {output / "data.win", gamedata::CompileGame(game)}};
        for (const auto& [name, text] : gamedata::BuildLocaleFiles(sources)) {
            files.push_back({output / "i18n" / name, std::vector<uint8_t>(text.begin(), text.end())});
        }
        for (const auto& [path, bytes] : files) {
            std::error_code error;
            std::filesystem::create_directories(path.parent_path(), error);
            if (!WriteFile(path, bytes)) {
                std::fprintf(stderr, "%s: cannot write\n", path.c_str());
                return 1;
            }
        }
        return 0;
    } catch (const gamedata::SourceError& fault) {
        std::fprintf(stderr, "%s\n", fault.what());
        return 1;
    }
}

// A file is rewritten only when its text changes, so that an unchanged room compiles nothing.
int GenerateRoomCode(const std::string& roomCode, const std::filesystem::path& output) {
    try {
        std::error_code error;
        std::filesystem::create_directories(output, error);
        for (const auto& [room, text] : gamedata::GenerateRoomCode(gamedata::LoadRoomCodeFile(roomCode))) {
            const std::filesystem::path path = output / (room + ".cpp");
            std::ifstream in(path, std::ios::binary);
            const std::string old{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (old == text) continue;
            if (!WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()))) {
                std::fprintf(stderr, "%s: cannot write\n", path.c_str());
                return 1;
            }
        }
        return 0;
    } catch (const gamedata::SourceError& fault) {
        std::fprintf(stderr, "%s\n", fault.what());
        return 1;
    }
}

// A room file is never overwritten: the skeleton goes only where no room file is yet.
int WriteRoomSkeleton(const std::string& sources, const std::string& listing, const std::string& room) {
    try {
        const gamedata::RoomSkeleton skeleton = gamedata::MakeRoomSkeleton(gamedata::LoadGameSource(sources, listing), room);
        const std::filesystem::path path = std::filesystem::path(sources) / "rooms" / skeleton.fileName;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
            return 1;
        }
        size_t written = 0;
        while (written < skeleton.text.size()) {
            const ssize_t n = write(fd, skeleton.text.data() + written, skeleton.text.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            written += size_t(n);
        }
        if (close(fd) != 0 || written != skeleton.text.size()) {
            std::fprintf(stderr, "%s: cannot write\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
        return 0;
    } catch (const gamedata::SourceError& fault) {
        std::fprintf(stderr, "%s\n", fault.what());
        return 1;
    }
}

// The largest data file read: the runner's own reader takes none larger.
constexpr uint64_t kLargestDataFile = INT32_MAX;

// The whole plain file, read by its size and never past it; false with the reason otherwise. A
// folder, a device or a FIFO is refused before anything is read (opening does not wait for a
// FIFO's writer).
bool ReadDataFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& reason) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        reason = S_ISDIR(info.st_mode) ? "is a folder, not a data file" : "is not a plain file (a device, FIFO or socket)";
    } else if (uint64_t(info.st_size) > kLargestDataFile) {
        reason = "is " + std::to_string(info.st_size) + " bytes, larger than any data file (" +
                 std::to_string(kLargestDataFile) + ")";
    } else {
        bytes.resize(size_t(info.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n < 0) reason = std::strerror(errno);
                break;
            }
            got += size_t(n);
        }
        bytes.resize(got);  // a file that shrank while it was read is short, and refused as such
    }
    close(fd);
    return reason.empty();
}

int Dump(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadDataFile(path, bytes, reason)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), reason.c_str());
        return 1;
    }
    std::string out, error;
    const bool whole = gamedata::DumpDataFile(bytes, out, error);
    std::fputs(out.c_str(), stdout);
    if (!whole) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

// An image for a file that the game reads at run time rather than from its data file.
int WriteRecipeImage(char** argv) {
    gamedata::Recipe recipe;
    uint32_t colour = 0;
    char* end = nullptr;
    const long width = std::strtol(argv[3], &end, 10), height = *end ? 0 : std::strtol(argv[4], &end, 10);
    constexpr long kLargestSide = 4096;
    if (!gamedata::ParseRecipe(argv[2], recipe) || !gamedata::ParseColour(argv[5], colour) || *end || width < 1 ||
        height < 1 || width > kLargestSide || height > kLargestSide) {
        return Usage();
    }
    const gamedata::Image image = gamedata::DrawRecipe(recipe, int32_t(width), int32_t(height), colour, 0, 1, argv[6]);
    if (!platform::Png_WriteRgbaFile(argv[7], uint32_t(image.width), uint32_t(image.height), image.rgba.data())) {
        std::fprintf(stderr, "%s: cannot write\n", argv[7]);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "build" && argc == 5) return Build(argv[2], argv[3], argv[4]);
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    if (command == "roomcode" && argc == 4) return GenerateRoomCode(argv[2], argv[3]);
    if (command == "image" && argc == 8) return WriteRecipeImage(argv);
    if (command == "skeleton" && argc == 5) return WriteRoomSkeleton(argv[2], argv[3], argv[4]);
    return Usage();
}
