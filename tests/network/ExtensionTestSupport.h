#pragma once

#include "data/files/SavePaths.h"
#include "network/extensions/ExtensionPackages.h"
#include "network/extensions/ExternalFunctions.h"
#include "runtime/values/Value.h"

#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

// A game folder of the test's own, holding copies of the fixture library under the names a test
// asks for; every definition and package is forgotten afterwards.
class ExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() / ("extensions-" + std::to_string(::getpid()));
        game_ = root_ / "game";
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(game_);
        SavePaths_SetGameDirectory(game_.string() + "/");
        Value_InitReal(&result_, 0);
    }
    void TearDown() override {
        Value_Free(&result_);
        Extension_Free();
        DLL_FreeAll();
        DLL_SetCallsDisabled(false);
        std::filesystem::remove_all(root_);
    }

    // The fixture library as `name` in `folder` (the game folder when empty).
    void PlaceLibrary(const std::string& name, const std::filesystem::path& folder = {},
                      const char* library = EXTENSION_FIXTURE_LIBRARY) {
        const std::filesystem::path into = folder.empty() ? game_ : folder;
        std::filesystem::create_directories(into);
        std::filesystem::copy_file(library, into / name, std::filesystem::copy_options::overwrite_existing);
    }

    std::filesystem::path root_, game_;
    RValue result_;
};
