#pragma once

#include "datafile/GameChunks.h"
#include "sprites/Sprite.h"

#include <string>

// The tests' skeleton: bones root, arm (on root at x 10, 20 long) and hand (on arm at x 20, turned
// 30 degrees). Slots in draw order: body (region torso), veil (empty; its clipping attachment
// "window", a notched shape over x 12 to 34, clips grip and cape when shown), grip (region fist),
// cape (mesh cloth, on the atlas's second page), hit (bounding box hitbox along the arm, x 10 to
// 30) and guard (bounding box arm_a, x -20 to -10, y -20 to 20). Skins "default" and "armour"
// (whose fist draws the gauntlet region and whose guard holds Arm_b); the event "step";
// animations "walk" (1 second: arm 0 to 90 degrees, step at 0.5) and "wave" (2 seconds: hand 0
// to -60).
inline const char* const kSkeletonJson = R"({
 "bones": [
  {"name": "root"},
  {"name": "arm", "parent": "root", "x": 10, "length": 20},
  {"name": "hand", "parent": "arm", "x": 20, "rotation": 30}
 ],
 "slots": [
  {"name": "body", "bone": "root", "attachment": "torso"},
  {"name": "veil", "bone": "root"},
  {"name": "grip", "bone": "hand", "attachment": "fist", "color": "ff8000ff"},
  {"name": "cape", "bone": "arm", "attachment": "cloth"},
  {"name": "hit", "bone": "arm", "attachment": "hitbox"},
  {"name": "guard", "bone": "root", "attachment": "arm_a"}
 ],
 "skins": [
  {"name": "default", "attachments": {
   "body": {"torso": {"width": 16, "height": 24}},
   "veil": {"window": {"type": "clipping", "end": "cape",
                       "vertices": [12, -12, 34, -12, 34, 12, 23, 2, 12, 12]}},
   "grip": {"fist": {"width": 8, "height": 8}},
   "cape": {"cloth": {"type": "mesh", "vertices": [0, 0, 10, 0, 10, 10, 0, 10],
                      "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "triangles": [0, 1, 2, 0, 2, 3], "hull": 4}},
   "hit": {"hitbox": {"type": "boundingbox", "vertices": [0, -5, 20, -5, 20, 5, 0, 5]}},
   "guard": {"arm_a": {"type": "boundingbox", "vertices": [-20, -20, -10, -20, -10, 20, -20, 20]}}
  }},
  {"name": "armour", "attachments": {
   "grip": {"fist": {"path": "gauntlet", "width": 10, "height": 10}},
   "guard": {"Arm_b": {"type": "boundingbox", "vertices": [-24, -20, -10, -20, -10, 20, -24, 20]}}
  }}
 ],
 "events": [{"name": "step", "int": 3, "float": 0.5, "string": "left"}],
 "animations": [
  {"name": "walk", "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
   "events": [{"time": 0.5, "name": "step"}]},
  {"name": "wave", "bones": {"hand": {"rotate": [{"time": 0, "angle": 0}, {"time": 2, "angle": -60}]}}}
 ]
})";

// Two pages of 64 by 64: the torso, fist and gauntlet on the first, the cloth on the second.
inline const char* const kSkeletonAtlas =
    "page: skel.png\n"
    "size: 64,64\n"
    "region: torso\n"
    "xy: 0,0\n"
    "size: 16,24\n"
    "region: fist\n"
    "xy: 16,0\n"
    "size: 8,8\n"
    "region: gauntlet\n"
    "xy: 24,0\n"
    "size: 10,10\n"
    "page: skel2.png\n"
    "size: 64,64\n"
    "region: cloth\n"
    "  xy: 0, 32\n"
    "  size: 32, 32\n";

// The fixture as a version-3 skeleton sprite of the data file whose atlas pages draw from page
// entries `entry` and `secondEntry` (-1: the first's), at 30 frames per second.
inline datafile::SpriteDef SkeletonSpriteDef(const char* name, int32_t entry = 0, int32_t secondEntry = -1) {
    datafile::SpriteDef sprite;
    sprite.name = name;
    sprite.type = SPRITE_TYPE_SKELETON;
    sprite.payloadVersion = 3;
    sprite.width = sprite.height = 64;
    sprite.frameEntries = {entry, secondEntry < 0 ? entry : secondEntry};
    sprite.skeletonJson = kSkeletonJson;
    sprite.skeletonAtlas = kSkeletonAtlas;
    return sprite;
}
