// The cloud files screen's "Write" button: a fixed text written into the cloud file.
#include "demo/CloudFile.h"
#include "demo/DemoButton.h"

namespace {

using namespace game;

void WriteReleased(const Code& code) {
    const char* text = "HELLO WORLD";
    code.Call<"steam_file_write">(demo::kCloudFile, text, code.Call<"string_length">(text));
    demo::ShareUnlessPersisted(code);
}

GAME_OBJECT(Obj_Steam_File_Write, GAME_HANDLER(Create_0, demo::ActionButtonCreate<"Write">),
            GAME_HANDLER(Mouse_7, WriteReleased));

}  // namespace
