// Serving the engine's shader and model texts from folders of loose files
// (the sample game's data/samplegame/shd and mdl), with texts put in front.
#pragma once
#include <map>
#include <string>

namespace krtest {

// While it lives, the engine's resource hook answers "name.ext" (lower case)
// from `overrides`, then ".shd" from the shader folder and ".mdl" from the
// model folder; nothing else is found. `overrides` must outlive it.
class ServeSampleFolders {
public:
    ServeSampleFolders(std::string shaderFolder, std::string modelFolder,
                       const std::map<std::string, std::string>* overrides = nullptr);
    ~ServeSampleFolders();
    ServeSampleFolders(const ServeSampleFolders&) = delete;
    ServeSampleFolders& operator=(const ServeSampleFolders&) = delete;
};

}  // namespace krtest
