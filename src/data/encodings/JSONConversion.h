#pragma once

#include <cstdint>
#include <string>

struct RValue;
struct TVObjectBase;
struct json_object;

// Conversions between script values and json-c values. Values that JSON cannot hold travel as
// strings that read back unchanged: NaN and the infinities as "@@nan$$", "@@infinity$$" and
// "@@-infinity$$", and a 64-bit integer that no double holds exactly as "@i64@<hex>$i64$".
// Everything that touches maps and lists holds DsMutex.

// A new json-c value for the value, null for JSON null; the caller releases it with json_object_put.
// Containers already being converted (cycles) and structures that no longer exist become null.
json_object* Value_ToJSON(const RValue* value);

// The struct's own members, then those of each prototype in turn, under their variable names;
// methods and unset members are left out, and a name met again replaces the earlier member.
json_object* Struct_ToJSONObject(TVObjectBase* object);

// Writes into fresh storage (nothing is released): a struct for an object, an array for an array,
// a null pointer value for JSON null, 1 or 0 for booleans, an int64 for integers beyond int32.
void JSON_ToValue(RValue* out, json_object* json);

// As JSON_ToValue for the scalars, but every integer becomes a double; objects and arrays leave out
// unchanged.
void JSON_ScalarToValue(json_object* json, RValue* out);

// New maps and lists in free slots, filled from the json-c value; nested objects and arrays become
// nested maps and lists held through marked values. JSON_ToDsList and JSON_FillDsList first step into
// the member of that name when one is given.
int32_t JSON_ToDsMap(json_object* object);
int32_t JSON_ToDsList(json_object* json, const char* memberName);
void JSON_FillDsMap(json_object* object, class CDS_Map* map);
void JSON_FillDsList(json_object* json, const char* memberName, class CDS_List* list);

// Parses the text into fresh storage; false when it does not parse (or is the text null), the out
// value then undefined.
bool JSON_ParseToValue(RValue* out, const char* text);

// Parses the text into a new map (negative index: its handle is answered) or into the existing map
// of that index (-1 answered). -1 also when the text does not parse to an object.
int32_t JSON_TextToDsMap(const char* text, int32_t mapIndex);

// Replaces *text (a memory-manager block, freed here) with the map's spaced JSON text in a new block;
// leaves it alone when the index names no map.
void JSON_DsMapToText(int32_t mapIndex, char** text);

// The map handle that json_decode answers for a script's text, or -1: objects are parsed as they
// are, other texts are first wrapped as the "default" member.
int32_t JSON_DecodeToDsMap(const char* text);

// The value as JSON text, plain or pretty; a top-level JSON null gives "null".
std::string JSON_StringifyValue(const RValue* value, bool pretty);

// The map's JSON text, plain or pretty; false when the index names no map.
bool JSON_EncodeDsMap(int32_t mapIndex, bool pretty, std::string* text);
