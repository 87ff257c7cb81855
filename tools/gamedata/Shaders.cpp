/*
 * Gathers a game's shader source pairs from its shaders folder and turns them into the records of
 * the shader table. LoadShaders checks the file names, reads both texts of each pair and appends
 * them to game.shaders. BuildShaders then builds that list into a table whose positions are the
 * shader indices, so LoadShaders has to run first. Bad names, missing files and faulty source text
 * all surface as a SourceError.
 */
#include "gamedata/Shaders.h"

#include "datafile/ShaderBlob.h"
#include "gamedata/SourceError.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gamedata {

namespace {

// The type word of every shader: GLSL text for the display device. Not 1, the type whose
// matrices are transposed on upload: the device reads the runner's matrices as they are.
constexpr int32_t kShaderType = 2;
// BuildShaders fills the table up to the highest index, so this limit keeps the loaded shaders'
// table to 4096 entries.
constexpr int32_t kMaxIndex = 4095;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError(path, 1, "cannot read the file");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

datafile::ShaderDef BuildShader(const std::string& name, const std::string& vertex, const std::string& pixel,
                                const std::string& vertexPath, const std::string& pixelPath) {
    datafile::ShaderDef d;
    d.name = name;
    d.type = kShaderType;
    datafile::ShaderStage vs, ps;
    std::string error;
    int line = 1;
    // The vertex stage goes first, so a pair with faults in both stages reports only the vertex
    // one.
    if (!datafile::BuildShaderStage(vertex, true, vs, error, line)) throw SourceError(vertexPath, line, error);
    if (!datafile::BuildShaderStage(pixel, false, ps, error, line)) throw SourceError(pixelPath, line, error);
    d.vertexBlob = vs.blob;
    d.pixelBlob = ps.blob;
    d.attributes = vs.inputs;
    return d;
}

}  // namespace

void LoadShaders(GameSource& game) {
    const std::filesystem::path folder = std::filesystem::path(game.directory) / "shaders";
    std::vector<std::string> paths;
    std::error_code error;
    // With the error code overload a missing folder gives an empty range instead of an exception:
    // a game without shaders is valid.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".vsh") paths.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting makes the first reported fault the same on each run.
    // The order is that of text, with 10-a.vsh before 2-b.vsh, so the list is not in index order.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        const std::string stem = std::filesystem::path(path).stem().string();
        const size_t dash = stem.find('-');
        ShaderSource s;
        // One to four digits, a dash and a non-empty name: "12-shd_blur" gives index 12 and name
        // "shd_blur". The digit limit also keeps std::stoi from overflowing.
        if (dash == 0 || dash == std::string::npos || dash > 4 || stem.find_first_not_of("0123456789") != dash ||
            dash + 1 == stem.size()) {
            throw SourceError(path, 1, "a shader file is named <index>-<name>.vsh");
        }
        s.index = std::stoi(stem.substr(0, dash));
        s.name = stem.substr(dash + 1);
        if (s.index > kMaxIndex) throw SourceError(path, 1, "shader index " + std::to_string(s.index) + " is out of range");
        // Different file names can give the same index, as 7-a and 007-b do.
        for (const ShaderSource& other : game.shaders) {
            if (other.index == s.index) throw SourceError(path, 1, "duplicate shader index " + std::to_string(s.index));
        }
        s.vertexPath = path;
        s.pixelPath = (folder / (stem + ".fsh")).string();
        if (!std::filesystem::exists(s.pixelPath)) throw SourceError(path, 1, "shader " + s.name + " has no " + stem + ".fsh");
        s.vertex = ReadText(s.vertexPath);
        s.pixel = ReadText(s.pixelPath);
        game.shaders.push_back(s);
    }
}

std::vector<datafile::ShaderDef> BuildShaders(const GameSource& game) {
    int32_t count = 0;
    for (const ShaderSource& s : game.shaders) count = std::max(count, s.index + 1);
    std::vector<datafile::ShaderDef> shaders;
    for (int32_t i = 0; i < count; ++i) {
        const auto s = std::find_if(game.shaders.begin(), game.shaders.end(), [&](const auto& r) { return r.index == i; });
        if (s != game.shaders.end()) {
            shaders.push_back(BuildShader(s->name, s->vertex, s->pixel, s->vertexPath, s->pixelPath));
        } else {
            shaders.push_back(BuildShader("shd_placeholder_" + std::to_string(i), datafile::kPassThroughVertex, datafile::kPassThroughPixel, "", ""));
        }
    }
    return shaders;
}

}  // namespace gamedata
