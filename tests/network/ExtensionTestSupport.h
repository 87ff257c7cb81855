#pragma once

#include "data/encodings/Base64.h"
#include "data/files/SavePaths.h"
#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"
#include "network/extensions/RunnerInterfaceHost.h"
#include "runtime/containers/GameDataView.h"
#include "network/extensions/ExtensionPackages.h"
#include "network/extensions/ExternalFunctions.h"
#include "runtime/values/Value.h"

#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>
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

    // Writes a data file with `write`, reads its "EXTN" chunk (after `damage`, when given, has
    // changed the file's bytes at the chunk's offset) and loads the libraries; false when the
    // reader found the chunk damaged.
    bool LoadWritten(const std::function<void(datafile::DataFileWriter&)>& write,
                     const std::function<void(std::vector<uint8_t>&, uint32_t)>& damage = {}) {
        datafile::DataFileWriter writer;
        write(writer);
        bytes_ = writer.Build();
        GameDataView file(bytes_.data(), uint32_t(bytes_.size()));
        uint64_t at = 8;
        for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
            if (chunk.tag != ChunkTag("EXTN")) continue;
            if (damage) damage(bytes_, chunk.offset);
            Extension_ReadChunk(chunk);
            Extension_Load(fill_);
        }
        return !file.Failed();
    }
    bool Load(const std::vector<datafile::ExtensionPackageDef>& packages,
              const std::function<void(std::vector<uint8_t>&, uint32_t)>& damage = {}) {
        return LoadWritten([&](datafile::DataFileWriter& writer) { datafile::WriteExtensions(writer, packages); }, damage);
    }

    // The text as an option's value is stored.
    static std::string Base64(const std::string& text) {
        std::string out(text.size() * 2 + 8, '\0');
        const int64_t length = Base64_Encode(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()),
                                             out.data(), int32_t(out.size()));
        out.resize(size_t(length));
        return out;
    }

    std::filesystem::path root_, game_;
    RValue result_;
    std::vector<uint8_t> bytes_;
    void (*fill_)(TVRunnerInterface*) = [](TVRunnerInterface*) {};
};
