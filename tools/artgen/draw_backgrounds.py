#!/usr/bin/env python3
"""Draws the worlds' background pictures and the intro cutscene as PNG files under
game/data/art/ (backgrounds/ and scenes/), in the colours of game/data/art/palette.txt.

The pictures are too large for text pixel maps, so they are drawn here and the PNG files are
committed; the data tool reads them as they are. Everything is drawn from fixed seeds with whole
numbers where a choice is made, and written with a fixed encoder setting, so running this again
writes the same bytes.

    python3 tools/artgen/draw_backgrounds.py [palette file]
"""

import math
import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
ART = os.path.join(ROOT, 'game', 'data', 'art')


def read_palette(path):
    colours = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            words = line.split()
            if len(words) < 2 or words[0].startswith('#'):
                continue
            text = words[1].lstrip('#')
            colours[words[0]] = tuple(int(text[i:i + 2], 16) for i in range(0, 6, 2))
    return colours


class Picture:
    """Opaque or translucent RGBA pixels, drawn into by whole-pixel operations."""

    def __init__(self, width, height, colour=(0, 0, 0), alpha=255):
        self.width, self.height = width, height
        self.pixels = [[(colour[0], colour[1], colour[2], alpha)] * width for _ in range(height)]

    def set(self, x, y, colour, alpha=255):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.pixels[y][x] = (colour[0], colour[1], colour[2], alpha)

    def get(self, x, y):
        return self.pixels[y][x]

    def fill(self, x, y, w, h, colour, alpha=255):
        for row in range(max(y, 0), min(y + h, self.height)):
            for column in range(max(x, 0), min(x + w, self.width)):
                self.set(column, row, colour, alpha)

    def disc(self, cx, cy, r, colour):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r:
                    self.set(x, y, colour)

    def stamp(self, rows, x, y, colours):
        """Pixel-map rows; '.' is nothing, other characters name colours in `colours`."""
        for dy, row in enumerate(rows):
            for dx, mark in enumerate(row):
                if mark != '.':
                    self.set(x + dx, y + dy, colours[mark])

    def row_bytes(self, y, scale=1):
        out = bytearray()
        for p in self.pixels[y]:
            out += bytes(p) * scale
        return bytes(out)


def mix(a, b, t):
    t = min(max(t, 0.0), 1.0)
    return tuple(int(round(a[i] * (1 - t) + b[i] * t)) for i in range(3))


def step_mix(a, b, t, steps):
    """A gradient in a few flat bands, as pixel art has it, rather than a smooth ramp."""
    return mix(a, b, math.floor(min(max(t, 0.0), 0.999) * steps) / (steps - 1))


class Random:
    """xorshift32: the same numbers on every machine."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        s = self.state
        s ^= (s << 13) & 0xffffffff
        s ^= s >> 17
        s ^= (s << 5) & 0xffffffff
        self.state = s
        return s

    def below(self, n):
        return self.next() % n


def hash2(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xffffffff
    h = ((h ^ (h >> 13)) * 1274126177) & 0xffffffff
    return h ^ (h >> 16)


def wrapped_noise(x, y, period, cell, seed):
    """Smooth value noise that repeats every `period` pixels across: a tiled picture shows no seam."""
    cells = period // cell
    gx, gy = x / cell, y / cell
    x0, y0 = int(math.floor(gx)), int(math.floor(gy))
    fx, fy = gx - x0, gy - y0
    fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

    def value(ix, iy):
        return (hash2(ix % cells, iy, seed) & 0xffff) / 65535.0

    top = value(x0, y0) * (1 - fx) + value(x0 + 1, y0) * fx
    bottom = value(x0, y0 + 1) * (1 - fx) + value(x0 + 1, y0 + 1) * fx
    return top * (1 - fy) + bottom * fy


def write_png(path, width, height, rows):
    """RGBA, 8 bits a channel; a row equal to the one above is stored as the 'up' filter's zeros."""
    raw = bytearray()
    previous = None
    for row in rows:
        if row == previous:
            raw += b'\x02' + bytes(len(row))
        else:
            raw += b'\x00' + row
        previous = row

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(bytes(raw), 9)) +
                chunk(b'IEND', b''))


def write_frames(path, frames, scale=1):
    """The frames side by side, each scaled up by whole pixels."""
    height = frames[0].height
    rows = []
    for y in range(height):
        row = b''.join(frame.row_bytes(y, scale) for frame in frames)
        rows.extend([row] * scale)
    write_png(path, frames[0].width * scale * len(frames), height * scale, rows)


# The tower and the crossroads: a castle wall of dark bricks behind the level, with two arched
# windows onto the night. It tiles both ways (20 bricks across, 22 courses down).
def draw_tower_wall(c):
    w, h = 640, 352
    pic = Picture(w, h, c['wall_mortar'])
    shades = [c['wall_brick_dark'], c['wall_brick'], c['wall_brick'], c['wall_brick_light']]
    for course in range(h // 16):
        shift = 16 if course % 2 else 0
        for brick in range(w // 32 + 1):
            left = brick * 32 - shift
            face = shades[hash2(brick, course, 7) % 4]
            light, dark = mix(face, (255, 255, 255), 0.08), mix(face, (0, 0, 0), 0.3)
            for y in range(course * 16 + 1, course * 16 + 16):
                for x in range(left + 1, left + 32):
                    top, side = y == course * 16 + 1, x == left + 1
                    bottom, right = y == course * 16 + 15, x == left + 31
                    colour = light if top or side else dark if bottom or right else face
                    pic.set(x % w, y, colour)
            h2 = hash2(brick, course, 11)
            if h2 % 9 == 0:
                # a crack running down from the brick's top
                x, y = left + 6 + h2 % 20, course * 16 + 2
                for _ in range(6 + h2 % 6):
                    pic.set(x % w, y, c['wall_mortar'])
                    y += 1
                    x += (h2 >> (y % 8)) % 3 - 1
            if h2 % 13 == 1:
                # moss in the joint under the brick
                for x in range(left + 4, left + 4 + 6 + h2 % 10):
                    pic.set(x % w, course * 16 + 15, c['wall_moss'])
                    if x % 3 == 0:
                        pic.set(x % w, course * 16 + 14, c['wall_moss'])
    for cx in (160, 480):
        draw_window(pic, c, cx, 72)
    return pic


def draw_window(pic, c, cx, top):
    """A tall window with a round top: stone frame, night sky with a few stars, a mullion."""
    half, height = 22, 120
    for y in range(top - 4, top + height + 6):
        for x in range(cx - half - 5, cx + half + 5):
            dy = max(0, (top + half) - y)
            d = math.hypot(x + 0.5 - cx, dy)
            if d <= half:
                sky = step_mix(c['window_sky'], c['window_sky_low'], (y - top) / height, 4)
                pic.set(x, y, sky)
            elif d <= half + 4 and y < top + height + 4:
                edge = d > half + 3 or (y >= top + half and x < cx - half - 3) or x > cx + half + 3
                lit = x < cx and y < top + height
                pic.set(x, y, c['wall_mortar'] if edge else mix(c['window_stone'], (255, 255, 255), 0.12) if lit
                        else c['window_stone'])
    rng = Random(cx * 31 + 5)
    for _ in range(14):
        x, y = cx - half + 2 + rng.below(2 * half - 4), top + 4 + rng.below(height - 10)
        if math.hypot(x + 0.5 - cx, max(0, top + half - y)) < half - 1:
            pic.set(x, y, c['star'] if rng.below(3) == 0 else c['star_dim'])
    pic.fill(cx - 1, top, 2, height, c['window_stone'])
    pic.fill(cx - half, top + height // 2, 2 * half, 2, c['window_stone'])
    pic.fill(cx - half - 6, top + height + 2, 2 * half + 12, 3, c['window_stone'])
    pic.fill(cx - half - 6, top + height + 5, 2 * half + 12, 1, c['wall_mortar'])


# The moon: deep space over the surface, a band of nebula and the home world hanging in the
# sky; frames differ by which stars are lit, for a slow twinkle.
def draw_space(c, frames=4):
    w, h = 640, 360
    base = Picture(w, h)
    for y in range(h):
        row = step_mix(c['space_top'], c['space_low'], y / h, 6)
        for x in range(w):
            n = wrapped_noise(x, y * 1.6, w, 64, 3) * 0.7 + wrapped_noise(x, y, w, 16, 4) * 0.3
            band = max(0.0, 1 - abs(y - 150 - 40 * math.sin(x * 2 * math.pi / w)) / 90)
            glow = n * band
            colour = row
            if glow > 0.42:
                colour = mix(row, c['nebula_violet'], 0.35 if glow < 0.55 else 0.6)
            elif glow > 0.34:
                colour = mix(row, c['nebula_teal'], 0.3)
            base.set(x, y, colour)
    # the home world: a disc lit from the top-left, seas and land, the night side dark
    px, py, r = 470, 84, 30
    for y in range(py - r - 1, py + r + 2):
        for x in range(px - r - 1, px + r + 2):
            d = math.hypot(x + 0.5 - px, y + 0.5 - py)
            if d > r:
                continue
            land = wrapped_noise(x * 3, y * 3, 600, 24, 9) > 0.55
            colour = c['planet_land'] if land else c['planet_sea']
            lit = ((x - px) + (y - py)) / (r * 1.4)
            if lit > 0.55:
                colour = c['planet_shadow']
            elif lit > 0.3:
                colour = mix(colour, c['planet_shadow'], 0.6)
            elif d > r - 1.5:
                colour = mix(colour, (255, 255, 255), 0.35)
            base.set(x, y, colour)
    rng = Random(2463534242)
    stars = [(rng.below(w), rng.below(h), rng.below(10)) for _ in range(260)]
    pictures = []
    for frame in range(frames):
        pic = Picture(w, h)
        pic.pixels = [list(row) for row in base.pixels]
        for i, (x, y, kind) in enumerate(stars):
            if math.hypot(x + 0.5 - px, y + 0.5 - py) <= r + 1:
                continue
            twinkle = (i + frame) % frames == 0
            if kind == 0:
                # a bright star with a cross that flares on its frame
                pic.set(x, y, c['star'])
                arm = c['star'] if twinkle else c['star_dim']
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    pic.set((x + dx) % w, y + dy, arm)
            else:
                pic.set(x, y, c['star_dim'] if twinkle or kind > 6 else c['star'])
        pictures.append(pic)
    return pictures


# The end: a dark violet sky glowing cyan at the horizon, two ridges of crypt spires before it.
def draw_end_sky(c):
    w, h = 640, 360
    pic = Picture(w, h)
    for y in range(h):
        t = y / h
        row = step_mix(c['end_sky_top'], c['end_sky_low'], t, 6)
        if t > 0.62:
            row = mix(row, c['end_glow'], (t - 0.62) * 0.9)
        for x in range(w):
            pic.set(x, y, row)
    rng = Random(99)
    for _ in range(120):
        x, y = rng.below(w), rng.below(200)
        pic.set(x, y, c['star_dim'] if rng.below(4) else c['star'])
    for ridge, colour, base_y, seed in ((0, c['end_ridge_far'], 250, 21), (1, c['end_ridge_near'], 290, 22)):
        heights = []
        for x in range(w):
            hill = 14 * math.sin(x * 2 * math.pi / w * (2 + ridge)) + 8 * math.sin(x * 2 * math.pi / w * 5 + seed)
            heights.append(int(base_y + hill))
        # spires: thin towers with pointed roofs, standing on the ridge
        spire_rng = Random(seed * 7919)
        for _ in range(6 + 3 * ridge):
            sx, sw = spire_rng.below(w), 6 + 2 * spire_rng.below(4)
            top = heights[sx] - 30 - spire_rng.below(50 - 20 * ridge)
            for dx in range(sw):
                roof = min(dx, sw - 1 - dx) * 2
                x = (sx + dx) % w
                heights[x] = min(heights[x], top + sw - roof)
            if ridge == 1:
                pic.fill((sx + sw // 2 - 1) % w, top + sw + 8, 2, 3, c['end_glow'])
        for x in range(w):
            for y in range(heights[x], h):
                if pic.get(x, y)[:3] != c['end_glow']:
                    pic.set(x, y, colour)
    return pic


# The end's fog, drawn in front of the level: soft wisps over the lower half, never opaque, that
# repeat every 640 pixels across as they drift.
def draw_fog(c):
    w, h = 640, 360
    pic = Picture(w, h, c['fog'], 0)
    for y in range(h):
        for x in range(w):
            n = wrapped_noise(x, y * 4, w, 80, 31) * 0.65 + wrapped_noise(x, y * 3, w, 20, 32) * 0.35
            band = max(0.0, 1 - abs(y - 300) / 60) + 0.4 * max(0.0, 1 - abs(y - 200) / 10)
            a = (n - 0.35) * 1.6 * band
            if a <= 0.08:
                continue
            # a few flat levels of see-through, as pixel art fog has it
            level = 28 if a < 0.3 else 48 if a < 0.55 else 68
            pic.set(x, y, c['fog'], level)
    return pic


# The intro: a night meadow below the tower. The hero holds up a glowing potion, throws it at
# their feet, the burst throws them high into the air, and they land where they stood with a new
# potion held up. The animation ends where it starts because the finished animation comes to rest
# on its first frame. Drawn at 160 x 90 and shown four times as large.
HERO = [
    "....oo....",
    "...obbo...",
    "..obbbbo..",
    ".oBBBBBBo.",
    "oooooooooo",
    ".ossssso..",
    ".osskso...",
    ".osssso...",
    "..obbbo...",
    ".obbbbbo..",
    ".obbBbbo..",
    ".obbbbbo..",
    ".oBBBBBo..",
    ".obbbbbo..",
    "..oB.Bo...",
    "..oo.oo...",
]
HERO_FLYING = [
    "....oo....",
    "...obbo...",
    "..obbbbo..",
    ".oBBBBBBo.",
    "oooooooooo",
    ".ossssso..",
    "sosskso.s.",
    "sosssso.s.",
    "sobbbbobs.",
    ".obbbbbo..",
    ".obbBbbo..",
    ".obbbbbo..",
    ".oBBBBBo..",
    ".obbbbbo..",
    ".oB...Bo..",
    ".oo...oo..",
]


def draw_intro_backdrop(c, frame):
    w, h, ground = 160, 90, 72
    pic = Picture(w, h)
    for y in range(ground):
        pic.fill(0, y, w, 1, step_mix(c['night_top'], c['night_low'], y / ground, 5))
    rng = Random(77)
    for star in range(60):
        x, y = rng.below(w), rng.below(50)
        pic.set(x, y, c['star'] if (star + frame // 6) % 3 else c['star_dim'])
    pic.disc(30, 16, 8, c['moon_face'])
    pic.disc(27, 14, 2, c['moon_shade'])
    pic.disc(33, 19, 1.5, c['moon_shade'])
    for x in range(w):
        hill = int(58 + 5 * math.sin(x * 0.05) + 3 * math.sin(x * 0.13 + 1))
        pic.fill(x, hill, 1, ground - hill, c['hill_far'])
    # the tower, lit from the left, its roof pointed, a window lit at the top
    left, right, top = 116, 134, 22
    for y in range(top, ground):
        for x in range(left, right):
            joint = y % 5 == 4 or (x - left + (4 if (y // 5) % 2 else 0)) % 8 == 0
            colour = c['tower_stone_dark'] if joint or x > right - 4 else c['tower_stone']
            if x == left:
                colour = mix(c['tower_stone'], (255, 255, 255), 0.25)
            pic.set(x, y, colour)
    for row in range(14):
        half = 1 + row * 11 // 13
        for x in range((left + right) // 2 - half, (left + right) // 2 + half):
            pic.set(x, top - 14 + row, c['tower_roof_dark'] if x >= (left + right) // 2 or row % 4 == 3 else c['tower_roof'])
    for x, y in ((121, 30), (127, 44), (121, 56)):
        pic.fill(x - 1, y - 1, 4, 6, c['tower_stone_dark'])
        pic.fill(x, y, 2, 4, c['window_light'])
    pic.fill(122, ground - 8, 6, 8, c['end_ridge_near'])
    pic.fill(0, ground, w, h - ground, c['meadow'])
    pic.fill(0, ground, w, 1, c['meadow_light'])
    blades = Random(5)
    for _ in range(40):
        pic.set(blades.below(w), ground - 1, c['meadow_light'])
        pic.set(blades.below(w), ground + 2 + blades.below(14), c['meadow_dark'])
    return pic


def draw_intro(c, frames=48):
    ground = 72
    hero_colours = {'o': (16, 16, 24), 'b': c['hero_robe'], 'B': c['hero_robe_dark'], 's': c['skin_light'],
                    'k': (16, 16, 24)}
    pictures = []
    for frame in range(frames):
        pic = draw_intro_backdrop(c, frame)
        hx, hy = 40, ground - 16
        if frame < 12:
            # holding the potion up, its glow swelling
            glow = 3 + (frame // 3) % 2
            pic.disc(hx + 12, hy + 2, glow + 1.5, mix(c['potion'], c['night_low'], 0.55))
            pic.stamp(HERO_FLYING, hx, hy, hero_colours)
            pic.fill(hx + 11, hy - 1, 2, 2, c['potion_light'])
            pic.fill(hx + 10, hy + 1, 4, 3, c['potion'])
        elif frame < 20:
            # the potion falls at their feet
            pic.stamp(HERO, hx, hy, hero_colours)
            t = (frame - 12) / 8
            px, py = hx + 12 - int(4 * t), hy + 1 + int(14 * t * t)
            pic.fill(px, py, 3, 3, c['potion'])
            pic.set(px + 1, py, c['potion_light'])
        elif frame < 28:
            # the burst: a ring that grows and fades, the hero crouched in it
            k = frame - 20
            radius = 3 + 3 * k
            for y in range(ground - radius - 2, ground + 3):
                for x in range(hx + 6 - radius - 2, hx + 6 + radius + 3):
                    d = math.hypot(x + 0.5 - (hx + 6), y + 0.5 - ground)
                    if radius - 2 <= d <= radius:
                        pic.set(x, y, c['potion_light'] if k < 4 else c['potion'])
                    elif d < radius - 2 and k < 3:
                        pic.set(x, y, mix(c['potion'], (255, 255, 255), 0.5))
            pic.stamp(HERO_FLYING, hx, hy - 2 * k, hero_colours)
        elif frame < frames - 4:
            # thrown high, the hero rises, turns over the top of the flight and comes down again,
            # sparks trailing below while rising
            t = (frame - 28) / (frames - 32)
            lift = int(14 * (1 - t) + 44 * math.sin(math.pi * t))
            fx, fy = hx + int(6 * math.sin(math.pi * t)), hy - lift
            if t < 0.5:
                for k in range(1, 5):
                    pic.set(fx + 3 + (k + frame) % 4, fy + 16 + 3 * k, c['potion_light'] if k < 3 else c['potion'])
            pic.stamp(HERO_FLYING, fx, fy, hero_colours)
        else:
            # landed where it began, a new potion held up: the picture the animation starts from
            # and, once it has played, stays on
            pic.stamp(HERO_FLYING, hx, hy, hero_colours)
            pic.fill(hx + 11, hy - 1, 2, 2, c['potion_light'])
            pic.fill(hx + 10, hy + 1, 4, 3, c['potion'])
        pictures.append(pic)
    return pictures


def main():
    palette = read_palette(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ART, 'palette.txt'))
    write_frames(os.path.join(ART, 'backgrounds', 'tower_wall.png'), [draw_tower_wall(palette)])
    write_frames(os.path.join(ART, 'backgrounds', 'moon_space.png'), draw_space(palette))
    write_frames(os.path.join(ART, 'backgrounds', 'end_sky.png'), [draw_end_sky(palette)])
    write_frames(os.path.join(ART, 'backgrounds', 'end_fog.png'), [draw_fog(palette)])
    write_frames(os.path.join(ART, 'scenes', 'intro.png'), draw_intro(palette), scale=4)


if __name__ == '__main__':
    main()
