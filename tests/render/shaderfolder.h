#pragma once

// Serves SHD resources to the engine's resource streams from a folder of
// shader texts (the sample game's data/samplegame/shd), with texts a test
// puts in front of it, and records the engine's message boxes.

#include <map>
#include <string>
#include <vector>

namespace rendertest {

// Installs the resource open and close hooks over the folder; texts in
// ShaderOverrides() (by lower-case name) come first. Other types are not found.
void InstallShaderFolder(const std::string& folder);
void RemoveShaderFolder();
std::map<std::string, std::string>& ShaderOverrides();

struct RecordedMessage {
    std::string caption;
    std::string text;
    bool operator==(const RecordedMessage&) const = default;
};
// Installs an engine message entry that records every box it is asked to show.
void RecordEngineMessages();
std::vector<RecordedMessage>& RecordedMessages();

}  // namespace rendertest
