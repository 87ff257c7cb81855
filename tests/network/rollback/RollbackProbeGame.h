/*
 * Builds the data file of a small rollback game with two objects, one room and one layer, set up
 * through the edit callback of the probe's fixture, writes it to the given folder and hands back
 * its path.
 */
#pragma once

#include "support/ProbeFixture.h"
#include "support/ProbeGame.h"
#include "support/ProbeRollback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rollback_test {

// The probe's rollback room: a host that creates a two-player sync test, and the managed player
// object it names, on the room's "Instances" layer.
inline std::string WriteRollbackGame(const std::string& folder) {
    probe::FixtureChanges changes;
    changes.edit = [](datafile::GeneralHeader& header, std::vector<datafile::ObjectDef>& objects,
                      std::vector<datafile::RoomDef>& rooms) {
        datafile::ObjectDef host;
        host.name = "obj_rbhost";
        host.events = {{0, 0, probe::ROLLBACK_HOST_CREATE}, {3, 0, probe::ROLLBACK_HOST_STEP}};
        datafile::ObjectDef player;
        player.name = "obj_rbplayer";
        player.managed = true;
        player.events = {{3, 0, probe::ROLLBACK_PLAYER_STEP}};
        objects = {host, player};
        datafile::RoomDef room;
        room.name = "rm_rollback";
        room.instances = {datafile::RoomInstanceDef{}};
        datafile::RoomLayerDef layer;
        layer.name = "Instances";
        layer.id = 1;
        // The layer refers to the room's instance by id, and the header's last id below is the
        // same number, so both take it from the instance.
        layer.instances = {room.instances[0].id};
        room.layers = {layer};
        rooms = {room};
        header.lastInstanceId = room.instances[0].id;
    };
    const std::string path = folder + "/data.win";
    // A failed write marks the test as failed but does not stop it; the path is returned either
    // way.
    EXPECT_TRUE(probe::WriteBytes(path, probe::BuildProbeData(changes)));
    return path;
}

}  // namespace rollback_test
