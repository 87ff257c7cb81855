/*
 * Prepares a crash report while the process is healthy and writes it when the process fails.
 * Preparing picks the folder, a new uuid and the file path and keeps them in fixed buffers;
 * s_current then tells the fault side which slot to read. The filter prints the script stack,
 * writes the prepared report if the minidump flag was on, and ends the process. Code on the
 * filter's path should keep to fixed buffers and file descriptors, since the heap may be unusable
 * after a fault.
 */
#include "core/startup/CrashDump.h"

#include "core/startup/Runner.h"
#include "core/startup/RunnerSettings.h"
#include "data/files/SavePaths.h"
#include "data/files/SystemFolders.h"
#include "platform/ProcessExit.h"
#include "runtime/code/StackTraceText.h"
#include "runtime/diagnostics/StdOut.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <string>

namespace {

using platform::CrashReport_Write;
using platform::CrashText;

constexpr int kStandardOutput = 1;
// As many frames as the callstack builtin lists by default.
constexpr int kMaxScriptFrames = 100;
constexpr size_t kMaxPath = 4096;

// One report made ready before any fault: where it goes and what it holds.
struct PreparedReport {
    bool write = false;  // the minidump flag
    bool full = false;   // -fullminidump: the memory map too
    bool fits = false;   // the path fits in its buffer
    char folder[kMaxPath] = {};
    char path[kMaxPath] = {};
    char uuid[37] = {};
};

// Two slots: preparing anew fills the one the filter does not read, then switches.
PreparedReport s_reports[2];
// -1 means that no report has been prepared; the filter and Win32_WriteMinidump then open no file.
std::atomic<int> s_current{-1};
bool s_installed = false;

std::string ReportFolder() {
    if (!g_RunnerSettings.minidumpFolder.empty()) return g_RunnerSettings.minidumpFolder;
    // The save area as start-up found it: worked out here, before the header is read, it could be
    // the previous game's.
    if (const std::string& prefix = SavePaths_GetSavePrefix(); !prefix.empty()) return prefix;
    // Before the game has a save area the report goes to the temporary folder, never to the
    // filesystem root; the handlers are installed before the first-stage set-up fixes it.
    if (File_GetTempDirectory().empty()) File_InitTempDirectory();
    return File_GetTempDirectory();
}

// A text of 4095 bytes fits together with its zero, one of 4096 does not. On false the buffer
// keeps its former content, so the result must be checked before the path is used.
bool CopyInto(char (&to)[kMaxPath], const std::string& text) {
    if (text.size() >= kMaxPath) return false;
    std::memcpy(to, text.c_str(), text.size() + 1);
    return true;
}

void WriteScriptStack(int fd) {
    int count = 0;
    // The frame limit also ends the walk when a damaged list loops back on itself.
    for (const StackTraceFrame* frame = StackTrace_Head; frame && count < kMaxScriptFrames; frame = frame->previous, ++count) {
        char text[512];
        StackTrace_FormatFrame(*frame, text, sizeof text);
        CrashReport_Write(fd, text);
        CrashReport_Write(fd, "\n");
    }
}

bool WriteReport(int fd, const platform::CrashInfo* info, bool full) {
    // Each later part is tried only while the earlier ones were written, so a full disk ends the
    // report early. Without info there was no signal to describe, and the report starts at the
    // back-trace.
    bool written = true;
    if (info) {
        CrashText signal;
        signal.Add("Signal ").AddDecimal(uint64_t(info->signal)).Add(" (").Add(platform::CrashReport_SignalName(info->signal)).Add(")\n");
        CrashText address;
        address.Add("Fault address ").AddPointer(info->address).Add("\n");
        written = CrashReport_Write(fd, signal) && CrashReport_Write(fd, address);
    }
    written = written && CrashReport_Write(fd, "\nNative back-trace:\n") && platform::CrashReport_WriteBacktrace(fd);
    written = written && CrashReport_Write(fd, "\nScript call stack:\n");
    if (written) WriteScriptStack(fd);
    if (full) written = written && CrashReport_Write(fd, "\nMemory map:\n") && platform::CrashReport_CopyMemoryMap(fd);
    return written;
}

// An uncaught C++ exception is reported as a runtime check of kind 0, with "terminate" in the
// place of the file name and 0 as the line.
void OnTerminate() { Win32_RuntimeCheckFailed(0, "terminate", 0, Run_GetExecutablePath().c_str()); }

}  // namespace

void Win32_InstallCrashHandlers() {
    // Found now: nothing is worked out once the process is failing.
    Run_GetExecutablePath();
    // Set before the call below, which returns at once without it. The report is prepared before
    // the filter is installed, so the filter finds a slot from its first call.
    s_installed = true;
    Win32_PrepareMinidump();
    std::set_terminate(OnTerminate);
    platform::CrashReport_InstallHandler(Win32_UnhandledExceptionFilter);
}

void Win32_PrepareMinidump() {
    // Before the handlers are installed this does nothing; a call after that picks up the settings
    // and save folder of the moment.
    if (!s_installed) return;
    // Both -1 and 1 lead to slot 0, and 0 leads to slot 1, so the slot being filled is not the one
    // s_current names.
    const int next = s_current.load() == 0 ? 1 : 0;
    PreparedReport& report = s_reports[next];
    report.write = g_RunnerSettings.minidump;
    report.full = g_RunnerSettings.fullMinidump;
    platform::CrashReport_NewUuid(report.uuid);
    const std::string folder = ReportFolder();
    // "/tmp" and "/tmp/" both give "/tmp/<uuid>.dmp"; a closing backslash counts as a separator
    // too.
    const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
    const std::string path = folder + (separated ? "" : "/") + report.uuid + ".dmp";
    report.fits = CopyInto(report.folder, folder) && CopyInto(report.path, path);
    s_current.store(next);
}

void Win32_UnhandledExceptionFilter(const platform::CrashInfo& info) {
    CrashReport_Write(kStandardOutput, "\n");
    CrashReport_Write(kStandardOutput, "Exception detected during headless!\n");
    CrashReport_Write(kStandardOutput, "OVL stack frame is!\n");
    // The script stack goes to standard output before the report is tried, so it is shown even
    // when no file can be written.
    WriteScriptStack(kStandardOutput);
    const int current = s_current.load();
    if (current >= 0 && s_reports[current].write) Win32_WriteMinidump(&info);
    CrashText line;
    line.Add("Exception happened code=").AddHex(uint32_t(info.signal), 8).Add(" address=").AddPointer(info.address).Add("\n");
    CrashReport_Write(kStandardOutput, line);
    platform::ProcessExit_Now(1);
}

void Win32_RuntimeCheckFailed(int kind, const char* file, int line, const char* module) {
    StdOut_Printf("Error type %d at %s line %d in %s\n", kind, file, line, module);
    Runner_ExitProcess(1);
}

bool Win32_WriteMinidump(const platform::CrashInfo* info) {
    const int current = s_current.load();
    if (current < 0) return false;
    const PreparedReport& report = s_reports[current];
    CrashReport_Write(kStandardOutput, "CreateMiniDump called...\n");
    CrashText named;
    named.Add("minidump - ").Add(report.uuid).Add("\n");
    CrashReport_Write(kStandardOutput, named);
    // Stays the reported error when the path did not fit, as no file is tried then; otherwise
    // CrashReport_CreateFile gets the variable to fill.
    int error = ENAMETOOLONG;
    int fd = -1;
    if (report.fits) {
        platform::CrashReport_MakeFolders(report.folder);
        fd = platform::CrashReport_CreateFile(report.path, &error);
    }
    if (fd < 0) {
        CrashReport_Write(kStandardOutput, "CreateFile ");
        CrashReport_Write(kStandardOutput, report.path);
        CrashText failed;
        failed.Add(" failed. Error: ").AddDecimal(uint32_t(error)).Add(" \n");
        CrashReport_Write(kStandardOutput, failed);
        return false;
    }
    const bool written = WriteReport(fd, info, report.full);
    if (written) {
        CrashReport_Write(kStandardOutput, "Minidump created.\n");
    } else {
        CrashText failed;
        failed.Add("MiniDumpWriteDump failed. Error: ").AddDecimal(uint32_t(errno)).Add(" \n");
        CrashReport_Write(kStandardOutput, failed);
    }
    // Printed after a failed write as well, since the file exists by now and may hold the part
    // that was written.
    CrashReport_Write(kStandardOutput, "Minidump filepath is ");
    CrashReport_Write(kStandardOutput, report.path);
    CrashReport_Write(kStandardOutput, ".\n");
    platform::CrashReport_Close(fd);
    return written;
}
