// The cloud files screen's "Write File" button: a local text file written, then copied into the
// cloud file. The local file stays whether or not the service takes the copy.
#include "demo/CloudFile.h"
#include "demo/DemoButton.h"

namespace {

using namespace game;

constexpr const char* kLocalFile = "myTextSteamFile.txt";

void WriteFromFileReleased(const Code& code) {
    const Value file = code.Call<"file_text_open_write">(kLocalFile);
    code.Call<"file_text_write_string">(file, "HELLO WORLD FROM FILE");
    code.Call<"file_text_close">(file);
    code.Call<"steam_file_write_file">(demo::kCloudFile, kLocalFile);
    demo::ShareUnlessPersisted(code);
}

GAME_OBJECT(Obj_Steam_File_WriteFromFile, GAME_HANDLER(Create_0, demo::ActionButtonCreate<"Write File">),
            GAME_HANDLER(Mouse_7, WriteFromFileReleased));

}  // namespace
