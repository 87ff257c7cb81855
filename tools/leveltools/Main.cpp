// record2script RECORD [SCRIPT]: the input script of a record file made with "runner -record",
// written to SCRIPT or printed; what the script leaves out or changes is printed as notes.
#include "leveltools/RecordScript.h"

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: record2script <record file> [<script file>]\n");
        return 2;
    }
    std::string script, fault;
    std::vector<std::string> notes;
    if (!leveltools::RecordScript_ConvertFile(argv[1], &script, &notes, &fault)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], fault.c_str());
        return 1;
    }
    for (const std::string& note : notes) std::fprintf(stderr, "%s: note: %s\n", argv[1], note.c_str());
    if (argc == 2) {
        std::fputs(script.c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << script;
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
