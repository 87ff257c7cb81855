/*
 * Works out from a file's first bytes why it would not load as a library. DLL_DiagnoseFile settles
 * what needs no reading, such as a missing file, a directory or a size too small, and owns the
 * open file. DiagnoseOpen then follows the signature: an ELF file has its machine compared, a
 * Windows file is traced through its PE header, and anything else is reported by its first bytes.
 * The answer is a sentence for the console, or the empty text when no reason was found.
 */
#include "network/extensions/LibraryDiagnosis.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

struct MachineName {
    uint32_t machine;
    const char* name;
};

constexpr MachineName kPortableMachines[] = {
    {0x0001, "TARGET_HOST"}, {0x014C, "x86/I386"},  {0x0162, "R3000"},     {0x0166, "R4000"},
    {0x0168, "R10000"},      {0x0169, "WCEMIPSV2"}, {0x0184, "ALPHA"},     {0x01A2, "SH3"},
    {0x01A3, "SH3DSP"},      {0x01A4, "SH3E"},      {0x01A6, "SH4"},       {0x01A8, "SH5"},
    {0x01C0, "ARM"},         {0x01C2, "THUMB"},     {0x01C4, "ARMNT"},     {0x01D3, "AM33"},
    {0x01F0, "POWERPC"},     {0x01F1, "POWERPCFP"}, {0x0200, "IA64"},      {0x0266, "MIPS16"},
    {0x0284, "ALPHA64"},     {0x0366, "MIPSFPU"},   {0x0466, "MIPSFPU16"}, {0x0520, "TRICORE"},
    {0x0CEF, "CEF"},         {0x0EBC, "EBC"},       {0x8664, "x64/AMD64"}, {0x9041, "M32R"},
    {0xAA64, "ARM64"},       {0xC0EE, "CEE"},
};
constexpr MachineName kElfMachines[] = {{3, "x86/I386"}, {40, "ARM"}, {62, "x64/AMD64"}, {183, "ARM64"}};
constexpr uint32_t kElfRunnerMachine = 62;
// The machines whose mismatch is certain rather than possible.
constexpr uint32_t kPortableMain[] = {0x014C, 0x0200, 0x8664, 0xAA64};
// ARM (40) is named in the table above but missing here, so its mismatch is reported as possible
// only.
constexpr uint32_t kElfMain[] = {3, 62, 183};

template <size_t N>
const char* NameIn(const MachineName (&table)[N], uint32_t machine) {
    for (const MachineName& m : table) {
        if (m.machine == machine) return m.name;
    }
    return "Unknown";
}

template <size_t N>
bool In(const uint32_t (&list)[N], uint32_t value) {
    for (uint32_t item : list) {
        if (item == value) return true;
    }
    return false;
}

// Wrong machines are reported by number and name. PE machine 0x014C gives "Machine type mismatch -
// DLL is type 332 (x86/I386), game is type 34404 (x64/AMD64).", while ELF machine 40 begins with
// "Possible machine type".
template <size_t N, size_t M>
std::string Mismatch(const MachineName (&table)[N], const uint32_t (&main)[M], uint32_t machine, uint32_t runner) {
    return std::string(In(main, machine) ? "Machine type" : "Possible machine type") + " mismatch - DLL is type " +
           std::to_string(machine) + " (" + NameIn(table, machine) + "), game is type " + std::to_string(runner) + " (" +
           NameIn(table, runner) + ").";
}

// Reads exactly `size` bytes at `offset`.
bool ReadAt(FILE* file, long offset, void* out, size_t size) {
    // Each read seeks from the start of the file, so reads do not depend on their order. A short
    // read counts as a failure.
    return std::fseek(file, offset, SEEK_SET) == 0 && std::fread(out, 1, size, file) == size;
}

// Builds the value from the lowest byte up, whatever the byte order of the host: 4D 5A gives
// 0x5A4D. The size may be at most 4, as a shift must stay below 32 bits.
uint32_t Little(const uint8_t* b, size_t size) {
    uint32_t value = 0;
    for (size_t i = 0; i < size; ++i) value |= uint32_t(b[i]) << (8 * i);
    return value;
}

std::string Hex(const char* format, uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string DiagnoseOpen(FILE* file, uint64_t size) {
    uint8_t head[4] = {};
    if (!ReadAt(file, 0, head, 2)) return "Couldn't check the PE signature for the file.";
    const uint32_t signature = Little(head, 2);
    // The first two bytes stay in signature for the message below, while head is read again with
    // four bytes to recognise ELF and Mac files.
    if (signature != 0x5A4D) {
        const bool four = ReadAt(file, 0, head, 4);
        const bool elf = four && std::memcmp(head, "\x7f" "ELF", 4) == 0;
        if (elf) {
            uint8_t machine[2];
            // The machine field of an ELF header is the two bytes at offset 18.
            if (!ReadAt(file, 18, machine, 2)) return "Couldn't check the PE signature for the file.";
            const uint32_t value = Little(machine, 2);
            if (value == kElfRunnerMachine) return "";
            return Mismatch(kElfMachines, kElfMain, value, kElfRunnerMachine);
        }
        const uint32_t magic = four ? Little(head, 4) : 0;
        // The last value is a universal Mac binary, whose bytes CA FE BA BE read backwards here.
        // Its message says "got 0xfeca".
        const bool mac = four && (magic == 0xFEEDFACE || magic == 0xFEEDFACF || magic == 0xBEBAFECA);
        return "The file is not a valid DLL (expected a 0x5a4d signature, got 0x" + Hex("%04x", signature) + ")." +
               (mac ? " Looks like a Mac binary (DyLib)." : "");
    }
    uint8_t word[4];
    // A DOS header keeps the offset of the PE header in its bytes 60 to 63. The caller has already
    // turned away files of 64 bytes or fewer.
    if (!ReadAt(file, 60, word, 4)) return "Couldn't read the PE offset from the file.";
    const uint32_t offset = Little(word, 4);
    // The sum is taken in 64 bits, so a huge offset from the file cannot wrap round and pass. In a
    // file of 200 bytes, offset 181 is accepted and 182 refused.
    if (uint64_t(offset) + 18 >= size || !ReadAt(file, long(offset), word, 4)) {
        return "The file is not a valid DLL (file size of " + std::to_string(size) +
               "B is too small to fit a PE header at reported offset " + std::to_string(offset) + ").";
    }
    if (Little(word, 4) != 0x00004550) {
        return "The file is not a valid DLL (expected PE header at offset " + std::to_string(offset) +
               " to start with 0x00004550, got 0x" + Hex("%08x", Little(word, 4)) + ").";
    }
    // The machine is the first field after the four bytes of the PE signature.
    if (!ReadAt(file, long(offset) + 4, word, 2)) return "Couldn't check the PE signature for the file.";
    // The loader's own text already says that such a file is no library for this system.
    const uint32_t machine = Little(word, 2);
    return machine == 0x8664 ? "" : Mismatch(kPortableMachines, kPortableMain, machine, 0x8664);
}

}  // namespace

std::string DLL_DiagnoseFile(const std::string& path) {
    struct stat info{};
    if (stat(path.c_str(), &info) != 0) return "File doesn't exist.";
    if (S_ISDIR(info.st_mode)) return "Path points to a directory, not a file.";
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "Couldn't open the file for inspection.";
    const uint64_t size = uint64_t(info.st_size);
    std::string diagnosis;
    if (size == 0) {
        diagnosis = "The file is empty.";
    } else if (size <= 64) {
        diagnosis = "The file is too small to be a valid DLL.";
    } else {
        diagnosis = DiagnoseOpen(file, size);
    }
    // DiagnoseOpen returns from many places and never closes the file, so it is closed here once
    // for all of them.
    std::fclose(file);
    return diagnosis;
}
