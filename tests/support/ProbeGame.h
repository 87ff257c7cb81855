#pragma once

// The probe game: compiled code in the form the link table expects, whose handlers print what they
// see on the debug console, each line starting "probe: ". Fixtures name its code by these indices
// of its script table.
namespace probe {

inline constexpr int VIDEO_CLOSE_STEP = 45;

enum CodeIndex : int {
    GLOBAL_SCRIPT = 0,       // "ovl_GlobalScript_probe_init": top-level code of the script asset
    SCRIPT_HELLO = 1,        // "ovl_Script_probe_hello"
    OBJECT_CREATE = 2,       // "ovl_Object_obj_probe_Create_0"
    ROOM_CREATE = 3,         // "ovl_RoomCC_rm_probe_0_Create"
    OBJECT_PRECREATE = 4,    // "ovl_Object_obj_probe_PreCreate_0"
    OBJECT_GAME_START = 5,   // "ovl_Object_obj_probe_Other_2"
    OBJECT_ROOM_START = 6,   // "ovl_Object_obj_probe_Other_4"
    OBJECT_CLEANUP = 7,      // "ovl_Object_obj_probe_CleanUp_0": tells whether builtins can still be called
    INSTANCE_PRECREATE = 8,  // "ovl_RoomCC_rm_probe_1_PreCreate": the placed instance's pre-create code
    INSTANCE_CREATE = 9,     // "ovl_RoomCC_rm_probe_1_Create": the placed instance's creation code
    GAME_END_SCRIPT = 10,    // "ovl_GlobalScript_probe_end": asks for the game to end before it starts
    // obj_clock: its Create sets alarm 0 to 3; its Step prints the step's number and ends the game
    // at step 10; its Alarm 0 and Game End handlers say that they ran.
    CLOCK_CREATE = 11,
    CLOCK_STEP = 12,
    CLOCK_ALARM = 13,
    CLOCK_GAME_END = 14,
    // obj_goto: its Begin Step goes to room 1; every later event of its frame says that it ran.
    GOTO_BEGIN_STEP = 15,
    GOTO_LATER_EVENT = 16,
    // obj_typist: its Step synthesises a Space key press at its third step and the release at its
    // fourth; its Key Press and Key Release handlers of Space say that they ran.
    TYPIST_STEP = 17,
    TYPIST_KEY_PRESS = 18,
    TYPIST_KEY_RELEASE = 19,
    // obj_timeline: its Create starts timeline 0 from position 0 at speed 1, looping; its Begin
    // Step counts the steps and its Step ends the game at TIMELINE_LAST_STEP; the moment prints its
    // step and the step it runs in.
    TIMELINE_CREATE = 20,
    TIMELINE_BEGIN_STEP = 21,
    TIMELINE_STEP = 22,
    TIMELINE_MOMENT = 23,
    // obj_mover: its Create sets gravity 0.5; obj_pather: its Create puts it on a closed square
    // path (side 40, path speed 40, end action 1), whose end-of-path event says so. Their End Step
    // prints the step's number and y, and ends the game at MOTION_LAST_STEP.
    MOVER_CREATE = 24,
    PATHER_CREATE = 25,
    PATHER_END_OF_PATH = 26,
    MOTION_END_STEP = 27,
    // obj_pace: its Step counts the frames and ends the game once current_time has moved on by a
    // second since its first step, printing "probe: paced <frames> frames".
    PACE_STEP = 28,
    // obj_async: its Create starts a thread that posts a map {"source", "value"} as async event
    // 69; its Other 69 handler prints the map's keys from async_load; the Step after that prints
    // async_load and ends the game.
    ASYNC_CREATE = 29,
    ASYNC_OTHER_69 = 30,
    ASYNC_STEP = 31,
    // obj_bumper: its Create sets hspeed 2; its collision event with the wall prints the step, x and
    // xprevious; its End Step prints the step and x and ends the game at BUMPER_LAST_STEP.
    BUMPER_CREATE = 32,
    BUMPER_COLLISION = 33,
    BUMPER_END_STEP = 34,
    // obj_prober: its Step calls place_meeting(30, 0, 1), instance_place_list(30, 0, 1, list, true)
    // and move_and_collide(100, 0, 1) through the builtins' resolved ids, prints the answers and
    // ends the game.
    PROBER_STEP = 35,
    // obj_walls: its Create makes an 8 x 6 tilemap of tile set 0 on the room's "Walls" layer and
    // writes a ring of wall cells (tile 1) round it; its Step reads one point a step with
    // tilemap_get_at_pixel, prints what it finds, and ends the game after the last point.
    WALLS_CREATE = 36,
    WALLS_STEP = 37,
    // obj_painter: its Draw clears the target to dark blue and writes through the vertex batch a
    // per-vertex-coloured triangle and a white-textured quad in room coordinates; its Step ends the game at PAINTER_LAST_STEP.
    PAINTER_DRAW = 38,
    PAINTER_STEP = 39,
    // obj_dialog: its Create shows a message, asks a question and for a string, asks for two
    // strings asynchronously ("probe async 1" and "2", defaults "one" and "two"), and prints the
    // answers as "probe: dialogs question=<q> string='<s>' async=<id>,<id>". Its Other 63 handler
    // prints each Dialog event as "probe: dialog event id=<id> status=<s> result='<r>'" and ends
    // the game after the second.
    DIALOG_CREATE = 40,
    // obj_keeper: its Step works on the instances of object KEEPER_TARGET_OBJECT as compiled code
    // does, one thing a step, printing what each did: it deactivates the region (0, 0, 100, 100)
    // at step 1, activates it again at step 2, destroys every target at step 3 and ends the game.
    KEEPER_STEP = 41,
    // obj_sound: its Create plays sound 0 and prints the voice id; its Other 80 handler prints the
    // end of playback it was told of. Its Step ends the game once that end has arrived, or at once
    // when no voice plays; SOUND_LAST_STEP only bounds a run that never hears of the end.
    SOUND_CREATE = 42,
    SOUND_STEP = 43,
    SOUND_OTHER_80 = 44,
    // obj_shapes: its Draw clears with an alpha and draws every shape family and a user primitive
    // through the builtins, then a page entry of a small checker texture scaled and rotated, and
    // tiled across the room; its Step is obj_painter's.
    SHAPES_DRAW = 45,
    // obj_counter: its Create sets the instance's "frames" and the global "probe_frames" to 0;
    // its Begin Step adds 1 to both and ends the game at COUNTER_LAST_FRAME; its Key Press handler
    // of the right arrow keeps the frame count in "pressed_at" and prints
    // "probe: key press right at frame <frames>".
    COUNTER_CREATE = 46,
    COUNTER_STEP = 47,
    COUNTER_KEY_PRESS = 48,
    // obj_scribe: its Draw clears the target to dark blue and writes, in font 0 with kerning, a line,
    // a wrapped paragraph, centred lines turned and not, and a gradient line; then, when sprite 0
    // exists, lines in a sprite font made from its frames (digits 0 to 9).
    SCRIBE_DRAW = 49,
    // obj_group: its Create asks for audio group 1 and prints the answer; its Other 72 handler
    // prints the group event it was told of and plays sound 0 (of that group); its Step ends the
    // game at GROUP_LAST_STEP, printing whether that sound still plays.
    GROUP_CREATE = 50,
    GROUP_OTHER_72 = 51,
    GROUP_STEP = 52,
    // obj_sprites: its Draw clears the target to
    // dark blue, draws itself with draw_self and its sprite (0) three more times with
    // draw_sprite_ext: scaled, turned, green and half transparent at (46, 16); red, partly off the
    // bottom-right corner at (62, 44); and far outside the room at (500, 500). Its Step ends the game at
    // SPRITES_LAST_STEP.
    SPRITES_DRAW = 53,
    SPRITES_STEP = 54,
    // obj_music: plays as the game does, through the builtins. Create starts sound 0 looping (the
    // title music); its Other 75 handler prints the audio system status it was told of; its Step
    // plays sound 1 with a gain and a pitch at MUSIC_EFFECT_STEP, stops it at the next step, sets
    // the master gain to 0.5, stops everything at MUSIC_STOP_ALL_STEP and ends the game at
    // MUSIC_LAST_STEP, printing audio_is_playing of the voice it acts on around each change.
    MUSIC_CREATE = 55,
    MUSIC_OTHER_75 = 56,
    MUSIC_STEP = 57,
    // obj_pages: its Draw clears the target to dark blue and draws the page entries that the data
    // file's embedded-image table names: "probe_page" (a whole page) at twice its size at (4, 4),
    // "probe_half" (a part of it) turned a quarter turn about (44, 36), and
    // "probe_missing" (on a page without an image) at half its size at (48, 38). Its Step is
    // obj_painter's.
    PAGES_DRAW = 58,
    // obj_landmarks: its Draw draws filled shapes at fixed room positions (LANDMARK_* below): a row
    // of white ticks every 32 pixels, a red square, a green triangle, an orange circle and a blue
    // square far to the right; its Step ends the game at LANDMARKS_LAST_STEP.
    LANDMARKS_DRAW = 59,
    LANDMARKS_STEP = 60,
    // obj_walker: its Step moves it WALKER_STEP_X right and WALKER_STEP_Y down; its Draw fills a
    // yellow square of side WALKER_SIDE centred on it.
    WALKER_STEP = 61,
    WALKER_DRAW = 62,
    // obj_scripter: its Create gives the layers named "Tiles" and "Instances" the scripts
    // LAYER_BEGIN_SCRIPT_INDEX and LAYER_END_SCRIPT_INDEX (the scripts asset entries the fixture
    // adds after the probe's own three) as their begin and end scripts; its Step ends the game at
    // SCRIPTER_LAST_STEP. The scripts print
    // "probe: layer <id> begin|end event <event_number> view <view_current>".
    SCRIPTER_CREATE = 63,
    SCRIPTER_STEP = 64,
    LAYER_BEGIN_SCRIPT = 65,
    LAYER_END_SCRIPT = 66,
    // obj_toggler: its Step turns the application surface off at step TOGGLER_OFF_STEP and on again
    // at the next step, and from then to the step after prints each step
    // "probe: application surface <id> exists <0|1>".
    TOGGLER_STEP = 67,
    // obj_surface_off: its Create turns the application surface off.
    SURFACE_OFF_CREATE = 68,
    // obj_gpu: draws the scene that PROBE_GPU_SCENE names, on a dark blue clear:
    // "shapes": a white square, a green bar at half alpha (GPU_BAR_*) and a red square at half
    //   alpha over both; "pushpop": the same with the bar drawn between gpu_push_state, additive
    //   blending with green writes off, and gpu_pop_state;
    // "sprites": sprite 0 at (8, 8) and (32, 8), printing "probe: gpu draws <n>", the device draws
    //   the two made; "flush": the same with draw_flush between them; "texflush": the same as
    //   "sprites", with draw_texture_flush in the Step of GPU_FLUSH_STEP; each Draw prints
    //   "probe: gpu frame <n> page resident <0|1>" for texture page 0, and the flush
    //   "probe: gpu flushed page resident <0|1>";
    // "blendext": sprite 0 drawn into a cleared 16 x 16 surface with normal blending, then with
    //   gpu_set_blendmode_ext(2, 1), printing "probe: gpu surface normal <pixel> one-zero <pixel>"
    //   (surface_getpixel_ext at (4, 4), as decimal numbers).
    // Its Step ends the game at PAINTER_LAST_STEP.
    GPU_DRAW = 69,
    GPU_STEP = 70,
    // obj_later: its Create calls call_later(3, time_source_units_frames, method) through the
    // builtin, the method printing "probe: later fired in step <n>"; its Begin Step counts the
    // steps, prints "probe: later step <n> sources <time sources>" and ends the game at
    // LATER_LAST_STEP.
    LATER_CREATE = 71,
    LATER_BEGIN_STEP = 72,
    // obj_follower: its Create puts it where the data file's path "pth_smooth" lies (path speed
    // FOLLOWER_SPEED, end action stop); its End Step is MOTION_END_STEP.
    FOLLOWER_CREATE = 73,
    // obj_video, after the game's intro: its Create prints video_draw's answer before any open
    // ("probe: video before open <status> <surface> <third>"); its Room Start opens "clip.mp4"
    // with the volume at half and loop off; its Step calls video_draw, prints the status whenever
    // it changes ("probe: video status <n>") and the colour of the frame's middle pixel whenever
    // that changes ("probe: video pixel red|blue|other"), and calls video_close at its
    // VIDEO_CLOSE_STEP-th step; its Draw draws the surface at 4/3 when the status is 0; its Other
    // 70 prints "probe: video event <type>" and, for "video_end", ends the game.
    VIDEO_CREATE = 74,
    VIDEO_ROOM_START = 75,
    VIDEO_STEP = 76,
    VIDEO_DRAW = 77,
    VIDEO_OTHER_70 = 78,
    // obj_crash: its Create, at line CRASH_LINE, fails as PROBE_CRASH names: "throw" throws a C++
    // exception that nothing catches; anything else reads a page it may not read, after printing
    // "probe: fault at <address>" (as "%p" writes it).
    CRASH_CREATE = 79,
    // Collision events in a room with a physics world: each prints "probe: contact <self id> <other
    // id>".
    PHYSICS_CONTACT = 80,
    // Scripts "seq_created" and "seq_cleaned", bound as a sequence's create and clean-up event
    // functions: each prints "probe: sequence <created|cleaned> on instance <id> of sequence
    // <index>" for the sequence instance it runs on.
    SEQUENCE_CREATED = 81,
    SEQUENCE_CLEANED = 82,
    // obj_toucher: its tap handler (gesture 0) and its global tap handler (gesture 64) print
    // "probe: tap <own|global> tapcount=<n> rawpos=<x>,<y>" from event_data.
    TOUCHER_TAP = 83,
    TOUCHER_GLOBAL_TAP = 84,
    DIALOG_OTHER_63 = 85,
    // The physics room of ProbePhysics.h: obj_director's Create, Step and Draw, obj_faller's
    // Create, the End Step of both bodies that move and obj_swing's Draw.
    PHYSICS_DIRECTOR_CREATE = 86,
    PHYSICS_DIRECTOR_STEP = 87,
    PHYSICS_DIRECTOR_DRAW = 88,
    PHYSICS_FALLER_CREATE = 89,
    PHYSICS_BODY_END_STEP = 90,
    PHYSICS_SWING_DRAW = 91,
    // obj_seqorder: its Begin Step counts the steps; its Begin Step, Step, End Step and Broadcast
    // Message handlers print "probe: order <step> <begin step|step|end step>" and
    // "probe: order <step> broadcast <event_type> <message>"; its End Step ends the game at
    // SEQUENCE_ORDER_LAST_STEP. Scripts "seq_step_begin", "seq_step", "seq_step_end" (a sequence's
    // step event functions) and "seq_moment" (a moment's function) print
    // "probe: order <step> <script name>".
    SEQUENCE_ORDER_EVENT = 92,
    SEQUENCE_ORDER_BEGIN = 93,
    SEQUENCE_ORDER_STEP = 94,
    SEQUENCE_ORDER_END = 95,
    SEQUENCE_ORDER_MOMENT = 96,
    // obj_seqmover: its Step prints "probe: mover head=<h> x=<x> visible=<0|1>", h the head of the
    // room's first sequence element (-1 when there is none); its Destroy prints
    // "probe: mover destroyed". obj_seqkeeper: its Step deletes the room's first sequence element
    // at step SEQUENCE_KEEPER_DESTROY_STEP, printing "probe: keeper deletes the sequence element",
    // and ends the game two steps later.
    SEQUENCE_MOVER_STEP = 97,
    SEQUENCE_MOVER_DESTROY = 98,
    SEQUENCE_KEEPER_STEP = 99,
    // obj_elements (ProbeElements.h): its Create places a background, a sprite, a tile and a
    // sequence element through the layer element builtins and prints whether each is there; its
    // Step pauses the sequence at ELEMENTS_PAUSE_STEP, plays it at ELEMENTS_PLAY_STEP, prints
    // "probe: elements step <n> head <head> paused <0|1>" and ends the game at ELEMENTS_LAST_STEP.
    ELEMENTS_CREATE = 100,
    ELEMENTS_STEP = 101,
    // obj_seqbuilder: its Create builds a sequence through the sequence and curve builtins and
    // struct member writes alone ("seq_built", 40 frames: a graphic track "body" with one keyframe
    // of sprite 4 over the 40 frames, and a real track "position" with the value 10 at frame 0 over
    // a new curve whose channel "rise" goes from 0 to 100, and 50 at frame 20), reads it back
    // through the query builtins, prints "probe: built <name> length=<length> types=<track types>
    // keyframes=<keyframe counts> sprite=<sprite>,<length> position=<key>,<value>;<key>,<value>,
    // <curve index> curve=<built|other> rise=<rise at 0.25>" and ends the game.
    SEQUENCE_BUILDER_CREATE = 102,
    // The rollback room of ProbeRollback.h: obj_rbhost's Create and Step, obj_rbplayer's Step.
    ROLLBACK_HOST_CREATE = 103,
    ROLLBACK_HOST_STEP = 104,
    ROLLBACK_PLAYER_STEP = 105,
    CODE_COUNT = 106,
};

// The names of its global variable and of the function it calls.
inline constexpr const char* GLOBAL_VARIABLE = "probe_counter";
inline constexpr const char* HELLO_SCRIPT = "ovl_Script_probe_hello";
// The builtin that the global script registers, which the CleanUp handler looks for.
inline constexpr const char* PROBE_BUILTIN = "probe_builtin";
// The step at which obj_clock ends the game.
inline constexpr int CLOCK_LAST_STEP = 10;
inline constexpr int TIMELINE_LAST_STEP = 22;
inline constexpr int MOTION_LAST_STEP = 5;
inline constexpr float FOLLOWER_SPEED = 10;
inline constexpr int BUMPER_LAST_STEP = 15;
inline constexpr int PAINTER_LAST_STEP = 5;
inline constexpr int KEEPER_TARGET_OBJECT = 1;
// Half a minute at the sound room's speed: the output device plays in real time, and on a busy
// machine its thread may start the sound late, so the game waits for the end it hears of instead.
inline constexpr int SOUND_LAST_STEP = 900;
inline constexpr int COUNTER_LAST_FRAME = 30;
inline constexpr int GROUP_LAST_STEP = 20;
inline constexpr int SPRITES_LAST_STEP = 31;
inline constexpr int MUSIC_EFFECT_STEP = 5;
inline constexpr int MUSIC_STOP_ALL_STEP = 20;
inline constexpr int MUSIC_LAST_STEP = 60;
inline constexpr int LANDMARKS_LAST_STEP = 45;
// The red landmark square: left, top and side in room pixels.
inline constexpr int LANDMARK_RED_X = 48, LANDMARK_RED_Y = 40, LANDMARK_RED_SIDE = 16;
inline constexpr int SCRIPTER_LAST_STEP = 8;
inline constexpr int TOGGLER_OFF_STEP = 3;
inline constexpr int LAYER_BEGIN_SCRIPT_INDEX = 3, LAYER_END_SCRIPT_INDEX = 4;
inline constexpr int WALKER_STEP_X = 8, WALKER_STEP_Y = 2, WALKER_SIDE = 12;
// obj_gpu's bar: left, top, right, bottom in room pixels; and the step whose Step flushes textures.
inline constexpr int GPU_BAR_LEFT = 20, GPU_BAR_TOP = 20, GPU_BAR_RIGHT = 50, GPU_BAR_BOTTOM = 30;
inline constexpr int GPU_FLUSH_STEP = 3;
inline constexpr int LATER_LAST_STEP = 5;
inline constexpr int CRASH_LINE = 41;
inline constexpr int SEQUENCE_ORDER_LAST_STEP = 2;
inline constexpr int SEQUENCE_KEEPER_DESTROY_STEP = 90;

}  // namespace probe
