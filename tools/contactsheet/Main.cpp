// The contact sheet tool: "contactsheet DATAFILE OUTPUT" writes OUTPUT, a PNG picture of every
// drawn sprite of the data file with its index and name, and prints how many sprites it shows and
// which have nothing to show.
#include "contactsheet/ContactSheet.h"
#include "platform/images/PngEncoder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The largest data file read: the runner's own reader takes none larger.
constexpr uintmax_t kLargestDataFile = INT32_MAX;

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code fault;
    if (!std::filesystem::is_regular_file(path, fault)) {
        error = "not a plain file";
        return false;
    }
    const uintmax_t size = std::filesystem::file_size(path, fault);
    if (fault || size > kLargestDataFile) {
        error = fault ? fault.message() : "larger than any data file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.eof() && !in) error = "cannot be read";
    return error.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: contactsheet <data file> <output png>\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    contactsheet::SheetSource source;
    contactsheet::ContactSheet sheet;
    if (!ReadFile(argv[1], bytes, error) || !contactsheet::ReadSheetSource(bytes, source, error) ||
        !contactsheet::MakeContactSheet(source, sheet, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!platform::Png_WriteRgbaFile(argv[2], uint32_t(sheet.image.width), uint32_t(sheet.image.height),
                                     sheet.image.rgba.data())) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    std::printf("%zu sprites drawn on %d x %d\n", sheet.cells.size(), sheet.image.width, sheet.image.height);
    std::string blank;
    for (const int32_t index : sheet.blank) blank += " " + std::to_string(index);
    std::printf("%zu with nothing to show:%s\n", sheet.blank.size(), blank.c_str());
    return 0;
}
