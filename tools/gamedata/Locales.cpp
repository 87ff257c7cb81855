#include "gamedata/Locales.h"

#include "gamedata/Json.h"

#include <fstream>
#include <set>
#include <sstream>

namespace gamedata {

namespace {

// The locales of the game, in the order of its language table; English is the reference.
constexpr const char* kLocales[] = {"en", "ger", "fre", "spa", "mex", "por", "kor", "jap", "chi", "chi_t"};

// A key of a table: its dotted path and the name of its last member, to find its line.
struct Key {
    std::string path;
    std::string member;
};

// The keys of a group in the order they are written: every member that is not a group itself.
void CollectKeys(json_object* group, const std::string& prefix, std::vector<Key>& keys) {
    json_object_object_foreach(group, member, value) {
        const std::string path = prefix + member;
        if (json_object_is_type(value, json_type_object)) {
            CollectKeys(value, path + ".", keys);
        } else {
            keys.push_back({path, member});
        }
    }
}

std::vector<Key> KeysOf(const JsonFile& table) {
    if (!json_object_is_type(table.Root(), json_type_object)) table.Fail("", "a string table holds one object");
    std::vector<Key> keys;
    CollectKeys(table.Root(), "", keys);
    return keys;
}

std::set<std::string> PathsOf(const std::vector<Key>& keys) {
    std::set<std::string> paths;
    for (const Key& key : keys) paths.insert(key.path);
    return paths;
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::vector<std::pair<std::string, std::string>> BuildLocaleFiles(const std::string& sourceDirectory) {
    const JsonFile english(sourceDirectory + "/i18n/en.json");
    const std::vector<Key> reference = KeysOf(english);
    const std::set<std::string> referencePaths = PathsOf(reference);
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* code : kLocales) {
        const std::string name = std::string(code) + ".json";
        const JsonFile table(sourceDirectory + "/i18n/" + name);
        const std::vector<Key> keys = KeysOf(table);
        const std::set<std::string> paths = PathsOf(keys);
        for (const Key& key : reference) {
            if (!paths.contains(key.path)) table.Fail("", "lacks the key \"" + key.path + "\" that en.json has");
        }
        for (const Key& key : keys) {
            if (!referencePaths.contains(key.path)) table.Fail(key.member, "has the key \"" + key.path + "\" that en.json lacks");
        }
        files.emplace_back(name, FileText(table.Path()));
    }
    return files;
}

}  // namespace gamedata
