/*
 * Ends the process through _exit; a code of -1 arrives as 255.
 */
#include "platform/ProcessExit.h"

#include <unistd.h>

namespace platform {

void ProcessExit_Now(int code) { _exit(code & 0xff); }

}  // namespace platform
