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
}

}  // namespace gamedata
