/*
 * Gives scripts access to the runner's debugging aids: a switch for the overlay, and text commands
 * that change runner settings or collect resource and memory figures. debug_event places a new
 * struct in its result, looks the command up in a table and hands the struct to the matching
 * handler, so a script gets a struct even for an unknown command. The resource report is driven by
 * a second table, whose rows pair member names with a function that delivers the usage in one
 * common form.
 */
#include "core/builtins/DebugEventBuiltins.h"

#include "audio/Emitter.h"
#include "core/rooms/RoomTable.h"
#include "simulation/paths/PathTable.h"
#include "core/startup/RunnerSettings.h"
#include "core/timelines/TimeLineTable.h"
#include "data/buffers/BufferManager.h"
#include "data/structures/DSHandleTables.h"
#include "functions/DebugOutput.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/surfaces/SurfaceTable.h"
#include "platform/ProcessStatus.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/code/RuntimeChecks.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorDialog.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/instances/InstanceLists.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/SharedPrototypes.h"
#include "runtime/values/Value.h"
#include "simulation/TimeSource.h"
#include "simulation/motion/MotionGrid.h"
#include "simulation/particles/ParticleSystem.h"
#include "sprites/SpriteTable.h"

#include <cstring>
#include <string>

namespace {

// Overlay on, with its frame-rate window open.
constexpr uint32_t kOverlayShown = 0x40000002;
// This is one of the two bits in kOverlayShown; clearing it turns 0x40000002 into 0x40000000.
constexpr uint32_t kOverlayFrameRateWindow = 0x2;

void show_debug_overlay(RValue&, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Closing keeps the overlay itself on: only the frame-rate window goes.
    if (Value_GetArgBool(args, 0))
        g_RunnerSettings.debugOverlayFlags |= kOverlayShown;
    else
        g_RunnerSettings.debugOverlayFlags &= ~kOverlayFrameRateWindow;
}

// A table of the report: its live entries, the highest live index (-1 for none) and its slots.
struct SlotUsage {
    int32_t count;
    int32_t highest;
    int32_t slots;
};

// The counting function is a template argument, so each instantiation is a plain function without
// parameters that fits ReportRow::usage. The struct starts zeroed, so an output that the function
// leaves alone reads 0.
template <int32_t (*Usage)(int32_t* highest, int32_t* slots)>
SlotUsage TableUsage() {
    SlotUsage usage{};
    usage.count = Usage(&usage.highest, &usage.slots);
    return usage;
}

// The -1 and 0 only fill the struct: rows that use this have slotTable false, so neither value
// reaches the report.
template <int32_t (*Count)()>
SlotUsage Counted() {
    return {Count(), -1, 0};
}

SlotUsage EmitterUsage() {
    const EmitterCounts counts = Audio_GetEmitterCounts();
    return {counts.used, counts.highest, counts.slots};
}

int32_t TimeLinesExisting() {
    int32_t count = 0;
    // TimeLine_Count bounds the indices but does not say that each is in use, so gaps are left
    // out: five indices with two unused give 3.
    for (int32_t i = 0; i < TimeLine_Count(); ++i) count += TimeLine_Exists(i) ? 1 : 0;
    return count;
}

// One entry of the report: the members' common start, the console line, and whether the entry
// is a slot table (members ...Count, ...MaxIndex, ...ArrayAllocatedSize) or a count alone.
struct ReportRow {
    const char* member;
    // This is passed to the console as the format with the count as its one argument, so it must
    // hold exactly one %d.
    const char* line;
    bool slotTable;
    SlotUsage (*usage)();
};

// The order of the rows is the order of both the struct's members and the console lines. A row may
// set slotTable only if its function supplies a highest index and a slot count.
const ReportRow kReportRows[] = {
    {"list", "DS Lists: %d\n", true, TableUsage<DS_GetListUsage>},
    {"map", "DS Maps: %d\n", true, TableUsage<DS_GetMapUsage>},
    {"queue", "DS Queues: %d\n", true, TableUsage<DS_GetQueueUsage>},
    {"grid", "DS Grids: %d\n", true, TableUsage<DS_GetGridUsage>},
    {"priority", "DS Priority: %d\n", true, TableUsage<DS_GetPriorityUsage>},
    {"stack", "DS Stacks: %d\n", true, TableUsage<DS_GetStackUsage>},
    {"mpGrid", "MP Grids: %d\n", true, TableUsage<MotionGrid_Count>},
    {"buffer", "Buffers: %d\n", true, TableUsage<Buffer_Count>},
    {"surface", "Surfaces: %d\n", false, Counted<GR_Surface_Count>},
    {"audioEmitter", "Audio Emitters: %d\n", true, EmitterUsage},
    {"partSystem", "Particle Systems: %d\n", true, TableUsage<ParticleCounts_Systems>},
    {"partEmitter", "Particle Emitters: %d\n", false, Counted<ParticleCounts_Emitters>},
    {"partType", "Particle Types: %d\n", true, TableUsage<ParticleCounts_Types>},
    {"timeSource", "Time Sources: %d\n", false, Counted<TimeSource_Count>},
    {"sprite", "Sprites: %d\n", false, Counted<Sprite_Count>},
    {"path", "Paths: %d\n", false, Counted<Path_Count>},
    {"font", "Fonts: %d\n", false, Counted<Font_Count>},
    {"room", "Rooms: %d\n", false, Counted<Room_CountExisting>},
    {"timeline", "Timelines: %d\n", false, Counted<TimeLinesExisting>},
};

void AddReal(TVObjectBase* report, const char* member, const char* suffix, double value) {
    // The suffix completes the member's name: "list" with "MaxIndex" becomes "listMaxIndex". The
    // joined string lives only until this call ends.
    report->AddReal((std::string(member) + suffix).c_str(), value, 0);
}

void ReportResourceCounts(TVObjectBase* report, bool quiet) {
    if (!quiet) g_DebugConsole->Output("Resource Counts\n");
    for (const ReportRow& row : kReportRows) {
        const SlotUsage usage = row.usage();
        AddReal(report, row.member, "Count", usage.count);
        if (row.slotTable) {
            AddReal(report, row.member, "MaxIndex", usage.highest);
            AddReal(report, row.member, "ArrayAllocatedSize", usage.slots);
        }
        if (!quiet) g_DebugConsole->Output(row.line, usage.count);
    }
    // Without a room the report has no instanceCount member at all, so a reader must allow for its
    // absence rather than expect 0.
    if (!Instance_Lists.hasRoom()) return;
    int32_t instances = 0;
    // The visitor captures nothing and so can be passed as a plain function; the counter reaches
    // it through the untyped pointer.
    Instance_Lists.visitRoomActive([](CInstance*, void* count) { ++*static_cast<int32_t*>(count); }, &instances);
    report->AddReal("instanceCount", instances, 0);
    if (!quiet) g_DebugConsole->Output("Instances: %d\n", instances);
}

void DumpMemory(TVObjectBase* report, bool quiet) {
    // The report travels as the untyped object pointer, and the callback turns each name and value
    // it is given into a 64-bit member.
    MemoryManager_DumpUsage(
        [](void* object, const char* name, int64_t value) { static_cast<TVObjectBase*>(object)->AddInt64(name, value, 0); },
        report, quiet);
}

void GetUsedMemory(TVObjectBase* report, bool) {
    const int64_t used = platform::ProcessStatus_PrivateBytes();
    // Any negative figure becomes the real -1, while a valid one is stored as a 64-bit integer, so
    // usedMem differs in type between the two cases.
    if (used < 0)
        report->AddReal("usedMem", -1, 0);
    else
        report->AddInt64("usedMem", used, 0);
}

// A command matches every text that begins with its first `compared` characters; the first match
// in table order is carried out.
struct DebugCommand {
    const char* name;
    // A length shorter than the name admits abbreviations: with 6, "DumpMem" also runs DumpMemory.
    // A length beyond the name would compare its terminating zero too and accept only the exact
    // text.
    size_t compared;
    void (*run)(TVObjectBase* report, bool quiet);
};

// The On and Off names differ within their compared lengths, so neither hides the other. A new
// entry whose compared part begins with that of an earlier one would never be reached.
const DebugCommand kCommands[] = {
    {"DumpMemory", 6, DumpMemory},
    // Recognised so that it matches nothing further down; a deliberate crash helps no one here.
    {"CrashNow", 8, [](TVObjectBase*, bool) {}},
    {"VMTraceOn", 9, [](TVObjectBase*, bool) { g_RunnerSettings.vmTrace = true; }},
    {"VMTraceOff", 10, [](TVObjectBase*, bool) { g_RunnerSettings.vmTrace = false; }},
    {"VMBadRefsIgnore", 15, [](TVObjectBase*, bool) { VM_BadReferencesIgnored = true; }},
    {"VMBadRefsCrash", 14, [](TVObjectBase*, bool) { VM_BadReferencesIgnored = false; }},
    {"MultithreadGCOn", 15, [](TVObjectBase*, bool) { g_GC.settings.threadedFreeing = true; }},
    {"MultithreadGCOff", 15, [](TVObjectBase*, bool) { g_GC.settings.threadedFreeing = false; }},
    {"OutputDebugOn", 13, [](TVObjectBase*, bool) { Console_SetSystemDebugOutput(true); }},
    {"OutputDebugOff", 14, [](TVObjectBase*, bool) { Console_SetSystemDebugOutput(false); }},
    {"BreakOnError", 12, [](TVObjectBase*, bool) { ErrorDialog_BreakOnError = true; }},
    {"ResourceCounts", 14, ReportResourceCounts},
    {"GetUsedMem", 10, GetUsedMemory},
};

void debug_event(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Without arguments the command is empty, which matches no entry, and the script gets the
    // struct with nothing reported in it.
    const std::string command = argc > 0 ? Value_GetArgString(args, 0) : "";
    MemoryManager_LogEvent("%s", command.c_str());
    TVObjectBase* report = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    Value_Free(&result);
    // The struct goes into the result before any handler runs, so handlers fill the very object
    // that the script receives.
    Value_InitObject(&result, report);
    Struct_InitPlainObject(&result);
    // The flag counts only when exactly two arguments are passed; otherwise the handlers also
    // print to the console.
    const bool quiet = argc == 2 && Value_GetArgBool(args, 1);
    for (const DebugCommand& known : kCommands) {
        if (std::strncmp(command.c_str(), known.name, known.compared) != 0) continue;
        known.run(report, quiet);
        break;
    }
    // The echo is an optional hook. It runs after the command and also receives texts that matched
    // nothing.
    if (Debug_DebuggerEcho) Debug_DebuggerEcho(command.c_str());
}

const BuiltinFunctionRecord kBuiltins[] = {
    {"show_debug_overlay", show_debug_overlay, 1},
    {"debug_event", debug_event, -1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Misc_DebugEventBuiltins{kBuiltins};
