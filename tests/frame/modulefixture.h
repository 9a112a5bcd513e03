// The main window on the sample game with the helpers of the module cycle's
// tests: paths in both forms, talk-table texts, and module files written by
// the module's own writers.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framefixture.h"
#include "module/ifo.h"
#include "plat/testkit/modalscript.h"

namespace krtest {

class ModuleFrameTest : public FrameTest {
protected:
    static plat::ui::UString Tlk(uint32_t strRef);
    static std::string Win(const std::string& hostPath);
    // Host path of a file in the user's module folder.
    std::string UserModule(const std::string& file) const { return user + "/modules/" + file; }
    std::string InstalledModule(const std::string& file) const { return install + "/data/mod/" + file; }
    // A module file holding its module information, which `edit` fills in, and the given files.
    void WriteModuleFile(const std::string& hostPath, const std::function<void(TIFO&)>& edit,
                         const std::vector<std::pair<std::string, std::string>>& files = {});
    // Opens the sample module (answering the hak question with Yes) through the frame.
    void OpenSampleModule(const std::string& hostPath);
    // Starts the main window, shows it and opens the user's copy of the sample module in it.
    void StartShownWithSampleModule();
    // Starts the main window, shows it and opens a module of the user's folder that has no haks.
    void StartShownWithUserModule(const std::string& file);
    // The modal script answering the hak warning of a module with haks.
    static void ExpectHakQuestion(plat::testkit::ModalScript& script, int answer);

    int packed_ = 0;
};

}  // namespace krtest
