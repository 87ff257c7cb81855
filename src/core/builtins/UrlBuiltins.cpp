#include "core/builtins/UrlBuiltins.h"

#include "core/builtins/SystemInformation.h"
#include "data/files/LoadSave.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/values/Value.h"

#include <strings.h>

#include <cstring>
#include <string>

namespace {

constexpr char kUnsupportedProtocol[] = "Requested URI protocol is not supported.";
// Schemes that would let a script reach local files or run code in the browser.
constexpr const char* kRefusedSchemes[] = {"file:/", "javascript:"};

// A name without a scheme: no ':' at all, or only the one after a drive letter.
bool IsFileName(const char* url) {
    const char* colon = std::strchr(url, ':');
    return !colon || colon == url + 1;
}

// The browser receives the URL as one argument, but a line break or other control character in it
// could still split what the browser or a helper it starts reads as one line.
bool HasControlCharacter(const char* url) {
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(url); *c; ++c)
        if (*c < 0x20 || *c == 0x7f) return true;
    return false;
}

bool IsRefused(const char* url) {
    for (const char* scheme : kRefusedSchemes)
        if (strncasecmp(url, scheme, std::strlen(scheme)) == 0) return true;
    return HasControlCharacter(url);
}

// A file name found in the save area, else in the game's folder, as a file URL; "" when the sandbox
// refuses the name. found tells whether either place has the file.
std::string FileUrl(const char* name, bool* found) {
    std::string path;
    if (LoadSave_SaveFileExists(name)) {
        path = LoadSave_SavePath(name);
    } else if (LoadSave_BundleFileExists(name)) {
        path = LoadSave_ExistingPath(name);
    } else {
        *found = false;
        return "";
    }
    *found = true;
    // An absolute path after "file:" is a file URL with no host.
    return path.empty() ? "" : "file:" + path;
}

}  // namespace

void url_open(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    if (argc != 1) {
        Error_ReportText("Illegal argument count");
        return;
    }
    if (Value_Kind(&args[0]) != VALUE_STRING) {
        Error_ReportText("Illegal argument type");
        return;
    }
    Value_SetReal(&result, 0);
    const char* url = args[0].str && args[0].str->text ? args[0].str->text : "";
    if (IsFileName(url)) {
        bool found = false;
        const std::string fileUrl = FileUrl(url, &found);
        if (!found) {
            Error_ReportText("Protocol missing from URL. Should start with http, https, mailto etc or reference a "
                             "saved or included file.");
            return;
        }
        if (!fileUrl.empty()) {
            Value_SetReal(&result, OS_OpenURL(fileUrl.c_str()));
            return;
        }
    }
    if (IsRefused(url)) {
        Error_ReportText(kUnsupportedProtocol);
        return;
    }
    Value_SetReal(&result, OS_OpenURL(url));
}

// The target (and the options) are for browsers that run the game; here the URL opens as url_open
// opens it.
void url_open_ext(RValue& result, TVObjectBase* self, TVObjectBase* other, int argc, RValue* args) {
    url_open(result, self, other, argc == 0 ? 0 : 1, args);
}
