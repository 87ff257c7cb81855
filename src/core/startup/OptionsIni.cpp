/*
 * Reads a few start-up settings from the ini in the game file's folder and writes them into
 * g_RunnerSettings. Loading builds the path, reads and parses the file, applies the extension,
 * "Windows" and "DEFAULT" keys in that order, and only then keeps the parsed ini for
 * OptionsIni_Get. A missing key leaves its setting as it was. The "Windows" keys yield to values
 * already given, while the "DEFAULT" keys overwrite what is there.
 */
#include "core/startup/OptionsIni.h"

#include "core/variables/DecimalText.h"
#include "core/startup/RunnerSettings.h"
#include "core/services/Networking.h"
#include "core/services/Simulation.h"
#include "data/files/IniFile.h"
#include "data/files/LoadSave.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>
#include <string_view>

namespace {

// Assigned as the last step of a load; a load that stops early leaves it untouched.
IniFileOwner s_optionsIni;

// Exactly "True" or "False", else a number compared with 0.
int32_t OrientationFlag(const char* value) {
    // Case matters: "true" matches neither word and falls through to the number conversion.
    if (std::strcmp(value, "True") == 0) return 1;
    if (std::strcmp(value, "False") == 0) return 0;
    return DecimalText_ToInt32(value) != 0;
}

const char* Find(const IniFile& ini, const char* section, const char* key) { return ini.FindValue(section, key); }

// Every section that names an initialisation library gets its call, in the ini's list order.
void ApplyExtensionKeys(const IniFile& ini) {
    for (size_t section = 0; section < ini.SectionCount(); ++section) {
        const char* files = ini.SectionValue(section, "PreGraphicsInitFile");
        if (!files) continue;
        // The argument is optional: a missing one reaches the call as empty text, not as null.
        const char* argument = ini.SectionValue(section, "PreGraphicsInitArg");
        Extension_CallPreGraphicsInit(files, "PreGraphicsInitialisation", argument ? argument : "");
    }
}

void ApplyWindowsKeys(const IniFile& ini) {
    RunnerSettings& s = g_RunnerSettings;
    if (const char* value = Find(ini, "Windows", "VertexBufferMethod"); value && !s.vertexBufferMethodGiven) {
        // Two flags encode the method, so each case writes both; any other number, such as 3,
        // leaves both as they were.
        switch (DecimalText_ToInt32(value)) {
            case 0: s.singleVertexBuffer = true; s.noVertexBuffer = false; break;
            case 1: s.singleVertexBuffer = false; s.noVertexBuffer = false; break;
            case 2: s.singleVertexBuffer = false; s.noVertexBuffer = true; break;
            default: break;
        }
    }
    // The key can turn manual sync on but not off: once the flag is set, the value is ignored.
    if (const char* value = Find(ini, "Windows", "AlternateSyncMethod"); value && !s.manualVsync) {
        s.manualVsync = DecimalText_ToInt32(value) != 0;
    }
    if (const char* value = Find(ini, "Windows", "SleepMargin"); value && !s.sleepMarginGiven) {
        const int32_t margin = DecimalText_ToInt32(value);
        // Negative margins are raised to 0, so "-5" gives 0 and "10" stays 10.
        s.sleepMargin = margin < 0 ? 0 : margin;
    }
}

void ApplyDefaultKeys(const IniFile& ini) {
    RunnerSettings& s = g_RunnerSettings;
    struct OrientationKey {
        const char* key;
        int32_t RunnerSettings::*flag;
    };
    static constexpr OrientationKey kOrientations[] = {
        {"OrientLandscape", &RunnerSettings::orientLandscape},
        {"OrientLandscapeFlipped", &RunnerSettings::orientLandscapeFlipped},
        {"OrientPortrait", &RunnerSettings::orientPortrait},
        {"OrientPortraitFlipped", &RunnerSettings::orientPortraitFlipped},
    };
    for (const OrientationKey& orientation : kOrientations) {
        if (const char* value = Find(ini, "DEFAULT", orientation.key)) s.*orientation.flag = OrientationFlag(value);
    }
    if (const char* value = Find(ini, "DEFAULT", "Debug")) {
        s.debugMode = DecimalText_ToInt32(value) != 0;
        // A zero only clears the mode; overlay flags set earlier stay as they are.
        if (s.debugMode) {
            s.debugOverlayFlags = RunnerSettings::DEBUG_OVERLAY_DEFAULT;
            Physics_EnableAssertReports();
        }
    }
    if (const char* value = Find(ini, "DEFAULT", "Trace")) s.trace = DecimalText_ToInt32(value) != 0;
}

}  // namespace

void Runner_ApplyOptionsIni(const IniFile& ini) {
    ApplyExtensionKeys(ini);
    ApplyWindowsKeys(ini);
    ApplyDefaultKeys(ini);
}

std::string OptionsIni_PathFor(const std::string& gameFilePath) {
    // A '/' anywhere wins over a later '\': "a/b\c.win" gives "a/options.ini", and "b\c.win" gives
    // "b/options.ini".
    size_t separator = gameFilePath.rfind('/');
    if (separator == std::string::npos) separator = gameFilePath.rfind('\\');
    if (separator == std::string::npos) return std::string();
    return gameFilePath.substr(0, separator) + "/options.ini";
}

void OptionsIni_LoadBeside(const std::string& gameFilePath) {
    const std::string path = OptionsIni_PathFor(gameFilePath);
    if (path.empty()) return;
    StartupLog->Output("Checking if INIFile exists at %s\n", path.c_str());
    if (!LoadSave_FileExists(path.c_str())) return;
    StartupLog->Output("INIFile %s Exists, loading....\n", path.c_str());
    int size = 0;
    char* text = LoadSave_ReadFile(path.c_str(), &size);
    if (!text) return;
    IniFileOwner ini(IniFile::CreateEmpty());
    ini->ParseText(std::string_view(text, size_t(size)));
    // The keys are looked up after this, so the parsed ini must hold no pointers into the text.
    MemoryManager_Free(text);
    Runner_ApplyOptionsIni(*ini);
    s_optionsIni = std::move(ini);
}

const IniFile* OptionsIni_Get() { return s_optionsIni.get(); }
