// The user's avatar on the main screen: asked for at creation, made into a sprite of its own size
// when the service has it (at once, or when its answer arrives), drawn at the instance and deleted
// with it.
#include "demo/Buffers.h"

namespace {

using namespace game;

constexpr int kNoSprite = -1;
constexpr int kLargeAvatar = 2;  // the service's size of avatar asked for

// The service's image as a new sprite with its origin at the top-left corner, or -1 when the image
// has no size or its pixels cannot be had. Its buffer and surface go before it returns.
Value ImageCreateSprite(const Script& script) {
    const Value image = script.Arg(0);
    const Value size = script.Call<"steam_image_get_size">(image);
    if (size.IsUndefined()) return kNoSprite;
    const Value width = size.At(0), height = size.At(1);
    const double bytes = width.Real() * height.Real() * 4;
    const Value buffer = script.Call<"buffer_create">(bytes, demo::kBufferFixed, 1);
    Value sprite = kNoSprite;
    if (script.Call<"steam_image_get_rgba">(image, buffer, bytes).Truth()) {
        const Value surface = script.Call<"surface_create">(width, height);
        script.Call<"buffer_set_surface">(buffer, surface, 0);
        sprite = script.Call<"sprite_create_from_surface">(surface, 0, 0, width, height, false, false, 0, 0);
        script.Call<"surface_free">(surface);
    }
    script.Call<"buffer_delete">(buffer);
    return sprite;
}

Value MakeSprite(const Code& code, const Value& image) {
    return code.CallScriptValue(code.Get(Var<"steam_image_create_sprite">), std::span<const Value>(&image, 1));
}

void ProfileImageCreate(const Code& code) {
    code.Set(Var<"steam_image_create_sprite">, MethodOf<ImageCreateSprite>("steam_image_create_sprite", code.self));
    const Value image = code.Call<"steam_get_user_avatar">(code.Call<"steam_get_user_steam_id">(), kLargeAvatar);
    code.Set(Var<"avatar_sprite">, Equal(image, Value(-1)) ? Value(kNoSprite) : MakeSprite(code, image));
}

bool HasSprite(const Code& code) { return code.Call<"sprite_exists">(code.Get(Var<"avatar_sprite">)).Truth(); }

// The avatar arrived. A sprite made from an earlier answer is replaced, not left behind.
void ProfileImageAsync(const Code& code) {
    const Value answer = code.Get(BuiltinVar<"async_load">);
    if (!Equal(code.Call<"ds_map_find_value">(answer, "event_type"), Value("avatar_image_loaded"))) return;
    if (!Equal(code.Call<"ds_map_find_value">(answer, "success"), Value(1))) {
        code.Call<"show_debug_message">("Failed to get user avatar");
        return;
    }
    const Value sprite = MakeSprite(code, code.Call<"ds_map_find_value">(answer, "image"));
    if (HasSprite(code)) code.Call<"sprite_delete">(code.Get(Var<"avatar_sprite">));
    code.Set(Var<"avatar_sprite">, sprite);
}

void ProfileImageDraw(const Code& code) {
    if (!HasSprite(code)) return;
    code.Call<"draw_sprite">(code.Get(Var<"avatar_sprite">), 0, code.Get(BuiltinVar<"x">), code.Get(BuiltinVar<"y">));
}

void ProfileImageCleanUp(const Code& code) {
    if (!HasSprite(code)) return;
    code.Call<"sprite_delete">(code.Get(Var<"avatar_sprite">));
    code.Set(Var<"avatar_sprite">, kNoSprite);
}

GAME_OBJECT(Obj_Steam_ProfileImage, GAME_HANDLER(Create_0, ProfileImageCreate), GAME_HANDLER(Other_69, ProfileImageAsync),
            GAME_HANDLER(Draw_0, ProfileImageDraw), GAME_HANDLER(CleanUp_0, ProfileImageCleanUp));

}  // namespace
