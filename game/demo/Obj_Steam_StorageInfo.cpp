// The cloud files screen's panel: every frame, whether the cloud is on, the quota, the cloud file's
// size and state while it exists, and after a gap the list of the user's cloud files. The lines
// stand 20 pixels apart with a one-line gap, so that the list begins inside the 640 x 360 screen
// and shows at least five files.
#include "demo/CloudFile.h"
#include "demo/DemoButton.h"
#include "demo/ReadOut.h"

namespace {

using namespace game;

constexpr int kGapLines = 1, kLineHeight = 20;

const demo::ReadOutLine kCloudLines[] = {
    {"steam_is_cloud_enabled_for_app: ", &Function<"steam_is_cloud_enabled_for_app">},
    {"steam_is_cloud_enabled_for_account: ", &Function<"steam_is_cloud_enabled_for_account">},
    {"steam_get_quota_total: ", &Function<"steam_get_quota_total">},
    {"steam_get_quota_free: ", &Function<"steam_get_quota_free">},
};
const demo::ReadOutLine kFileLines[] = {
    {"steam_file_size: ", &Function<"steam_file_size">, demo::kCloudFile},
    {"steam_file_persisted: ", &Function<"steam_file_persisted">, demo::kCloudFile},
};

void StorageInfoDraw(const Code& code) {
    demo::SetTextAlignment(code);
    demo::ReadOut readOut(code, kLineHeight);
    for (const demo::ReadOutLine& row : kCloudLines) readOut.Query(row);
    if (code.Call<"steam_file_exists">(demo::kCloudFile).Truth()) {
        for (const demo::ReadOutLine& row : kFileLines) readOut.Query(row);
    }
    readOut.Skip(kGapLines);
    readOut.Line("File list:");
    const Value files = code.Call<"steam_file_get_list">();
    const Value count = code.Call<"array_length">(files);
    for (int i = 0; Less(Value(i), count); ++i) {
        const Value file = files.At(i);
        readOut.Line(code.Call<"string">(code.GetOn(file, Var<"file_name">)).Text() + " size is " +
                     code.Call<"string">(code.GetOn(file, Var<"file_size">)).Text());
    }
}

GAME_OBJECT(Obj_Steam_StorageInfo, GAME_HANDLER(Draw_0, StorageInfoDraw));

}  // namespace
