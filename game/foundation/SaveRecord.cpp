/*
 * Moves a save record between its global field array and a compressed file. WriteRecord puts the
 * fields into the record's map under their names and saves the map's text; LoadRecord goes the
 * other way and keeps the present value of a field that the file lacks or holds in the wrong kind.
 * The names, the default values and a live map must therefore be in the globals before a load.
 * Some fields are themselves maps kept as text, which ReadFieldMap opens and StoreFieldMap writes
 * back.
 */
#include "foundation/SaveRecord.h"

#include "data/structures/DSValue.h"

#include <algorithm>

namespace game {

namespace {

constexpr int kBufferFixed = 0;
constexpr int kBufferText = 13;

// A field named "gold" is stored under the key "__gold".
std::string KeyOf(const Value& names, int field) { return "__" + names.At(field).Text(); }

// The map that a text reads as, or -1 when it reads as no entries (no map text, or a damaged one).
Value ReadMap(const Code& code, const Value& text) {
    if (!text.IsString()) return Value(-1);
    const Value map = code.Call<"ds_map_create">();
    code.Call<"ds_map_read">(map, text);
    // The caller owns the map returned here and must destroy it. The text of an empty map also
    // counts as unreadable, since it leaves no entries either.
    if (code.Call<"ds_map_size">(map).Real() > 0) return map;
    code.Call<"ds_map_destroy">(map);
    return Value(-1);
}

// The map held by the bytes of a save file, or -1. A buffer made here is deleted here.
Value ReadSaveMap(const Code& code, const Value& source) {
    Value packed = source;
    if (source.IsString()) {
        if (!code.Call<"file_exists">(source).Truth()) return Value(-1);
        packed = code.Call<"buffer_load">(source);
    }
    if (!code.Call<"buffer_exists">(packed).Truth()) return Value(-1);
    const Value plain = code.Call<"buffer_decompress">(packed);
    // A buffer handed in by the caller stays the caller's; only the one loaded from a file is
    // deleted.
    if (source.IsString()) code.Call<"buffer_delete">(packed);
    if (!code.Call<"buffer_exists">(plain).Truth()) return Value(-1);
    code.Call<"buffer_seek">(plain, 0, 0);
    const Value text = code.Call<"buffer_read">(plain, kBufferText);
    code.Call<"buffer_delete">(plain);
    return ReadMap(code, text);
}

// Whether a loaded value may stand in a field whose default is given: the same kind, and for a
// map field a text that reads as a map.
bool FitsField(const Code& code, const Value& loaded, const Value& fallback, bool mapField) {
    // A number saved as the text "5" does not fit a numeric field and is refused.
    if (code.Call<"typeof">(loaded).Text() != code.Call<"typeof">(fallback).Text()) return false;
    if (!mapField) return true;
    const Value map = ReadMap(code, loaded);
    if (!code.Call<"ds_exists">(map, DS_TYPE_MAP).Truth()) return false;
    // The map was read only as a test; the field keeps the text.
    code.Call<"ds_map_destroy">(map);
    return true;
}

// A field number as an array index; a negative one or one far past any record (too large for an
// int, or not a number) becomes -1, which the runtime reports as a bad index.
int FieldIndex(const Value& field) {
    const double number = field.Real();
    // The limit is 1048576. A value that is not a number fails both comparisons and so gives -1
    // too, before the cast to int could go wrong.
    return number >= 0 && number < 1 << 20 ? int(number) : -1;
}

std::string SourceName(const Value& source) { return source.IsString() ? source.Text() : "(buffer)"; }

}  // namespace

const SaveRecord& SlotRecord() {
    // The list at the end gives the numbers of the fields that hold a map as text, which
    // LoadRecord checks more strictly. The record holds the names of globals and not their values,
    // so it stays valid when a global gets a new array.
    static const SaveRecord record{Global<"savefile_names">, Global<"savefile">, Global<"savemap">, {1, 7, 13, 14}};
    return record;
}

const SaveRecord& GlobalRecord() {
    static const SaveRecord record{Global<"savefile_global_names">, Global<"savefile_global">, Global<"savemap_global">,
                                   {3, 4}};
    return record;
}

// Builds the text of a map in which the key_name of each catalogue entry is false. The map is only
// a means to that text and is destroyed before returning.
Value LockedMapText(const Code& code, const GlobalName& catalogue) {
    const Value list = code.Get(catalogue);
    const Value map = code.Call<"ds_map_create">();
    for (int i = 0; i < code.Call<"ds_list_size">(list).Real(); ++i) {
        const Value entry = code.Call<"ds_list_find_value">(list, i);
        code.Call<"ds_map_add">(map, code.GetOn(entry, Var<"key_name">), false);
    }
    const Value text = code.Call<"ds_map_write">(map);
    code.Call<"ds_map_destroy">(map);
    return text;
}

void WriteRecord(const Code& code, const SaveRecord& record, const std::string& file) {
    const Value started = code.Call<"get_timer">();
    const Value names = code.Get(record.names);
    const Value fields = code.Get(record.fields);
    const Value map = code.Get(record.map);
    const int count = int(code.Call<"array_length">(names).Real());
    // ds_map_set overwrites existing keys, and keys that no field name matches stay in the map and
    // are saved along with the rest.
    for (int i = 0; i < count; ++i) code.Call<"ds_map_set">(map, KeyOf(names, i), fields.At(i));

    const Value text = code.Call<"ds_map_write">(map);
    // The size is in bytes, not characters: "é" is one character but two bytes. The fixed buffer
    // does not grow, so a character count could be too small for the text.
    const Value size = code.Call<"string_byte_length">(text);
    const Value plain = code.Call<"buffer_create">(size, kBufferFixed, 1);
    code.Call<"buffer_write">(plain, kBufferText, text);
    const Value packed = code.Call<"buffer_compress">(plain, 0, size);
    code.Call<"buffer_delete">(plain);
    code.Call<"buffer_save">(packed, file);
    code.Call<"buffer_delete">(packed);

    const Value elapsed = Value(code.Call<"get_timer">().Real() - started.Real());
    code.Call<"show_debug_message">("Saved file in " + code.Call<"string">(elapsed).Text() + " microseconds");
}

// Unlike ReadMap this gives an empty map, not -1, for a text without entries. The caller owns the
// map and either passes it to StoreFieldMap or destroys it.
Value ReadFieldMap(const Code& code, const SaveRecord& record, const Value& field) {
    const Value text = code.Get(record.fields).At(FieldIndex(field));
    const Value map = code.Call<"ds_map_create">();
    code.Call<"ds_map_read">(map, text);
    return map;
}

// Takes over the map and destroys it, so the caller must not use it afterwards. The new text
// reaches a file only with the next WriteRecord.
void StoreFieldMap(const Code& code, const SaveRecord& record, const Value& field, const Value& map) {
    code.SetAt(record.fields, FieldIndex(field), code.Call<"ds_map_write">(map));
    code.Call<"ds_map_destroy">(map);
}

void SetAside(const Code& code, const Value& source) {
    const std::string name = SourceName(source);
    if (source.IsString() && code.Call<"file_exists">(source).Truth()) {
        const std::string bad = name + ".bad";
        // Clears the name for the rename, so only the latest unreadable file is kept.
        code.Call<"file_delete">(bad);
        code.Call<"file_rename">(source, bad);
        Log("Save file \"%s\" cannot be read; kept as \"%s\" and treated as missing", name.c_str(), bad.c_str());
    } else {
        Log("Save file \"%s\" cannot be read; treated as missing", name.c_str());
    }
}

LoadOutcome LoadRecord(const Code& code, const SaveRecord& record, const Value& source) {
    LoadOutcome outcome;
    const Value loaded = ReadSaveMap(code, source);
    if (!code.Call<"ds_exists">(loaded, DS_TYPE_MAP).Truth()) {
        SetAside(code, source);
        // Leaves before the record's map or fields are touched, so they keep what they held.
        return outcome;
    }
    outcome.loaded = true;
    const Value map = code.Get(record.map);
    // Fills the existing map instead of replacing it, so the record's global still refers to the
    // same map.
    code.Call<"ds_map_copy">(map, loaded);
    code.Call<"ds_map_destroy">(loaded);

    const Value names = code.Get(record.names);
    const Value defaults = code.Get(record.fields);
    const int count = int(code.Call<"array_length">(names).Real());
    Value fields = code.Call<"array_create">(count);
    for (int i = 0; i < count; ++i) {
        const std::string key = KeyOf(names, i);
        // A key missing from the file keeps this value and is not reported as a repair.
        Value value = defaults.At(i);
        if (code.Call<"ds_map_exists">(map, key).Truth()) {
            const Value stored = code.Call<"ds_map_find_value">(map, key);
            const bool mapField = std::ranges::find(record.mapFields, i) != record.mapFields.end();
            if (FitsField(code, stored, value, mapField)) {
                value = stored;
            } else {
                // The refused value is still in the record's map here; the next WriteRecord
                // overwrites it with the default.
                outcome.repaired.push_back(names.At(i).Text());
            }
        }
        fields.SetAt(i, value);
    }
    code.Set(record.fields, fields);
    return outcome;
}

void ReportRepairs(const Code& code, const Value& source, const std::vector<std::string>& repaired) {
    if (repaired.empty()) return;
    std::string list;
    for (const std::string& name : repaired) list += (list.empty() ? "" : ", ") + name;
    const std::string name = SourceName(source);
    if (!source.IsString()) {
        Log("Save file \"%s\" held values the game cannot use, now their defaults (%s)", name.c_str(), list.c_str());
        return;
    }
    const std::string bad = name + ".bad";
    // Copied, not renamed, because the file is still in use. The copy holds the refused values
    // only if this runs before the record is saved over that file.
    code.Call<"file_copy">(source, bad);
    Log("Save file \"%s\" held values the game cannot use, now their defaults (%s); the file is kept as \"%s\"",
        name.c_str(), list.c_str(), bad.c_str());
}

}  // namespace game
