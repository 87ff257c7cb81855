#pragma once

#include "common/GameCode.h"

#include <string>
#include <vector>

// The save records of the game: an array of fields, the array of their names and a map through
// which the record is written to and read from a compressed file of map text. The slot save and
// the global save share these steps; they differ in their globals and in what they check after a
// load.
namespace game {

struct SaveRecord {
    const GlobalName& names;
    const GlobalName& fields;
    const GlobalName& map;
    // Fields that hold a map as its text.
    std::vector<int> mapFields;
};

const SaveRecord& SlotRecord();
const SaveRecord& GlobalRecord();

// The text of a map that holds the key of every entry of the catalogue list, all locked.
Value LockedMapText(const Code& code, const GlobalName& catalogue);

// Mirrors the record into its map, writes the map's text compressed to the file and logs the time
// taken.
void WriteRecord(const Code& code, const SaveRecord& record, const std::string& file);

// A live copy of the map kept as text in the field; the caller owns it. A field number that names
// no field is reported by the runtime as a bad array index.
Value ReadFieldMap(const Code& code, const SaveRecord& record, const Value& field);
// Stores the map's text in the field and destroys the map.
void StoreFieldMap(const Code& code, const SaveRecord& record, const Value& field, const Value& map);

// Renames a save file that cannot be read to "<name>.bad" (replacing an older one) and logs it; a
// buffer is only logged.
void SetAside(const Code& code, const Value& source);

// What a load found in the file.
struct LoadOutcome {
    bool loaded = false;
    // Names of the fields that held a value of the wrong kind and now hold the default.
    std::vector<std::string> repaired;
};

// Fills the record from a save file (by name) or from a buffer of a save file's bytes. The record
// must hold its defaults: every field present in the file replaces its default unless its kind
// differs (a map field must also read as a map), and then the default stays and the field is
// named in the outcome. A file that cannot be read as a map of fields is renamed to "<name>.bad"
// and logged, and the record and its map are left as they were.
LoadOutcome LoadRecord(const Code& code, const SaveRecord& record, const Value& source);

// Logs in one line the fields that a load set back to their defaults, and keeps a copy of the file
// they came from as "<name>.bad"; nothing when there are none.
void ReportRepairs(const Code& code, const Value& source, const std::vector<std::string>& repaired);

}  // namespace game
