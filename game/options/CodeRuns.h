#pragma once

// Tables keyed by binding code, written as runs: the entries of a run belong to the codes from
// its first one upward. The names and the glyphs of the bindings are such tables.
#include "common/GameCode.h"

#include <cstddef>
#include <vector>

namespace game {

template <class T>
struct CodeRun {
    double first;
    std::vector<T> entries;
};

// The entry of the code, compared as the script language compares numbers (13.0 finds 13), or
// null when no run holds it.
template <class T, size_t N>
const T* FindCode(const CodeRun<T> (&runs)[N], double code) {
    for (const CodeRun<T>& run : runs) {
        for (size_t i = 0; i < run.entries.size(); ++i) {
            if (Equal(code, run.first + double(i))) return &run.entries[i];
        }
    }
    return nullptr;
}

}  // namespace game
