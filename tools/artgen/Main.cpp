// "artgen ART_FOLDER" draws the game's large pictures and writes them as PNG files under the art
// folder, where the game-data tool reads them. It is run by hand when a picture's drawing changes
// and its output is committed: the same pixels always give the same bytes.
#include "artgen/Pictures.h"
#include "platform/images/PngEncoder.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

struct Picture {
    const char* path;
    std::function<gamedata::Image()> draw;
};

const Picture kPictures[] = {
    {"branding/title_logo.png", artgen::TitleLogo},
    {"branding/credits_logo.png", artgen::CreditsLogo},
    {"branding/studio_logo.png", artgen::StudioLogo},
    {"branding/credits_scene.png", artgen::CreditsScene},
    {"branding/title_sky.png", artgen::TitleSky},
    {"branding/title_stars.png", artgen::TitleStars},
    {"branding/title_rampart.png", artgen::TitleRampart},
    {"menus/save_slot_1.png", [] { return artgen::SaveCard(0xffb09a78); }},
    {"menus/save_slot_1_highlight.png", [] { return artgen::SaveCard(0xffe8c088); }},
    {"menus/save_slot_2.png", [] { return artgen::SaveCard(0xff8898a8); }},
    {"menus/save_slot_2_highlight.png", [] { return artgen::SaveCard(0xff98c8e8); }},
    {"menus/save_slot_3.png", [] { return artgen::SaveCard(0xff88a888); }},
    {"menus/save_slot_3_highlight.png", [] { return artgen::SaveCard(0xff98e0a0); }},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen <art folder>\n");
        return 2;
    }
    for (const Picture& picture : kPictures) {
        const gamedata::Image image = picture.draw();
        const std::string path = std::string(argv[1]) + "/" + picture.path;
        if (!platform::Png_WriteRgbaFile(path.c_str(), uint32_t(image.width), uint32_t(image.height), image.rgba.data())) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
