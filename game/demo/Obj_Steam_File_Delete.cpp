// The cloud files screen's "Delete" button: the cloud file deleted.
#include "demo/CloudFile.h"
#include "demo/DemoButton.h"

namespace {

using namespace game;

void DeleteReleased(const Code& code) { code.Call<"steam_file_delete">(demo::kCloudFile); }

GAME_OBJECT(Obj_Steam_File_Delete, GAME_HANDLER(Create_0, demo::ActionButtonCreate<"Delete">),
            GAME_HANDLER(Mouse_7, DeleteReleased));

}  // namespace
