/*
 * Turns the profiler's call tree into a text table and writes it to disk. The target path is
 * resolved once, when profiling starts, and each write then builds the whole text anew. Entries
 * with the same key are merged into rows, sorted by time and named through the category names, the
 * code list or the builtin table. No state is kept here between calls, so a dump depends on its
 * input and on those tables as they stand at that moment.
 */
#include "debug/profiling/ProfilerDump.h"

#include "data/files/LoadSave.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/Code.h"
#include "runtime/containers/Support.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// Indexed by ProfilerCategory, so position is id: index 21 is DoAStep. Raising the count without
// adding a name here would leave a null pointer for RowName to join into a string.
constexpr const char* kCategoryNames[PROFILE_CATEGORY_COUNT] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
    "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame",
};

// This system's entry in the table of platform names the profile is labelled with.
constexpr const char* kPlatformName = "Win32";
constexpr size_t kLineBytes = 1024;
constexpr size_t kPathBytes = 1024;

struct Row {
    uint32_t key;
    uint64_t calls;
    uint64_t ticks;
};

void WriteLine(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteLine(std::string& text, const char* format, ...) {
    // A longer line is cut to 1,023 characters, and its line break still follows.
    char line[kLineBytes];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    text += line;
    text += '\n';
}

// One row per (kind, id), in order of first appearance, the heaviest first.
std::vector<Row> MergeRows(const std::vector<ProfilerEntry>& entries) {
    std::vector<Row> rows;
    // Starts past the root, which stands for no marker. A script reached by two paths, with 3
    // calls in 300 microseconds and 1 call in 100, becomes one row of 4 calls and 400.
    for (size_t i = 1; i < entries.size(); ++i) {
        const ProfilerEntry& entry = entries[i];
        auto row = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.key == entry.key; });
        if (row == rows.end()) {
            rows.push_back({entry.key, entry.calls, entry.ticks});
        } else {
            row->calls += entry.calls;
            row->ticks += entry.ticks;
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.ticks > b.ticks; });
    return rows;
}

// The names of the code objects by code index, below the count profiling started with.
std::vector<const char*> CodeNames(int32_t codeCount) {
    std::vector<const char*> names(size_t(std::max(codeCount, 0)), nullptr);
    for (const CCode* code = Code_List.head; code; code = code->next) {
        // Code with an index at or past the starting count is skipped. Slots that no code fills
        // stay null, and RowName gives those a placeholder.
        if (code->index >= 0 && code->index < codeCount) names[size_t(code->index)] = code->name;
    }
    return names;
}

std::string RowName(const Row& row, const ProfileDumpInput& input, const std::vector<const char*>& codeNames) {
    const uint32_t kind = row.key >> 28, id = row.key & 0x0FFFFFFF;
    if (kind == PROFILER_INTERNAL) {
        return id < PROFILE_CATEGORY_COUNT ? std::string("[") + kCategoryNames[id] + "]" : "<?>";
    }
    if (kind == PROFILER_CODE) {
        return id < codeNames.size() && codeNames[id] ? codeNames[id] : "<?>";
    }
    // The id must lie below both the starting count and the current one before it indexes the
    // table. The 64-bit casts keep the comparison signed, so a negative count admits nothing.
    if (kind == PROFILER_BUILTIN && int64_t(id) < input.builtinCount && int64_t(id) < Builtin_Count()) {
        const char* name = Builtin_Table.records[id].name;
        return name ? name : "<?>";
    }
    return "<?>";
}

// A figure per frame; 0 when no frame was profiled.
double PerFrame(double value, int32_t frames) { return frames > 0 ? value / double(frames) : 0.0; }

}  // namespace

std::string ProfileDump_ResolvePath(const char* name) {
    // A path whose only folder is the root still names its folder.
    char* folder = Support_GetFilePath(name, true);
    const bool bare = !folder || folder[0] == '\0';
    MemoryManager_Free(folder);
    if (!bare) return name;
    char resolved[kPathBytes];
    if (LoadSave_ResolveSavePath(resolved, int(sizeof resolved), name) <= 0) return {};
    return resolved;
}

std::string ProfileDump_Text(const ProfileDumpInput& input) {
    std::string text;
    WriteLine(text, "%s (%s)\n", input.gameFilePath.c_str(), kPlatformName);
    WriteLine(text, "%-30s %d", "Frame Count:", input.frameCount);
    WriteLine(text, "%-30s %d", "Frame total ms:", int32_t(input.frameTimeTotal / 1000));
    WriteLine(text, "%-30s %.2f", "Average frame time(ms):", PerFrame(double(input.frameTimeTotal) / 1000.0, input.frameCount));
    WriteLine(text, "%-30s %.2f", "Average step time(ms):", PerFrame(double(input.stepTotal) / 1000.0, input.frameCount));
    WriteLine(text, "%s", "");
    WriteLine(text, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
    const std::vector<const char*> codeNames = CodeNames(input.codeCount);
    for (const Row& row : MergeRows(input.entries)) {
        // An entry whose marker never closed has 0 calls, hence the guard. For 4,500 microseconds
        // in 3 calls over 2 frames the row shows 2.250 ms per frame, 1.500 ms per call and 1.500
        // calls per frame.
        const double perCall = row.calls > 0 ? double(row.ticks) / double(row.calls) * 0.001 : 0.0;
        WriteLine(text, "%-50s %-12.3f %-12.3f %.3f", RowName(row, input, codeNames).c_str(),
                  PerFrame(double(row.ticks), input.frameCount) * 0.001, perCall, PerFrame(double(row.calls), input.frameCount));
    }
    return text;
}

void ProfileDump_Write(const ProfileDumpInput& input) {
    g_DebugConsole->Output("Dumping profile data to %s\n", input.path.c_str());
    const std::string temporary = input.path + ".tmp";
    // An empty path, which is what a refused name resolves to, takes the failure branch without
    // opening a file.
    FILE* file = input.path.empty() ? nullptr : LoadSave_OpenFile(temporary.c_str(), "w");
    if (!file) {
        g_DebugConsole->Output("...FAILED to open file\n");
        return;
    }
    const std::string text = ProfileDump_Text(input);
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Closing flushes buffered text, so a write error may show up only here. The rename waits for
    // both results, and a failed write leaves the previous dump in place.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), input.path.c_str()) != 0) {
        std::remove(temporary.c_str());
        g_DebugConsole->Output("...FAILED to write file\n");
    }
}
