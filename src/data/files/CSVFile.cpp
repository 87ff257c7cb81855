/*
 * Turns the text of a CSV file into a grid of strings and hands back the grid's handle.
 * Support_LoadCSV reads the file into a block, CSV_Parse copies its fields into a CSVTable, and
 * GridOf checks the table's size before it allocates and fills the grid. The grid goes into the
 * shared handle table last, when its cells are complete.
 */
#include "data/files/CSVFile.h"

#include "data/structures/CDSGrid.h"
#include "data/structures/DSHandleTables.h"
#include "data/files/LoadSave.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/ScopedValue.h"

namespace {

// The pieces are views into the text, so the text must outlive them. A blank line in the middle
// counts as a line, but a line end at the very end adds none: "a\r\n\r\nb\n" gives "a", "" and
// "b".
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// Starts with one field, so an empty line still has one empty field. The line a,"b,""c" gives two
// fields: a and b,"c.
std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}  // namespace

// The first line alone sets the width. Longer rows are cut to it here, while shorter ones stay
// short and are filled out by Cell. A false result leaves the table untouched.
bool CSV_Parse(std::string_view text, CSVTable* table) {
    const std::vector<std::string_view> lines = Lines(text);
    if (lines.empty()) return false;
    table->height = int32_t(lines.size());
    table->width = int32_t(Fields(lines[0]).size());
    table->rows.clear();
    table->rows.reserve(lines.size());
    for (const std::string_view line : lines) {
        std::vector<std::string>& fields = table->rows.emplace_back(Fields(line));
        if (fields.size() > size_t(table->width)) fields.resize(size_t(table->width));
    }
    return true;
}

// Only x may lie past the row's end; y must be a row that exists.
const std::string& CSVTable::Cell(int32_t x, int32_t y) const {
    static const std::string kEmpty;
    const std::vector<std::string>& row = rows[size_t(y)];
    return size_t(x) < row.size() ? row[size_t(x)] : kEmpty;
}

namespace {

// A wide first line over many short lines makes a table far larger than its text: the cells
// beyond the text's own fields are padding. A table may hold this many cells plus a few per byte
// of its text, so that a small file can never claim gigabytes.
constexpr int64_t kCSVPaddingCells = int64_t(1) << 20;
constexpr int64_t kCSVCellsPerByte = 16;

// The product is taken in 64 bits so that it cannot overflow. A text of 1000 bytes may claim
// 1048576 + 16000 = 1064576 cells.
bool CSV_TableFits(const CSVTable& table, size_t textBytes) {
    const int64_t cells = int64_t(table.width) * int64_t(table.height);
    return DS_GridSizeFits(table.width, table.height) &&
           cells <= kCSVPaddingCells + kCSVCellsPerByte * int64_t(textBytes);
}

int32_t GridOf(const CSVTable& table, size_t textBytes) {
    if (!CSV_TableFits(table, textBytes)) {
        g_DebugConsole->Output("load_csv: a table of %d x %d cells is too large for its file\n", table.width,
                                 table.height);
        return -1;
    }
    // Until the handle table takes the grid, this function owns it and must delete it on failure.
    auto* grid = new CDS_Grid(table.width, table.height);
    if (grid->CellCount() != table.width * table.height) {
        delete grid;
        return -1;
    }
    // Every empty cell shares one text record: padding costs no allocation of its own.
    ScopedValue empty;
    Value_SetString(empty.get(), "");
    for (int32_t y = 0; y < table.height; ++y) {
        for (int32_t x = 0; x < table.width; ++x) {
            const std::string& field = table.Cell(x, y);
            if (field.empty()) {
                Value_SetStringFromRecord(grid->Cell(x, y), empty.get()->str);
            } else {
                Value_SetString(grid->Cell(x, y), field.c_str());
            }
        }
    }
    return DS_GridTable.Add(grid);
}

}  // namespace

int32_t Support_LoadCSV(const char* name) {
    int size = 0;
    char* block = LoadSave_SaveFileExists(name)     ? LoadSave_ReadSaveFile(name, &size)
                  : LoadSave_BundleFileExists(name) ? LoadSave_ReadBundleFile(name, &size)
                                                    : nullptr;
    if (!block) return -1;
    CSVTable table;
    const bool parsed = CSV_Parse(std::string_view(block, size_t(size)), &table);
    // The table holds its own copies of the fields, so the block can go before the grid is built.
    MemoryManager_Free(block);
    return parsed ? GridOf(table, size_t(size)) : -1;
}
