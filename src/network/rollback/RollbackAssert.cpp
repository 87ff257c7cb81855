/*
 * Turns a failed condition into one line of text, logs it and hands it to a replaceable function
 * pointer.
 */
#include "network/rollback/RollbackAssert.h"

#include "core/services/Dialogs.h"
#include "network/rollback/RollbackLog.h"
#include "platform/ProcessExit.h"
#include "platform/ProcessStatus.h"
#include "runtime/diagnostics/Console.h"

#include <cstdio>

RollbackAssertReport Rollback_AssertReport = Rollback_ShowAssertAndExit;

void Rollback_ShowAssertAndExit(const char* text) {
    if (Dialog_CanShow()) {
        Dialog_Service.message(text);
    } else {
        g_ReleaseConsole->Output("%s\n", text);
    }
    // A failed assertion is a failure: the process reports it through its exit code.
    platform::ProcessExit_Now(1);
}

void Rollback_AssertFail(const char* condition, const char* module, int line) {
    char text[1023];
    // The text is cut at 1022 characters plus the terminator, so a very long condition can push
    // out the module, line and process id.
    std::snprintf(text, sizeof text, "Assertion: %s @ %s:%d (pid:%d)", condition, module, line,
                  int(platform::ProcessStatus_Id()));
    // Logged first, because the default report does not return.
    Rollback_Log("%s\n\n\n\n", text);
    Rollback_AssertReport(text);
}
