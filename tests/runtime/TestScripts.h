#pragma once

#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/code/Script.h"

#include <deque>
#include <vector>

// A script table for one test: scripts added here are what Script_GetByIndex and the name lookups
// find until it goes out of scope.
class TestScripts {
public:
    TestScripts() { Script_ClearLookupCaches(); }
    ~TestScripts() {
        Script_Main_items = nullptr;
        Script_Main_number = 0;
        Script_ClearLookupCaches();
    }
    TestScripts(const TestScripts&) = delete;
    TestScripts& operator=(const TestScripts&) = delete;

    // Adds a script at the next index; with a function it is a compiled script. Null leaves the
    // slot empty.
    CScript* Add(const char* name, ScriptFunction function = nullptr) {
        CScript* script = nullptr;
        if (name) {
            script = &scripts_.emplace_back();
            script->name = name;
            if (function) {
                script->compiledEntry = &entries_.emplace_back(
                    ScriptTableEntry{name, reinterpret_cast<CodeFunction>(function), nullptr});
            }
        }
        table_.push_back(script);
        Script_Main_items = table_.data();
        Script_Main_number = static_cast<int32_t>(table_.size());
        Script_ClearLookupCaches();
        return script;
    }

private:
    std::deque<CScript> scripts_;
    std::deque<ScriptTableEntry> entries_;
    std::vector<CScript*> table_;
};
