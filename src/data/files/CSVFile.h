#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// CSV files read into grids.

// The cells of a CSV text. The rows are its lines (ending in CR, LF or CR LF); the columns are
// the fields of the first line, split at commas outside double quotes. A double quote starts or
// ends a quoted run and is dropped, and two of them inside a run stand for one. Later lines with
// fewer fields leave their last cells empty, and fields past the width are dropped.
struct CSVTable {
    int32_t width = 0;
    int32_t height = 0;
    // Each line's fields, at most width of them: the table takes no more room than the text.
    std::vector<std::vector<std::string>> rows;

    // The field at column x of row y; empty past the end of a short row.
    const std::string& Cell(int32_t x, int32_t y) const;
};

// False for a text without any line.
bool CSV_Parse(std::string_view text, CSVTable* table);

// Reads the file whole (from the save area when it is there, else from the game's folder) into a
// new grid of the table's size whose cells hold the fields' texts: the grid's handle, or -1 for a
// missing or empty file, or when no grid of that size can be made.
int32_t Support_LoadCSV(const char* name);
