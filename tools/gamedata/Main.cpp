// The game-data tool. "gamedata build SOURCES LISTING OUTPUT" compiles the text sources of a game
// into OUTPUT/data.win and OUTPUT/i18n/; "gamedata dump FILE" prints a data file.
#include "gamedata/Compile.h"
#include "gamedata/Dump.h"
#include "gamedata/GameSource.h"
#include "gamedata/Locales.h"
#include "gamedata/SourceError.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: gamedata build <sources> <script listing> <output folder>\n"
                         "       gamedata dump <data file>\n");
    return 2;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

int Build(const std::string& sources, const std::string& listing, const std::filesystem::path& output) {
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

int Dump(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", path.c_str());
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out, error;
    const bool whole = gamedata::DumpDataFile(bytes, out, error);
    std::fputs(out.c_str(), stdout);
    if (!whole) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "build" && argc == 5) return Build(argv[2], argv[3], argv[4]);
    if (command == "dump" && argc == 3) return Dump(argv[2]);
    return Usage();
}
