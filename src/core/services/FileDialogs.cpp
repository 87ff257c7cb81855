/*
 * Turns filter text such as "Text|*.txt" into what the platform's file picker takes and runs that
 * picker through Dialog_Service. Both public pickers go through Pick and differ there in the save
 * flag and the default extension. Null strings count as empty, and the process's current directory
 * is read before the picker runs and put back after it.
 */
#include "core/services/FileDialogs.h"

#include "core/services/Dialogs.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1) {
        parts.emplace_back(text.substr(start, end - start));
    }
    // The tail after the last separator is a part too, even when empty: "a||" gives "a", "" and
    // "".
    parts.emplace_back(text.substr(start));
    return parts;
}

std::optional<std::string> Pick(bool save, const char* filter, const char* name, const char* folder, const char* title) {
    platform::FilePickerRequest request;
    request.save = save;
    request.title = title ? title : "";
    request.filters = Dialog_SplitFilter(filter);
    request.name = name ? name : "";
    request.folder = folder ? folder : "";
    if (save) request.defaultExtension = Dialog_DefaultExtension(filter);
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    std::string path;
    const bool chosen = Dialog_Service.pickFile(request, &path);
    // Comes before the cancel check so that both outcomes restore the directory; skipped when it
    // could not be read, as current then holds no usable path.
    if (!error) std::filesystem::current_path(current, error);
    if (!chosen) return std::nullopt;
    return path;
}

}  // namespace

std::vector<platform::FileFilter> Dialog_SplitFilter(const char* filter) {
    std::vector<platform::FileFilter> filters;
    if (!filter || !*filter) return filters;
    const std::vector<std::string> parts = Split(filter, '|');
    // A last part without a partner ends the loop: "Text|*.txt|All" has three parts and gives one
    // pair.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) filters.push_back({parts[i], Split(parts[i + 1], ';')});
    return filters;
}

std::string Dialog_DefaultExtension(const char* filter) {
    const std::string_view text = filter ? filter : "";
    const size_t bar = text.find('|');
    if (bar == std::string_view::npos) return {};
    const size_t dot = text.find('.', bar + 1);
    if (dot == std::string_view::npos) return {};
    const size_t end = text.find('|', dot + 1);
    // In "Text|*.txt|All|*.*" bar is 4, dot 6 and end 10, so three characters from 7 are taken:
    // "txt".
    return std::string(text.substr(dot + 1, end == std::string_view::npos ? std::string_view::npos : end - dot - 1));
}

std::optional<std::string> Dialog_GetOpenFileName(const char* filter, const char* name, const char* folder,
                                                  const char* title) {
    return Pick(false, filter, name, folder, title);
}

std::optional<std::string> Dialog_GetSaveFileName(const char* filter, const char* name, const char* folder,
                                                  const char* title) {
    return Pick(true, filter, name, folder, title);
}
