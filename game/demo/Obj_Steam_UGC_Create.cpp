// The workshop screen's "Create Item" button: makes an item and, once it exists, fills it in with a
// title, a description, tags, a content folder and a preview image written for it, and submits it.
#include "demo/DemoButton.h"

namespace {

using namespace game;

constexpr int kNoRequest = -4;
constexpr int kCommunityFile = 0;
constexpr int kPreviewSprite = 648;
constexpr int kPrivate = 2;
constexpr const char* kContentFolder = "itemFolderContent";
constexpr const char* kPreviewFile = "itemFolderContent/myItem.png";

void CreateCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"targetRoom">, demo::kNoRoom);
    code.Set(Var<"text">, "Create Item");
    // Both ids start as kNoRequest, so CreateAsync has a value to compare with before anything has
    // been sent.
    code.Set(Var<"new_item">, kNoRequest);
    code.Set(Var<"requestId">, kNoRequest);
}

void CreateLeftReleased(const Code& code) {
    // new_item holds the id of the request, not of the item: the item's own id arrives later, in
    // the answer that CreateAsync receives.
    code.Set(Var<"new_item">, code.Call<"steam_ugc_create_item">(code.Call<"steam_get_app_id">(), kCommunityFile));
}

void FillItem(const Code& code, const Value& published) {
    // The handle ties the changes below together: each setter needs it, so they all stand between
    // this call and the submit that ends the function.
    const Value handle = code.Call<"steam_ugc_start_item_update">(code.Call<"steam_get_app_id">(), published);
    code.Call<"steam_ugc_set_item_title">(handle, "My New Tavi-Item! -");
    code.Call<"steam_ugc_set_item_description">(handle, "Amazing Tavi-Item -");
    code.Call<"steam_ugc_set_item_visibility">(handle, kPrivate);
    Value tags = code.Call<"array_create">(2);
    tags.SetAt(0, "Single-player");
    tags.SetAt(1, "Multi-player");
    code.Call<"steam_ugc_set_item_tags">(handle, tags);
    // The preview is saved from a duplicate, and only the duplicate is deleted, so the game's own
    // sprite stays loaded. The picture lands inside the content folder and is therefore part of
    // the item's content too.
    const Value copy = code.Call<"sprite_duplicate">(kPreviewSprite);
    code.Call<"sprite_save">(copy, 0, kPreviewFile);
    code.Call<"sprite_delete">(copy);
    const Value file = code.Call<"file_text_open_write">(std::string(kContentFolder) + "/item.txt");
    code.Call<"file_text_write_string">(file, "Tavi-Item");
    // Closing comes before the folder is handed over, so that the text is written out by then. The
    // item button's install info action reads the first line of a file of this name.
    code.Call<"file_text_close">(file);
    code.Call<"steam_ugc_set_item_content">(handle, kContentFolder);
    code.Call<"steam_ugc_set_item_preview">(handle, kPreviewFile);
    code.Set(Var<"requestId">, code.Call<"steam_ugc_submit_item_update">(handle, "Version 1.2"));
}

void CreateAsync(const Code& code) {
    const Value answer = code.Get(BuiltinVar<"async_load">);
    const Value id = code.Call<"ds_map_find_value">(answer, "id");
    const Value event = code.Call<"ds_map_find_value">(answer, "event_type");
    // The id alone is not enough; the event type must fit as well. FillItem changes requestId
    // while this answer is still being handled, but the test below cannot take it for an update,
    // since its event type is ugc_create_item.
    if (Equal(id, code.Get(Var<"new_item">)) && Equal(event, Value("ugc_create_item"))) {
        FillItem(code, code.Call<"ds_map_find_value">(answer, "published_file_id"));
    }
    if (Equal(id, code.Get(Var<"requestId">)) && Equal(event, Value("ugc_update_item"))) {
        code.Call<"show_debug_message">("steam_ugc_submit_item_update() Result: " +
                                        code.Call<"string">(code.Call<"ds_map_find_value">(answer, "result")).Text());
    }
}

GAME_OBJECT(Obj_Steam_UGC_Create, GAME_HANDLER(Create_0, CreateCreate), GAME_HANDLER(Mouse_7, CreateLeftReleased),
            GAME_HANDLER(Other_69, CreateAsync));

}  // namespace
