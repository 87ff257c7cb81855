/*
 * Formats bytes as rows of text for the debug console; Network_DebugDump adds a label and does
 * nothing unless network debug is on.
 */
#include "network/framing/HexDump.h"

#include "core/startup/RunnerSettings.h"
#include "runtime/diagnostics/Console.h"

#include <cctype>
#include <cstdio>

// The bytes 41 00 give "00000000 ::  41 00", a tab, then " A .". A size of 0 prints no row.
void Network_HexDump(const uint8_t* bytes, size_t size) {
    constexpr size_t kRow = 16;
    for (size_t row = 0; row < size; row += kRow) {
        const size_t count = size - row < kRow ? size - row : kRow;
        // "%08x :: ", then " xx" and " c" per byte, a tab and a line end.
        char line[8 + 4 + kRow * 3 + 1 + kRow * 2 + 2];
        int at = std::snprintf(line, sizeof line, "%08x :: ", unsigned(row));
        for (size_t i = 0; i < count; ++i) at += std::snprintf(line + at, sizeof line - size_t(at), " %02x", bytes[row + i]);
        line[at++] = '\t';
        for (size_t i = 0; i < count; ++i) {
            // The byte stays unsigned because isalnum is undefined for negative values other than
            // EOF.
            const uint8_t byte = bytes[row + i];
            line[at++] = ' ';
            line[at++] = std::isalnum(byte) ? char(byte) : '.';
        }
        line[at++] = '\n';
        line[at] = '\0';
        g_DebugConsole->Output("%s", line);
    }
}

void Network_DebugDump(const char* label, const uint8_t* bytes, size_t size) {
    if (!g_RunnerSettings.networkDebug) return;
    g_DebugConsole->Output("%s\n", label);
    Network_HexDump(bytes, size);
}
