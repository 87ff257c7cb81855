#include "runtime/Error.h"

#include "runtime/Console.h"

// Until error texts and the error dialog exist, an error is a line on the release console.
void Error_Show(const char* message, bool /*abort*/, bool /*noThrow*/) {
    g_ReleaseConsole->Output("ERROR!!! :: %s\n", message ? message : "");
}
