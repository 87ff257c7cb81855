// The level catalogue: which rooms are the levels of the five worlds in play order, the secret
// levels, the hubs and the menu rooms; and the gold and developer target time and the name of every
// level, in lists parallel to it. All run as the game manager, from its Create event; the names are
// built again whenever the language changes.
#include "common/GameCode.h"
#include "data/structures/DSValue.h"

#include <string>

namespace {

using namespace game;

// Meta rooms in the order in which they are written: meta index and room.
constexpr int kMetaRooms[7][2] = {{0, 0}, {1, 2}, {3, 135}, {2, 136}, {4, 190}, {5, 191}, {6, 189}};
// Kept apart from the hubs below: 188 is in neither kMetaRooms nor kHubs, and scr_init_levels
// stores it in a variable of its own, so a search of list_hubs will not find it.
constexpr int kSuperHub = 188;
// The hub of each world; worlds 1, 3, 4 and 5 share one.
constexpr int kHubs[5] = {138, 150, 138, 138, 138};
// The level rooms of each world in play order.
constexpr int kWorldRooms[5][25] = {
    {18, 27, 8, 5, 35,
     12, 17, 4, 15, 6,
     21, 28, 7, 106, 13,
     23, 107, 11, 29, 34,
     31, 22, 33, 9, 134},
    {37, 39, 40, 41, 44,
     46, 154, 47, 49, 59,
     50, 51, 38, 54, 42,
     52, 56, 48, 57, 58,
     152, 153, 155, 61, 60},
    {62, 63, 64, 65, 66,
     157, 10, 72, 162, 69,
     73, 76, 77, 75, 78,
     80, 82, 81, 156, 68,
     159, 160, 161, 158, 84},
    {91, 99, 86, 87, 85,
     100, 89, 95, 101, 92,
     164, 20, 94, 96, 98,
     88, 168, 102, 103, 93,
     163, 165, 166, 167, 105},
    {108, 109, 104, 110, 111,
     112, 114, 113, 115, 117,
     118, 120, 132, 122, 123,
     124, 125, 126, 127, 128,
     129, 130, 131, 121, 133},
};
// The secret levels of worlds 1 to 4 by secret index; world 5 has none.
constexpr int kSecretRooms[4][4] = {{170, 171, 172, 173}, {174, 175, 176, 177}, {180, 181, 182, 183}, {184, 185, 186, 187}};

// Gold times of the five worlds' levels, slot n being level index n - 1.
constexpr const char* kGoldTimes[5][25] = {
    {
        "00:03.000", "00:02.500", "00:03.000", "00:03.000", "00:02.000",
        "00:08.000", "00:07.500", "00:10.000", "00:08.000", "00:02.500",
        "00:02.000", "00:03.500", "00:04.500", "00:05.500", "00:08.000",
        "00:04.500", "00:11.000", "00:04.000", "00:08.000", "00:06.500",
        "00:12.000", "00:09.000", "00:30.000", "00:15.000", "00:32.000",
    },
    {
        "00:05.000", "00:07.000", "00:03.000", "00:06.000", "00:05.000",
        "00:07.000", "00:14.000", "00:06.000", "00:07.000", "00:05.000",
        "00:09.000", "00:06.000", "00:14.000", "00:06.000", "00:13.000",
        "00:06.000", "00:05.000", "00:08.000", "00:11.000", "00:03.000",
        "00:12.000", "00:13.000", "00:15.000", "00:08.000", "00:35.000",
    },
    {
        "00:06.000", "00:03.000", "00:05.000", "00:04.000", "00:05.000",
        "00:07.000", "00:03.000", "00:06.000", "00:10.000", "00:32.000",
        "00:10.000", "00:05.000", "00:06.000", "00:07.000", "00:09.000",
        "00:10.000", "00:08.000", "00:06.000", "00:20.000", "00:08.000",
        "00:15.000", "00:18.000", "00:15.000", "00:12.000", "00:29.000",
    },
    {
        "00:03.000", "00:08.000", "00:18.000", "00:11.000", "00:09.000",
        "00:14.000", "00:09.000", "00:06.000", "00:05.000", "00:05.000",
        "00:14.000", "00:08.000", "00:25.000", "00:12.000", "00:25.000",
        "00:11.000", "00:25.000", "00:13.000", "00:07.000", "00:08.000",
        "00:13.000", "00:15.000", "00:20.000", "00:16.000", "00:18.000",
    },
    {
        "00:08.000", "00:11.000", "00:05.000", "00:09.000", "00:14.000",
        "00:23.000", "00:15.000", "00:10.000", "00:18.000", "00:11.000",
        "00:12.000", "00:07.000", "00:18.000", "00:13.000", "00:16.000",
        "00:11.000", "00:09.000", "00:13.000", "00:10.000", "00:12.000",
        "00:22.000", "00:13.000", "00:06.000", "00:07.000", "00:50.000",
    },
};
// Developer times of the same levels.
constexpr const char* kDeveloperTimes[5][25] = {
    {
        "00:01.450", "00:00.950", "00:01.900", "00:00.833", "00:00.800",
        "00:04.583", "00:05.683", "00:07.933", "00:04.433", "00:01.150",
        "00:01.050", "00:02.266", "00:01.633", "00:03.016", "00:03.700",
        "00:02.916", "00:06.850", "00:02.433", "00:02.250", "00:03.416",
        "00:04.533", "00:02.833", "00:24.166", "00:07.283", "00:17.350",
    },
    {
        "00:04.166", "00:05.433", "00:02.900", "00:05.800", "00:03.833",
        "00:06.166", "00:12.583", "00:04.150", "00:05.433", "00:04.166",
        "00:08.266", "00:05.050", "00:13.633", "00:05.016", "00:10.700",
        "00:05.250", "00:04.000", "00:07.433", "00:09.916", "00:02.416",
        "00:10.350", "00:11.433", "00:12.166", "00:07.283", "00:29.916",
    },
    {
        "00:04.283", "00:01.583", "00:03.800", "00:03.266", "00:03.583",
        "00:04.916", "00:01.916", "00:04.800", "00:04.700", "00:20.000",
        "00:08.700", "00:04.633", "00:04.166", "00:06.283", "00:05.350",
        "00:08.266", "00:06.166", "00:05.416", "00:17.416", "00:04.800",
        "00:13.350", "00:15.283", "00:09.633", "00:10.166", "00:24.633",
    },
    {
        "00:01.916", "00:06.283", "00:14.416", "00:09.916", "00:08.633",
        "00:11.916", "00:06.350", "00:04.800", "00:03.633", "00:03.800",
        "00:12.283", "00:07.166", "00:19.350", "00:10.283", "00:20.166",
        "00:10.283", "00:20.416", "00:11.166", "00:05.916", "00:07.166",
        "00:11.916", "00:12.800", "00:17.700", "00:14.583", "00:16.166",
    },
    {
        "00:06.150", "00:10.383", "00:03.116", "00:08.583", "00:12.350",
        "00:20.650", "00:10.116", "00:07.616", "00:16.883", "00:08.750",
        "00:10.283", "00:05.616", "00:16.800", "00:10.916", "00:14.616",
        "00:09.916", "00:08.150", "00:11.550", "00:08.583", "00:10.250",
        "00:19.816", "00:11.983", "00:05.200", "00:05.950", "00:46.516",
    },
};
// Gold times of the secret levels of worlds 1 to 4, by secret index.
constexpr const char* kGoldSecretTimes[4][4] = {
    {"00:12.000", "00:14.000", "00:14.000", "00:26.000"},
    {"00:18.000", "00:17.000", "00:17.000", "00:30.000"},
    {"00:14.000", "00:24.000", "00:25.000", "00:22.000"},
    {"00:25.000", "00:12.000", "00:20.000", "00:22.000"},
};
// Developer times of the same secret levels.
constexpr const char* kDeveloperSecretTimes[4][4] = {
    {"00:09.916", "00:10.500", "00:11.983", "00:24.250"},
    {"00:16.400", "00:14.516", "00:13.483", "00:27.200"},
    {"00:11.883", "00:21.950", "00:23.916", "00:18.500"},
    {"00:22.550", "00:10.883", "00:17.416", "00:19.550"},
};

// Entry w receives row w of kWorldRooms, and NewInnerLists appends the handles in this same order,
// so position w of list_worlds is world w + 1. Reordering the entries would leave the outer list's
// rooms as they are but put them under the wrong variables.
const VariableName* const kWorldLists[5] = {&Var<"list_world_1">, &Var<"list_world_2">, &Var<"list_world_3">,
                                            &Var<"list_world_4">, &Var<"list_world_5">};
// Five entries although kSecretRooms has four rows: the list of world 5 is created and stays
// empty, which keeps list_worlds_secrets as long as list_worlds, so one world index serves both.
const VariableName* const kSecretLists[5] = {&Var<"list_world_1_secrets">, &Var<"list_world_2_secrets">,
                                             &Var<"list_world_3_secrets">, &Var<"list_world_4_secrets">,
                                             &Var<"list_world_5_secrets">};
// The index in an inner list is the level index shared by all the parallel tables. World 2, index
// 5, for example, is room 46 with the gold time 00:07.000, the developer time 00:06.166 and the
// tag H. Moving a level in play order therefore means moving its entry in each of these tables.
const VariableName* const kGoldLists[5] = {&Var<"list_world_1_gold">, &Var<"list_world_2_gold">, &Var<"list_world_3_gold">,
                                           &Var<"list_world_4_gold">, &Var<"list_world_5_gold">};
const VariableName* const kDeveloperLists[5] = {&Var<"list_world_1_dev">, &Var<"list_world_2_dev">, &Var<"list_world_3_dev">,
                                                &Var<"list_world_4_dev">, &Var<"list_world_5_dev">};
// Four entries, one per row of kGoldSecretTimes, so the outer list of secret times is one shorter
// than list_worlds_secrets: world index 4 is valid there but past the end here.
const VariableName* const kGoldSecretLists[4] = {&Var<"list_world_1_gold_secrets">, &Var<"list_world_2_gold_secrets">,
                                                 &Var<"list_world_3_gold_secrets">, &Var<"list_world_4_gold_secrets">};
const VariableName* const kDeveloperSecretLists[4] = {&Var<"list_world_1_dev_secrets">, &Var<"list_world_2_dev_secrets">,
                                                      &Var<"list_world_3_dev_secrets">, &Var<"list_world_4_dev_secrets">};

// The tag of each level slot's text key, "levelname.world_<w>.level_<tag>", in play order; the
// secret levels of worlds 1 to 4 are tagged alike.
constexpr const char* kLevelTags[5][25] = {
    {"A", "B", "C", "D", "E", "G", "J", "M", "H", "I", "Q", "N", "P", "E2", "R",
     "K", "S2", "F", "O", "U", "I2", "V", "T", "99", "Y135"},
    {"A", "B", "C", "E", "F", "H", "P2", "I", "K", "V", "L", "M", "O", "R", "D",
     "N", "S", "J", "T", "U", "AA", "AB", "W2", "X", "Y"},
    {"A", "B", "C", "D", "E", "2", "Zorbit2", "J", "7", "G", "K", "Q", "N", "M", "O",
     "R", "T", "S", "1", "F", "4", "5", "6", "3", "V"},
    {"1", "K", "B", "C", "A", "L", "E", "F", "M", "2", "4", "P", "G", "I", "S",
     "D", "8", "N", "O", "R", "3", "5", "6", "7", "T"},
    {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "X", "N", "O",
     "P", "Q", "R", "S", "T", "U", "V", "W", "M", "Y"},
};
// The digit is the secret index plus 1, not the world. The keys stay distinct because the world
// number is in the part before the tag: secret index 2 of world 2 gives
// "levelname.world_2.level_3Goo".
constexpr const char* kSecretTags[4] = {"1Goo", "2Goo", "3Goo", "4Goo"};

const VariableName* const kLevelNameLists[5] = {&Var<"list_world_level_names_1">, &Var<"list_world_level_names_2">,
                                                &Var<"list_world_level_names_3">, &Var<"list_world_level_names_4">,
                                                &Var<"list_world_level_names_5">};
// One entry per world with secrets. The array's length sets how many worlds BuildLevelNames goes
// through, so adding an entry also adds a round of key lookups for that world.
const VariableName* const kSecretNameLists[4] = {
    &Var<"list_world_level_names_1_secret">, &Var<"list_world_level_names_2_secret">,
    &Var<"list_world_level_names_3_secret">, &Var<"list_world_level_names_4_secret">};
// These variables are named a second time where their lists are built. An outer name list added
// there must be added here too, or its old list would stay allocated after each rebuild. The first
// one holds texts directly, the other two hold handles of inner lists.
const VariableName* const kOuterNameLists[3] = {&Var<"list_worlds_names">, &Var<"list_worlds_level_names">,
                                                &Var<"list_worlds_level_names_secrets">};

// Sets each inner variable of self to a new list and appends the handles to the outer list.
template <size_t N>
void NewInnerLists(const Code& code, const Value& outer, const VariableName* const (&inner)[N]) {
    // The order of the array becomes the order of the outer list, which readers index by world.
    // The outer list must already exist; the inner ones are left empty for the caller to fill.
    for (const VariableName* variable : inner) {
        const Value list = code.Call<"ds_list_create">();
        code.Set(*variable, list);
        // What is appended is the handle, so the variable and the outer list lead to the same
        // inner list, and items added later through either are seen through both. Destroying the
        // outer list does not free the inner ones.
        code.Call<"ds_list_add">(outer, list);
    }
}

// A new list on the manager, read through the global `manager`, with new inner lists on self.
template <size_t N>
void NewTimeLists(const Code& code, const VariableName& outer, const VariableName* const (&inner)[N]) {
    const Value list = code.Call<"ds_list_create">();
    // The outer list goes to the instance in the global, while NewInnerLists below writes to self.
    // Both end up on one object only when self is the manager, so the global must be set before
    // this runs.
    code.SetOn(code.Get(Global<"manager">), outer, list);
    NewInnerLists(code, list, inner);
}

// Appends the tick counts of the timer texts to the list of self.
template <size_t N>
void AppendTimes(const Code& code, const VariableName& list, const char* const (&times)[N]) {
    // The variable must already hold a list, so NewTimeLists has to come first for the same set of
    // variables.
    const Value handle = code.Get(list);
    // Times are stored as converted tick counts, not as text, and in table order, so an entry's
    // position stays the level index. Nothing is cleared first: a second call on the same list
    // would append another full set behind the first.
    for (const char* time : times) code.Call<"ds_list_add">(handle, code.CallScript<"scr_timer_to_ticks">(time));
}

// Builds the room lists in two passes, first all the empty lists and then their contents. It does
// not look for lists from an earlier run, so it is to be called once per manager: a second call
// would overwrite the handles and leave the old lists allocated.
Value scr_init_levels(const Script& s) {
    // The index comes from the pair, not from the position in the table: room 135 goes to index 3
    // before room 136 goes to index 2. The seven pairs cover 0 to 6, so no index is left unset
    // after the loop.
    for (const auto& [index, room] : kMetaRooms) s.SetAt(Var<"meta_rooms">, index, room);
    s.Set(Var<"room_super_hub">, kSuperHub);

    const Value hubs = s.Call<"ds_list_create">();
    s.Set(Var<"list_hubs">, hubs);
    // Room 138 is added four times on purpose of position: the list index is the world index, so
    // index 1 gives 150 and index 4 gives 138. Removing the repeats would break that lookup.
    for (const int room : kHubs) s.Call<"ds_list_add">(hubs, room);

    const Value worlds = s.Call<"ds_list_create">();
    s.Set(Var<"list_worlds">, worlds);
    NewInnerLists(s, worlds, kWorldLists);
    const Value secrets = s.Call<"ds_list_create">();
    s.Set(Var<"list_worlds_secrets">, secrets);
    NewInnerLists(s, secrets, kSecretLists);

    for (int world = 0; world < 5; ++world) {
        // Reads back the handle that NewInnerLists stored on self, so this loop cannot move above
        // the creation of the lists.
        const Value list = s.Get(*kWorldLists[world]);
        for (const int room : kWorldRooms[world]) s.Call<"ds_list_add">(list, room);
    }
    // Stops at four because kSecretRooms has no fifth row; going on to 5 would read past the end
    // of the table.
    for (int world = 0; world < 4; ++world) {
        const Value list = s.Get(*kSecretLists[world]);
        for (const int room : kSecretRooms[world]) s.Call<"ds_list_add">(list, room);
    }
    return Value();
}

// Gold and developer times get separate outer lists of the same shape, so one pair of world and
// level index reads either. Unlike scr_init_levels, which writes to self alone, this one also
// needs the global `manager` to be set beforehand.
Value scr_init_gold_and_dev_times(const Script& s) {
    NewTimeLists(s, Var<"list_worlds_gold_times">, kGoldLists);
    NewTimeLists(s, Var<"list_worlds_dev_times">, kDeveloperLists);
    // The outer lists are already complete at this point; filling the inner lists afterwards works
    // because the outer ones hold only handles.
    for (int world = 0; world < 5; ++world) AppendTimes(s, *kGoldLists[world], kGoldTimes[world]);
    for (int world = 0; world < 5; ++world) AppendTimes(s, *kDeveloperLists[world], kDeveloperTimes[world]);

    NewTimeLists(s, Var<"list_worlds_gold_times_secrets">, kGoldSecretLists);
    for (int world = 0; world < 4; ++world) AppendTimes(s, *kGoldSecretLists[world], kGoldSecretTimes[world]);
    NewTimeLists(s, Var<"list_worlds_dev_times_secrets">, kDeveloperSecretLists);
    for (int world = 0; world < 4; ++world) AppendTimes(s, *kDeveloperSecretLists[world], kDeveloperSecretTimes[world]);
    return Value();
}

// Destroys the list that the manager's variable holds, when it has the variable and the list exists.
void DestroyNameList(const Code& manager, const Value& id, const VariableName& variable) {
    // On the first run the variables do not exist yet, and reading an unset instance variable is
    // an error in GameMaker, so this test has to precede the Get.
    if (!manager.Call<"variable_instance_exists">(id, variable.name()).Truth()) return;
    const Value list = manager.Get(variable);
    // The variable keeps its old number after the destroy, so until a new list is stored it refers
    // to nothing. The existence test keeps a stale handle like that from being destroyed twice.
    if (manager.Call<"ds_exists">(list, DS_TYPE_LIST).Truth()) manager.Call<"ds_list_destroy">(list);
}

// A new list on the manager for each world's names, filled with the texts of the worlds' slots.
template <size_t Worlds, class TagOf>
void BuildLevelNames(const Code& manager, const Value& id, const VariableName& outer,
                     const VariableName* const (&inner)[Worlds], int slots, TagOf tagOf) {
    const Value list = manager.Call<"ds_list_create">();
    manager.SetOn(id, outer, list);
    NewInnerLists(manager, list, inner);
    for (size_t world = 0; world < Worlds; ++world) {
        // The names are read from the instance that `manager` runs on, the same one NewInnerLists
        // has just written to; `id` must be that instance for the outer list to land beside them.
        const Value names = manager.Get(*inner[world]);
        // World indices start at 0 but the keys count from 1, so index 0 gives the stem
        // "levelname.world_1.level_".
        const std::string stem = "levelname.world_" + std::to_string(world + 1) + ".level_";
        // `slots` must not exceed the width of the table behind tagOf, as nothing here checks it:
        // 25 for the levels, 4 for the secrets.
        for (int slot = 0; slot < slots; ++slot) {
            // With world 0 and slot 24 the key is "levelname.world_1.level_Y135". The list keeps
            // the text that comes back, not the key, which is why a change of language needs a
            // full rebuild.
            manager.Call<"ds_list_add">(names, manager.CallScript<"str">(stem + tagOf(world, slot), Value()));
        }
    }
}

// Safe to repeat, since it frees the previous name lists before making new ones. Each run gives
// the lists new handles, so code that uses them should read the variables again and not hold on to
// an old handle.
Value scr_init_world_and_level_names(const Script& s) {
    const Value id = s.Get(Global<"manager">);
    // Running the body on the manager makes its Get and Set calls reach the manager's variables
    // whichever instance calls the script.
    s.With(id, [&](const Code& manager) {
        // All three loops must run before anything is built, because building overwrites the
        // variables that hold the old handles. The inner lists need loops of their own, as
        // destroying an outer list frees just the handles' container.
        for (const VariableName* variable : kOuterNameLists) DestroyNameList(manager, id, *variable);
        for (const VariableName* variable : kLevelNameLists) DestroyNameList(manager, id, *variable);
        for (const VariableName* variable : kSecretNameLists) DestroyNameList(manager, id, *variable);

        const Value worlds = manager.Call<"ds_list_create">();
        manager.SetOn(id, Var<"list_worlds_names">, worlds);
        // Counts from 1 because the number goes straight into the key; world 1 still lands at list
        // index 0.
        for (int world = 1; world <= 5; ++world) {
            const std::string key = "levelname.world_" + std::to_string(world) + ".name";
            manager.Call<"ds_list_add">(worlds, manager.CallScript<"str">(key, Value()));
        }
        BuildLevelNames(manager, id, Var<"list_worlds_level_names">, kLevelNameLists, 25,
                        [](size_t world, int slot) { return kLevelTags[world][slot]; });
        // The lambda ignores the world, since the four worlds share one row of tags; only the stem
        // differs between them.
        BuildLevelNames(manager, id, Var<"list_worlds_level_names_secrets">, kSecretNameLists, 4,
                        [](size_t, int slot) { return kSecretTags[slot]; });
    });
    return Value();
}

GAME_SCRIPT_ASSET(scr_init_levels, GAME_FUNCTION(scr_init_levels), GAME_FUNCTION(scr_init_gold_and_dev_times),
                  GAME_FUNCTION(scr_init_world_and_level_names));

}  // namespace
