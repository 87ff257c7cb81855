#pragma once

#include "datafile/GameChunks.h"
#include "sprites/Sprite.h"

#include <string>

// The tests' skeleton: bones root, arm (on root at x 10, 20 long) and hand (on arm at x 20, turned
// 30 degrees); region slots body and grip, a mesh slot cape, a bounding-box slot hit; skins
// "default" and "armour" (whose fist draws the gauntlet region); the event "step"; animations
// "walk" (1 second: arm 0 to 90 degrees, step at 0.5) and "wave" (2 seconds: hand 0 to -60).
inline const char* const kSkeletonJson = R"({
 "bones": [
  {"name": "root"},
  {"name": "arm", "parent": "root", "x": 10, "length": 20},
  {"name": "hand", "parent": "arm", "x": 20, "rotation": 30}
 ],
 "slots": [
  {"name": "body", "bone": "root", "attachment": "torso"},
  {"name": "grip", "bone": "hand", "attachment": "fist", "color": "ff8000ff"},
  {"name": "cape", "bone": "arm", "attachment": "cloth"},
  {"name": "hit", "bone": "arm", "attachment": "hitbox"}
 ],
 "skins": [
  {"name": "default", "attachments": {
   "body": {"torso": {"width": 16, "height": 24}},
   "grip": {"fist": {"width": 8, "height": 8}},
   "cape": {"cloth": {"type": "mesh", "vertices": [0, 0, 10, 0, 10, 10, 0, 10],
                      "uvs": [0, 0, 1, 0, 1, 1, 0, 1], "triangles": [0, 1, 2, 0, 2, 3], "hull": 4}},
   "hit": {"hitbox": {"type": "boundingbox", "vertices": [0, -5, 20, -5, 20, 5, 0, 5]}}
  }},
  {"name": "armour", "attachments": {
   "grip": {"fist": {"path": "gauntlet", "width": 10, "height": 10}}
  }}
 ],
 "events": [{"name": "step", "int": 3, "float": 0.5, "string": "left"}],
 "animations": [
  {"name": "walk", "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
   "events": [{"time": 0.5, "name": "step"}]},
  {"name": "wave", "bones": {"hand": {"rotate": [{"time": 0, "angle": 0}, {"time": 2, "angle": -60}]}}}
 ]
})";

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
    "region: cloth\n"
    "  xy: 0, 32\n"
    "  size: 32, 32\n";

// The fixture as a version-3 skeleton sprite of the data file whose atlas page draws from page
// entry `entry`, at 30 frames per second.
inline datafile::SpriteDef SkeletonSpriteDef(const char* name, int32_t entry = 0) {
    datafile::SpriteDef sprite;
    sprite.name = name;
    sprite.type = SPRITE_TYPE_SKELETON;
    sprite.payloadVersion = 3;
    sprite.width = sprite.height = 64;
    sprite.frameEntries = {entry};
    sprite.skeletonJson = kSkeletonJson;
    sprite.skeletonAtlas = kSkeletonAtlas;
    return sprite;
}
