/*
 * Loads the optional extensions.json into the game's extension packages: files with their
 * functions, and options. Packages, files and functions are walked in file order by nested row
 * readers, which share one id counter and one set of function names across the whole list. Kinds
 * and types are turned from words into their positions in small tables, and option values are
 * stored as Base64 text.
 */
#include "gamedata/GameSource.h"
#include "gamedata/Json.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace gamedata {

namespace {

// The argument and result kinds of extension functions, and the option types.
constexpr const char* kValueKinds[] = {"", "string", "number"};
// The position is the number stored: "bool" is 0, "number" 1 and "string" 2, so the order must not
// change.
constexpr const char* kOptionTypes[] = {"bool", "number", "string"};
constexpr size_t kMaxArguments = 16;

// Packs three bytes into 24 bits and writes them as four digits of six bits, highest first. A
// short last group is filled with '=': "A" is 0x41, the group 0x410000, its first two digits are
// both 16, and the result is "QQ==". Empty text gives empty text.
std::string Base64(const std::string& text) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < text.size(); i += 3) {
        uint32_t group = uint32_t(uint8_t(text[i])) << 16;
        if (i + 1 < text.size()) group |= uint32_t(uint8_t(text[i + 1])) << 8;
        if (i + 2 < text.size()) group |= uint8_t(text[i + 2]);
        // A group with n bytes left has n + 1 real digits, which is why the test is <= and not <:
        // with one byte left, d = 0 and 1 give digits and d = 2 and 3 give '='.
        for (size_t d = 0; d < 4; ++d) out += i + d <= text.size() ? kDigits[group >> (18 - 6 * d) & 63] : '=';
    }
    return out;
}

// Gives the position of the text in the table, so with the value kinds "string" is 1 and "number"
// is 2. Empty text is refused even though that table has an empty entry at 0, which only keeps the
// other numbers in place. The return counts on Fail not coming back, since an unknown word would
// otherwise yield N.
template <size_t N>
int32_t KindOf(const JsonFile& file, const std::string& text, const char* const (&names)[N], const std::string& what,
               const std::string& near) {
    const auto found = std::find(std::begin(names), std::end(names), text);
    if (text.empty() || found == std::end(names)) file.Fail(near, near + ": unknown " + what + " \"" + text + "\"");
    return int32_t(found - std::begin(names));
}

// The rows of a list member, each an object.
template <typename Read>
void Rows(const JsonFile& file, json_object* row, const char* key, const std::string& near, Read&& read) {
    json_object* list = file.Array(row, key, near);
    for (size_t i = 0; list != nullptr && i < json_object_array_length(list); ++i) {
        json_object* item = json_object_array_get_idx(list, i);
        if (!json_object_is_type(item, json_type_object)) file.Fail(near, near + ": a row of \"" + key + "\" is not an object");
        read(item);
    }
}

}  // namespace

void LoadExtensions(GameSource& game) {
    const std::string path = game.directory + "/extensions.json";
    if (!std::filesystem::exists(path)) return;
    const JsonFile file(path);
    json_object* root = file.Root();
    if (!json_object_is_type(root, json_type_array)) file.Fail("", "extensions.json holds a list of packages");
    // Function ids run through every package in order; a script finds a function by its name.
    int32_t nextId = 0;
    // Shared by all packages, so a name used in two different packages is refused too.
    std::set<std::string> functionNames;
    for (size_t i = 0; i < json_object_array_length(root); ++i) {
        json_object* row = json_object_array_get_idx(root, i);
        if (!json_object_is_type(row, json_type_object)) file.Fail("", "a package is not an object");
        datafile::ExtensionPackageDef p;
        p.name = file.Text(row, "name", nullptr, "");
        p.version = file.Text(row, "version", "1.0.0", p.name);
        Rows(file, row, "files", p.name, [&](json_object* fileRow) {
            datafile::ExtensionFileDef f;
            f.fileName = file.Text(fileRow, "name", nullptr, p.name);
            f.initFunction = file.Text(fileRow, "init", "", f.fileName);
            f.finalFunction = file.Text(fileRow, "final", "", f.fileName);
            Rows(file, fileRow, "functions", f.fileName, [&](json_object* functionRow) {
                datafile::ExtensionFunctionDef fn;
                fn.name = file.Text(functionRow, "name", nullptr, f.fileName);
                if (!functionNames.insert(fn.name).second) file.Fail(fn.name, "duplicate extension function " + fn.name);
                fn.externalName = file.Text(functionRow, "external", fn.name.c_str(), fn.name);
                // Ids follow file order from 0: inserting or moving a function shifts the ids of
                // those after it.
                fn.id = nextId++;
                fn.resultKind = KindOf(file, file.Text(functionRow, "result", "number", fn.name), kValueKinds, "result kind", fn.name);
                // "any": a function of the runner's shape, which takes any number of arguments.
                json_object* any = nullptr;
                // Only a string is handled here; a list or an absent member falls through to the
                // array code below.
                if (json_object_object_get_ex(functionRow, "arguments", &any) && json_object_is_type(any, json_type_string)) {
                    if (std::string(json_object_get_string(any)) != "any") {
                        file.Fail(fn.name, fn.name + ": \"arguments\" is a list or \"any\"");
                    }
                    fn.anyArguments = true;
                    f.functions.push_back(fn);
                    // Leaves only the reader of this row; the function has been added by now and
                    // the next row follows.
                    return;
                }
                json_object* arguments = file.Array(functionRow, "arguments", fn.name);
                for (size_t a = 0; arguments != nullptr && a < json_object_array_length(arguments); ++a) {
                    json_object* kind = json_object_array_get_idx(arguments, a);
                    // An entry that is not a string becomes empty text, which KindOf refuses with
                    // the usual error.
                    const char* text = json_object_is_type(kind, json_type_string) ? json_object_get_string(kind) : "";
                    fn.argumentKinds.push_back(KindOf(file, text, kValueKinds, "argument kind", fn.name));
                }
                if (fn.argumentKinds.size() > kMaxArguments) file.Fail(fn.name, fn.name + ": more than 16 arguments");
                f.functions.push_back(fn);
            });
            p.files.push_back(f);
        });
        Rows(file, row, "options", p.name, [&](json_object* optionRow) {
            datafile::ExtensionOptionDef o;
            o.name = file.Text(optionRow, "name", nullptr, p.name);
            o.value = Base64(file.Text(optionRow, "value", "", o.name));
            o.type = KindOf(file, file.Text(optionRow, "type", "string", o.name), kOptionTypes, "option type", o.name);
            p.options.push_back(o);
        });
        game.extensions.push_back(p);
    }
}

}  // namespace gamedata
