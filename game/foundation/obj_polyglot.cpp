// The localisation object: holds the string table of one locale and turns a dotted key into its
// text, choosing plural forms by a count, filling "{name}" placeholders from an arguments struct
// and replacing "str(key)" references by the texts of those keys. Its Create event defines the
// methods on the instance; the game reaches them through `str`, `current_locale` and `set_locale`.
#include "common/Exceptions.h"
#include "common/GameCode.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace game;

constexpr const char* kFallback = "ERROR: NO LOCALIZED STRING";
constexpr const char* kReferenceStart = "str(";
// A table whose texts reach themselves through their references would recurse without end; past
// this depth a reference gets the fallback text.
constexpr int kMaxReferenceDepth = 16;

std::string Text(const Code& code, const Value& value) { return code.Call<"string">(value).Text(); }

// The runs of characters between separators that are not empty. Only a separator of exactly one
// character splits; texts are UTF-8, so one character's bytes never occur inside another's.
std::vector<std::string> Split(const Code& code, const std::string& text, const Value& separator) {
    const std::string mark = separator.Text();
    const bool splits = separator.IsString() && Equal(code.Call<"string_length">(separator).Real(), 1);
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = splits ? text.find(mark, start) : std::string::npos;
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (stop > start) pieces.push_back(text.substr(start, stop - start));
        start = stop + mark.size();
    }
    return pieces;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

void ReplaceFirst(std::string& text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
}

bool HasMember(const Code& code, const Value& group, const std::string& name) {
    return code.Call<"variable_struct_exists">(group, name).Truth();
}

Value Member(const Code& code, const Value& group, const std::string& name) {
    return code.Call<"variable_struct_get">(group, name);
}

// The plural form of the name that the count chooses among the group's members; undefined when none
// applies.
Value PluralForm(const Code& code, const Value& group, const std::string& name, double count) {
    const char* exact = Equal(count, 0) ? "__zero" : Equal(count, 1) ? "__one" : nullptr;
    if (exact && HasMember(code, group, name + exact)) return Member(code, group, name + exact);
    if (HasMember(code, group, name + "__plural")) return Member(code, group, name + "__plural");
    return Value();
}

std::string Lookup(const Code& code, const Value& key, const Value& arguments, int depth);

// Replaces every closed "str(key)" of the text by the text of that key; an unclosed one stays.
void ReplaceReferences(const Code& code, std::string& text, const Value& arguments, int depth) {
    const std::string fallback = Text(code, code.Get(Var<"_undef">));
    std::vector<std::pair<std::string, std::string>> found;
    bool inside = false;
    std::string name;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!inside) {
            if (text.compare(i, 4, kReferenceStart) == 0) {
                inside = true;
                i += 3;
            }
            continue;
        }
        if (text[i] != ')') {
            name += text[i];
            continue;
        }
        // A reference without a key part ("str()", "str(.)") names no text: it would raise the
        // invalid-key exception from inside a table's text.
        const bool named = !Split(code, name, Value(".")).empty();
        std::string value = named && depth < kMaxReferenceDepth ? Lookup(code, Value(name), arguments, depth + 1) : fallback;
        found.emplace_back(kReferenceStart + name + ")", std::move(value));
        name.clear();
        inside = false;
    }
    for (const auto& [reference, value] : found) ReplaceFirst(text, reference, value);
}

std::string Lookup(const Code& code, const Value& key, const Value& arguments, int depth) {
    std::vector<std::string> parts = Split(code, Text(code, key), Value("."));
    if (parts.empty()) Throw(Value("Error: Invalid string lookup key"));
    const Value fallback = code.Get(Var<"_undef">);
    // After a table that did not parse there is no struct to walk: every key misses.
    Value group = code.Get(Var<"_stringData">);
    if (!code.Call<"is_struct">(group).Truth()) return Text(code, fallback);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (!HasMember(code, group, parts[i])) return Text(code, fallback);
        group = Member(code, group, parts[i]);
        if (!code.Call<"is_struct">(group).Truth()) return Text(code, fallback);
    }

    const std::string& name = parts.back();
    Value result = fallback;
    if (HasMember(code, group, name)) {
        result = Member(code, group, name);
    } else if (HasMember(code, arguments, "count")) {
        const Value count = Member(code, arguments, "count");
        if (code.Call<"is_numeric">(count).Truth()) {
            const Value form = PluralForm(code, group, name, count.Real());
            if (!form.IsUndefined()) result = form;
        }
    }
    if (!result.IsString()) return Text(code, fallback);

    std::string text = result.Text();
    const Value names = code.Call<"variable_struct_get_names">(arguments);
    const int count = int(code.Call<"array_length">(names).Real());
    for (int i = 0; i < count; ++i) {
        const Value member = names.At(i);
        ReplaceAll(text, "{" + member.Text() + "}", Text(code, code.Call<"variable_struct_get">(arguments, member)));
    }
    if (text.find(kReferenceStart) != std::string::npos) ReplaceReferences(code, text, arguments, depth);
    return text;
}

// The table of the current locale, its lines joined without separators. A missing file raises;
// a file that is no JSON leaves no table, so that every lookup gives the fallback text.
void LoadStringData(const Code& code) {
    const std::string path = "i18n/" + Text(code, code.Get(Var<"_currLocale">)) + ".json";
    const Value file = code.Call<"file_text_open_read">(path);
    if (Equal(file.Real(), -1)) Throw(Value("Language file: " + path + " could not be read or does not exist"));
    std::string joined;
    while (!code.Call<"file_text_eof">(file).Truth()) {
        joined += code.Call<"file_text_read_string">(file).Text();
        code.Call<"file_text_readln">(file);
    }
    code.Call<"file_text_close">(file);
    Value table;
    Try([&] { table = code.Call<"json_parse">(joined); },
        [&](const Value&) { Log("Language file: %s is not valid JSON; its texts are missing", path.c_str()); });
    code.Set(Var<"_stringData">, table);
}

Value SetLocale(const Script& s) {
    s.Set(Var<"_currLocale">, s.Arg(0));
    LoadStringData(s);
    return Value();
}

Value GetLocale(const Script& s) { return s.Get(Var<"_currLocale">); }

Value LoadStringDataMethod(const Script& s) {
    LoadStringData(s);
    return Value();
}

Value StringLookup(const Script& s) {
    const Value arguments = s.Arg(1).IsUndefined() ? s.Call<"@@NewObject@@">() : s.Arg(1);
    return Lookup(s, s.Arg(0), arguments, 0);
}

Value StringSplit(const Script& s) {
    Value pieces = s.Call<"array_create">(0);
    int index = 0;
    for (const std::string& piece : Split(s, Text(s, s.Arg(0)), s.Arg(1))) pieces.SetAt(index++, Value(piece));
    return pieces;
}

void PolyglotPreCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"defaultLocale">, "en");
}

void PolyglotCreate(const Code& code) {
    code.Set(Var<"_currLocale">, code.Get(Var<"defaultLocale">));
    code.Set(Var<"_stringData">, code.Call<"@@NewObject@@">());
    code.Set(Var<"_undef">, kFallback);
    const Value object = code.GetOn(Value(-1), BuiltinVar<"object_index">);
    if (Greater(code.Call<"instance_number">(object).Real(), 1)) code.Call<"instance_destroy">();

    code.Set(Var<"setLocale">, MethodOf<SetLocale>("setLocale", code.self));
    code.Set(Var<"getLocale">, MethodOf<GetLocale>("getLocale", code.self));
    code.Set(Var<"_loadStringData">, MethodOf<LoadStringDataMethod>("_loadStringData", code.self));
    code.Set(Var<"_string_lookup">, MethodOf<StringLookup>("_string_lookup", code.self));
    code.Set(Var<"_string_split">, MethodOf<StringSplit>("_string_split", code.self));
    // The first text is asked for inside some event of the game: a missing default table must not
    // end the game there. The table stays empty and every lookup gives the fallback text.
    Try([&] { LoadStringData(code); }, [&](const Value& thrown) { Log("%s", Text(code, thrown).c_str()); });
}

GAME_OBJECT(obj_polyglot, GAME_HANDLER(PreCreate_0, PolyglotPreCreate), GAME_HANDLER(Create_0, PolyglotCreate));

}  // namespace
