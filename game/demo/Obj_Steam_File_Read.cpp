// The cloud files screen's "Read" button: the cloud file's text in a message.
#include "demo/CloudFile.h"
#include "demo/DemoButton.h"

namespace {

using namespace game;

void ReadReleased(const Code& code) { code.Call<"show_message_async">(code.Call<"steam_file_read">(demo::kCloudFile)); }

GAME_OBJECT(Obj_Steam_File_Read, GAME_HANDLER(Create_0, demo::ActionButtonCreate<"Read">),
            GAME_HANDLER(Mouse_7, ReadReleased));

}  // namespace
