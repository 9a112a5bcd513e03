// The engine as the model builders' tests drive it: the editor settings and the resource bridge
// installed while it lives; Finish frees every engine object and cached model and checks that
// no resource stream stayed open.
#pragma once

#include <memory>
#include <string>

#include "services/krtoptions.h"

class CVeyraInterface;

namespace krtest {

class PreviewEngine {
public:
    PreviewEngine();
    ~PreviewEngine();
    PreviewEngine(const PreviewEngine&) = delete;
    PreviewEngine& operator=(const PreviewEngine&) = delete;

    // Deletes every engine object, frees the cached models and the bridge and uninstalls the
    // settings; expects no resource stream left open. Runs once.
    void Finish();

    TKRTOptions options;

private:
    std::unique_ptr<CVeyraInterface> bridge;
};

// The environment map "chrome1" the builders name: a small grey TGA.
std::string ChromeMapBytes();

}  // namespace krtest
