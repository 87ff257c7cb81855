#include "platform/window/DialogWindow.h"

namespace platform {

int32_t DialogWindow_RunModal(const DialogContent&, const DialogProcedure&) { return -1; }

bool DialogWindow_OpenModeless(const DialogContent&, const DialogProcedure&) { return false; }

bool DialogWindow_PickFile(const FilePickerRequest&, std::string*) { return false; }

}  // namespace platform
