#include "gamedata/Decorations.h"

#include <algorithm>
#include <cmath>

namespace gamedata {

namespace {

constexpr uint32_t kWood = 0xff6a4420, kDarkWood = 0xff3e2812, kIron = 0xff404048, kWhite = 0xffffffff;
constexpr uint32_t kBlack = 0xff101010;

uint32_t Scaled(uint32_t colour, double share) {
    uint32_t out = colour & 0xff000000;
    for (int shift = 0; shift < 24; shift += 8) {
        const double channel = std::fmin(255.0, double((colour >> shift) & 0xff) * share);
        out |= uint32_t(std::lround(channel)) << shift;
    }
    return out;
}

// A filled ellipse in the box (x, y, w, h).
void Oval(Image& image, double x, double y, double w, double h, uint32_t colour) {
    for (int32_t py = 0; py < image.height; ++py) {
        for (int32_t px = 0; px < image.width; ++px) {
            const double dx = (px + 0.5 - (x + w / 2)) / (w / 2), dy = (py + 0.5 - (y + h / 2)) / (h / 2);
            if (dx * dx + dy * dy <= 1.0) image.Set(px, py, colour);
        }
    }
}

// A flame standing on (cx, base): an outer tongue in the colour around a white-hot core; its
// height flickers from frame to frame.
void Flame(Image& image, double cx, int32_t base, double width, double height, uint32_t colour) {
    Oval(image, cx - width / 2, base - height, width, height, colour);
    Oval(image, cx - width / 4, base - height * 0.6, width / 2, height * 0.6, Scaled(colour, 1.6) | 0xff000000);
    Oval(image, cx - width / 8, base - height * 0.3, width / 4, height * 0.3, kWhite);
}

double Flicker(int32_t frame) {
    static constexpr double kHeights[] = {1.0, 0.85, 0.95, 0.8};
    return kHeights[frame % 4];
}

void Torch(Image& image, uint32_t colour, int32_t frame) {
    const int32_t w = image.width, h = image.height, cx = w / 2;
    image.Fill(cx - 1, h / 2, 3, h - h / 2, kWood);
    image.Fill(cx - 3, h / 2 - 2, 7, 3, kIron);
    Flame(image, cx + 0.5, h / 2 - 1, w * 0.5, (h / 2 - 1) * Flicker(frame), colour);
}

void Lamp(Image& image, uint32_t colour, int32_t frame) {
    const int32_t w = image.width, h = image.height, cx = w / 2;
    image.Fill(cx - 1, h / 3, 2, h - h / 3, kIron);
    image.Fill(cx - 4, h - 2, 8, 2, kIron);
    // The lantern: a frame of iron around a glass that glows more or less brightly.
    image.Fill(cx - 5, 1, 10, h / 3, kIron);
    image.Fill(cx - 4, 3, 8, h / 3 - 4, Scaled(colour, 0.75 + 0.25 * Flicker(frame)));
    image.Fill(cx - 1, 4, 2, h / 3 - 6, kWhite);
    image.Fill(cx - 6, 0, 12, 2, kIron);
}

void Fire(Image& image, uint32_t colour, int32_t frame) {
    const int32_t w = image.width, h = image.height;
    image.Fill(1, h - 3, w - 2, 3, kDarkWood);
    const double offsets[] = {0.25, 0.5, 0.75};
    for (int i = 0; i < 3; ++i) {
        const double tall = (i == 1 ? h - 3 : (h - 3) * 0.7) * Flicker(frame + i);
        Flame(image, w * offsets[i], h - 2, w * 0.4, tall, colour);
    }
}

void Sign(Image& image, uint32_t colour) {
    const int32_t w = image.width, h = image.height, cx = w / 2;
    image.Fill(cx - 1, h / 2, 3, h - h / 2, kDarkWood);
    image.Fill(1, 2, w - 2, h / 2, Scaled(colour, 0.6));
    image.Fill(2, 3, w - 4, h / 2 - 2, colour);
    for (int32_t row = 5; row < h / 2; row += 3) image.Fill(4, row, w - 8, 1, Scaled(colour, 0.6));
}

void Blob(Image& image, uint32_t colour, int32_t frame, int32_t frames) {
    const int32_t w = image.width, h = image.height;
    const double squash = 1.0 + 0.08 * std::sin(2 * M_PI * frame / std::max(frames, 1));
    const double bw = w * 0.8 * squash, bh = h * 0.7 / squash;
    Oval(image, (w - bw) / 2, h - bh - 1, bw, bh, Scaled(colour, 0.7));
    Oval(image, (w - bw) / 2 + 1, h - bh, bw - 2, bh - 2, colour);
    Oval(image, w * 0.3, h - bh + 2, 3, 2, kWhite);
}

void Fly(Image& image, uint32_t colour, int32_t frame) {
    const int32_t w = image.width, h = image.height;
    image.Fill(1, h / 2, w - 2, h - h / 2, colour);
    const uint32_t wing = 0xa0d8e8ff;
    if (frame % 2 == 0) {
        image.Fill(0, 0, w / 2, h / 2, wing);
        image.Fill(w - w / 2, 0, w / 2, h / 2, wing);
    } else {
        image.Fill(0, h / 2, 1, 1, wing);
        image.Fill(w - 1, h / 2, 1, 1, wing);
    }
}

void Firefly(Image& image, uint32_t colour, int32_t frame) {
    const int32_t w = image.width, h = image.height;
    const double glow = frame % 2 == 0 ? 1.0 : 0.75;
    Oval(image, 0, 0, w, h, (colour & 0xffffff) | 0x60000000);
    Oval(image, w * (1 - glow) / 2 + 1, h * (1 - glow) / 2 + 1, w * glow - 2, h * glow - 2, colour);
    Oval(image, w / 2.0 - 1, h / 2.0 - 1, 2, 2, kWhite);
}

// Two eyes; frame 0 wide open, the lids closing to the middle frame and opening again.
void Eyes(Image& image, uint32_t colour, int32_t frame, int32_t frames) {
    const int32_t w = image.width, h = image.height;
    const int32_t middle = frames / 2;
    const double open = middle == 0 ? 1.0 : std::fabs(double(frame - middle)) / middle;
    for (const double left : {1.0, w / 2.0 + 1}) {
        const double ew = w / 2.0 - 2, eh = std::fmax(1.0, (h - 2) * open);
        Oval(image, left, (h - eh) / 2, ew, eh, colour);
        if (open > 0.4) image.Fill(int32_t(left + ew / 2) - 1, h / 2 - 1, 2, 2, kBlack);
    }
}

void Grass(Image& image, uint32_t colour, int32_t frame) {
    const int32_t w = image.width, h = image.height;
    for (int32_t blade = 0; blade < 5; ++blade) {
        const int32_t x = 1 + blade * (w - 2) / 5 + (frame + blade) % 2;
        const int32_t tall = h / 2 + ((blade * 3 + frame * 5) % (h / 2 + 1));
        const int32_t lean = (blade + frame) % 3 - 1;
        for (int32_t y = 0; y < tall; ++y) {
            image.Set(x + (y > tall / 2 ? lean : 0), h - 1 - y, y % 3 == 0 ? Scaled(colour, 0.7) : colour);
        }
    }
}

// The cauldron's pot seen from the front, its dark inside showing over the rim.
void Pot(Image& image, uint32_t colour) {
    const int32_t w = image.width, h = image.height;
    Oval(image, 1, 2, w - 2, h * 2 - 4, colour);
    Oval(image, 3, 1, w - 6, 6, Scaled(colour, 0.5));
}

// The rim and belly band of the pot, drawn over the letter that hangs in the pot.
void Rim(Image& image, uint32_t colour) {
    const int32_t w = image.width, h = image.height;
    image.Fill(0, 0, w, 3, colour);
    image.Fill(1, 3, w - 2, 1, Scaled(colour, 0.6));
    image.Fill(2, h - 6, w - 4, 3, colour);
    image.Fill(4, h - 2, 4, 2, kIron);
    image.Fill(w - 8, h - 2, 4, 2, kIron);
}

// A gold coin with a darker ring and a gleam.
void Price(Image& image, uint32_t colour) {
    const int32_t w = image.width, h = image.height;
    Oval(image, 0, 0, w, h, Scaled(colour, 0.6));
    Oval(image, 1, 1, w - 2, h - 2, colour);
    image.Fill(w / 2 - 1, 3, 2, h - 6, Scaled(colour, 0.6));
    image.Set(3, 3, kWhite);
}

// A straight line of pixels from (x0, y0) to (x1, y1).
void Line(Image& image, double x0, double y0, double x1, double y1, uint32_t colour) {
    const int32_t steps = int32_t(std::ceil(std::fmax(std::fabs(x1 - x0), std::fabs(y1 - y0)))) + 1;
    for (int32_t i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        image.Set(int32_t(std::lround(x0 + (x1 - x0) * t)), int32_t(std::lround(y0 + (y1 - y0) * t)), colour);
    }
}

constexpr uint32_t kBone = 0xffd8d8c8, kSteel = 0xffd0d0dc, kEyeGlow = 0xffe0b0ff;

// The scythe held in the hand at (hx, hy), turned by the angle in degrees from upright towards the
// front (right): the staff reaches further above the hand than below it, and the blade leaves its
// top towards the front, bending back at the tip.
void Scythe(Image& image, double hx, double hy, double degrees) {
    const double a = degrees * M_PI / 180, ux = std::sin(a), uy = -std::cos(a);
    const double tx = hx + ux * 16, ty = hy + uy * 16;
    Line(image, hx - ux * 10, hy - uy * 10, tx, ty, kWood);
    const double fx = -uy, fy = ux;
    Line(image, tx, ty, tx + fx * 7, ty + fy * 7, kSteel);
    Line(image, tx + fx * 7, ty + fy * 7, tx + fx * 8 - ux * 2, ty + fy * 8 - uy * 2, kSteel);
    Line(image, tx + ux, ty + uy, tx + fx * 5 + ux, ty + fy * 5 + uy, Scaled(kSteel, 0.7));
}

// The reaper facing right, its robe in the middle of the image with room for the swing on either
// side: a hood with a dark face and two glowing eyes, a robe widening to a tattered hem that sways
// with the frame, a bony hand, and the scythe. Standing and walking hold the scythe upright; the
// slash winds it back behind the head, swings it down in front and lifts it part of the way back.
void Reaper(Image& image, uint32_t colour, const std::string& pose, int32_t frame, int32_t frames) {
    const int32_t cx = image.width / 2 - 1;
    const uint32_t rim = Scaled(colour, 2.0) | 0xff000000;
    for (int32_t y = 15; y < 37; ++y) {
        const int32_t half = 6 + (y - 15) * 4 / 21;
        image.Fill(cx - half, y, half * 2 + 1, 1, rim);
        image.Fill(cx + 1 - half, y, half * 2 - 1, 1, colour);
    }
    // The hem's tatters: walking moves them along, standing lets them sway.
    const int32_t shift = pose == "reaper_walk" ? frame : frame / 2;
    for (int32_t x = cx - 9; x < cx + 10; ++x) {
        if ((x + shift) % 3 != 0) image.Fill(x, 37, 1, 1 + (x + shift) % 2 * 2, colour);
    }
    Oval(image, cx - 7, 2, 15, 15, rim);
    Oval(image, cx - 6, 3, 13, 13, colour);
    Oval(image, cx - 1, 6, 8, 9, kBlack);
    image.Set(cx + 1, 9, kEyeGlow);
    image.Set(cx + 4, 9, kEyeGlow);

    constexpr double kSwing[] = {-60, -35, 0, 45, 80, 30};
    const double degrees = pose == "reaper_slash" ? kSwing[frame * 6 / std::max(frames, 1) % 6] : 0;
    Scythe(image, cx + 8, 22, degrees);
    image.Fill(cx + 7, 21, 2, 2, kBone);
}

// A small ghostly flame bobbing up and down, with two dark eyes and a bright core.
void Soul(Image& image, uint32_t colour, int32_t frame) {
    const int32_t w = image.width, h = image.height;
    const double bob = frame % 4 == 1 || frame % 4 == 2 ? 1 : 0;
    Oval(image, w * 0.25, 1 + bob, w * 0.5, h * 0.5, (colour & 0xffffff) | 0x90000000);
    Oval(image, 1, h * 0.3 + bob, w - 2, h * 0.6, colour);
    Oval(image, w * 0.3, h * 0.55 + bob, w * 0.4, h * 0.25, Scaled(colour, 1.6) | 0xff000000);
    image.Set(w / 2 - 2, int32_t(h * 0.5 + bob), kBlack);
    image.Set(w / 2 + 1, int32_t(h * 0.5 + bob), kBlack);
}

}  // namespace

void DrawDecoration(Image& image, uint32_t colour, const std::string& name, int32_t frame, int32_t frames) {
    if (name == "torch") Torch(image, colour, frame);
    else if (name == "lamp") Lamp(image, colour, frame);
    else if (name == "fire") Fire(image, colour, frame);
    else if (name == "sign") Sign(image, colour);
    else if (name == "blob") Blob(image, colour, frame, frames);
    else if (name == "fly") Fly(image, colour, frame);
    else if (name == "firefly") Firefly(image, colour, frame);
    else if (name == "eyes") Eyes(image, colour, frame, frames);
    else if (name == "grass") Grass(image, colour, frame);
    else if (name == "pot") Pot(image, colour);
    else if (name == "rim") Rim(image, colour);
    else if (name == "price") Price(image, colour);
    else if (name.rfind("reaper_", 0) == 0) Reaper(image, colour, name, frame, frames);
    else if (name == "soul") Soul(image, colour, frame);
}

}  // namespace gamedata
