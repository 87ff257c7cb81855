/*
 * Lets scripts read and change ini files through one shared current ini. Opening a file or a text
 * closes the ini before it and puts a new one in its place, and closing it hands its text back to
 * the script. The other calls fetch it through CurrentOr, which reports when none is open. Changes
 * stay in memory until the ini is serialised, so a script must close or replace it for them to be
 * kept.
 */
#include "functions/IniBuiltins.h"

#include "data/files/IniFile.h"
#include "platform/CLocale.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/diagnostics/ErrorReport.h"

#include <cstdio>
#include <string>

namespace {

// The owned current ini; null while none is open.
IniFileOwner s_current;

// Writes the current ini when it changed, and drops it.
void CloseCurrent() {
    // Must come before the reset, which destroys the ini together with its unsaved changes.
    if (s_current) s_current->Serialise();
    s_current.reset();
}

// The current ini; otherwise reported and null.
IniFile* CurrentOr(const char* report) {
    // The report may return, so callers still have to test the pointer for null.
    if (!s_current) Error_ReportText(report);
    return s_current.get();
}

constexpr const char* kCannotRead = "Trying to read from undefined INI file";
constexpr const char* kCannotWrite = "Trying to write to undefined INI file";
constexpr const char* kCannotChange = "Trying to change undefined INI file";

void ini_open(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) { IniFile_OpenGlobal(Value_GetArgString(args, 0)); }

void ini_open_from_string(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const char* text = Value_GetArgString(args, 0);
    CloseCurrent();
    s_current.reset(IniFile::CreateEmpty());
    s_current->ParseText(text);
}

// Serialise both saves the changes and yields the text that becomes the answer, so it runs before
// the reset. With no open ini the answer is "" and nothing is reported.
void ini_close(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue*) {
    const std::string text = s_current ? s_current->Serialise() : std::string();
    s_current.reset();
    Value_SetString(&result, text.c_str());
}

void ini_read_string(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    const IniFile* ini = CurrentOr(kCannotRead);
    if (!ini) return;
    const char* value = ini->FindValue(Value_GetArgString(args, 0), Value_GetArgString(args, 1));
    // The script's default is used only when the lookup gives null. Without an open ini the result
    // is not touched at all.
    Value_SetString(&result, value ? value : Value_GetArgString(args, 2));
}

void ini_read_real(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Set before the ini is looked up, so the default is the answer for a missing key and also
    // when no ini is open.
    Value_SetReal(&result, Value_GetArgReal(args, 2));
    const IniFile* ini = CurrentOr(kCannotRead);
    if (!ini) return;
    if (const char* value = ini->FindValue(Value_GetArgString(args, 0), Value_GetArgString(args, 1))) {
        // Reads the number by the rules of the C locale, so "0.5" is one half even where the
        // user's locale has a decimal comma.
        Value_SetReal(&result, platform::CLocale_StrToD(value, nullptr));
    }
}

void ini_write_string(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (IniFile* ini = CurrentOr(kCannotWrite)) {
        ini->SetValue(Value_GetArgString(args, 0), Value_GetArgString(args, 1), Value_GetArgString(args, 2));
    }
}

void ini_write_real(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    IniFile* ini = CurrentOr(kCannotWrite);
    if (!ini) return;
    const double number = Value_GetArgReal(args, 2);
    // The first snprintf only measures: 2.5 becomes "2.500000", 8 characters.
    std::string text(size_t(std::snprintf(nullptr, 0, "%f", number)), '\0');
    // The extra 1 is for the terminator, which lands on the string's own closing zero, so
    // text.size() stays the number's length.
    std::snprintf(text.data(), text.size() + 1, "%f", number);
    ini->SetValue(Value_GetArgString(args, 0), Value_GetArgString(args, 1), text.c_str());
}

void ini_key_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (const IniFile* ini = CurrentOr(kCannotRead)) {
        // Tests the pointer and not the text, so a key that is found counts whatever its value.
        Value_SetBool(&result, ini->FindValue(Value_GetArgString(args, 0), Value_GetArgString(args, 1)) != nullptr);
    }
}

void ini_section_exists(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (const IniFile* ini = CurrentOr(kCannotRead)) {
        Value_SetBool(&result, ini->HasSection(Value_GetArgString(args, 0)));
    }
}

void ini_key_delete(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (IniFile* ini = CurrentOr(kCannotChange)) ini->DeleteKey(Value_GetArgString(args, 0), Value_GetArgString(args, 1));
}

void ini_section_delete(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    if (IniFile* ini = CurrentOr(kCannotChange)) ini->DeleteSection(Value_GetArgString(args, 0));
}

constexpr BuiltinFunctionRecord kIniBuiltins[] = {
    {"ini_open", ini_open, 1},
    {"ini_open_from_string", ini_open_from_string, 1},
    {"ini_close", ini_close, 0},
    {"ini_read_string", ini_read_string, 3},
    {"ini_read_real", ini_read_real, 3},
    {"ini_write_string", ini_write_string, 3},
    {"ini_write_real", ini_write_real, 3},
    {"ini_key_exists", ini_key_exists, 2},
    {"ini_section_exists", ini_section_exists, 1},
    {"ini_key_delete", ini_key_delete, 2},
    {"ini_section_delete", ini_section_delete, 1},
};

}  // namespace

void IniFile_OpenGlobal(const char* name) {
    // Returns before the close, so a null or empty name leaves the current ini open with its
    // changes.
    if (!name || !*name) return;
    CloseCurrent();
    s_current.reset(IniFile::Create(name));
}

std::span<const BuiltinFunctionRecord> Ini_Builtins() { return kIniBuiltins; }
