/*
 * Loads a CSV file into a new grid of strings and returns its handle, or -1 on failure. The text
 * is split into lines, then each line into fields, and the resulting table is copied cell by cell.
 * The first line sets the width for the whole table.
 */
#include "data/CSVFile.h"

#include "data/CDSGrid.h"
#include "data/DSHandleTables.h"
#include "data/LoadSave.h"
#include "runtime/memory/MemoryManager.h"

namespace {

// The views point into text, which must outlive them. A final line break adds no line, but a blank
// line in between counts as one.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        // A CR LF pair is one break: in "a\r\nb" the end is 1 and the next start 3.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

// Quotes protect commas, and a doubled quote inside them stands for one: "a ""b""",c gives a "b"
// and c. An empty line still has one empty field.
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

bool CSV_Parse(std::string_view text, CSVTable* table) {
    const std::vector<std::string_view> lines = Lines(text);
    if (lines.empty()) return false;
    table->height = int32_t(lines.size());
    table->width = int32_t(Fields(lines[0]).size());
    table->rows.clear();
    table->rows.reserve(lines.size());
    for (const std::string_view line : lines) {
        std::vector<std::string>& fields = table->rows.emplace_back(Fields(line));
        // Longer rows are cut to the first line's width; shorter ones stay short, and Cell answers
        // for the gap.
        if (fields.size() > size_t(table->width)) fields.resize(size_t(table->width));
    }
    return true;
}

// y must be a valid row; an x past the row's end gives the shared empty string.
const std::string& CSVTable::Cell(int32_t x, int32_t y) const {
    static const std::string kEmpty;
    const std::vector<std::string>& row = rows[size_t(y)];
    return size_t(x) < row.size() ? row[size_t(x)] : kEmpty;
}

namespace {

int32_t GridOf(const CSVTable& table) {
    if (!DS_GridSizeFits(table.width, table.height)) return -1;
    auto* grid = new CDS_Grid(table.width, table.height);
    // A grid without the full cell count is dropped before any cell is written.
    if (grid->CellCount() != table.width * table.height) {
        delete grid;
        return -1;
    }
    for (int32_t y = 0; y < table.height; ++y)
        for (int32_t x = 0; x < table.width; ++x)
            Value_SetString(grid->Cell(x, y), table.Cell(x, y).c_str());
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
    // The table holds its own copies of the fields, so the block can go now.
    MemoryManager_Free(block);
    return parsed ? GridOf(table) : -1;
}
