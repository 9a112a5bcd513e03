// The program's main routine: one instance at a time, the main window and the
// program's forms, the message loop, then the main window's shutdown.
#include <memory>
#include <string>
#include <vector>

#include "frame/dlgfindinstance.h"
#include "conversationeditor/dlgconversationsearch.h"
#include "editor/dlgscriptsearch.h"
#include "frame/frame.h"
#include "plat/rtl/exceptions.h"
#include "plat/sys/directory.h"
#include "plat/sys/thread.h"
#include "plat/ui/forms.h"
#include "services/helpwindow.h"
#include "statereport.h"

using namespace plat::ui;

namespace {

// The folder of the program file, without a trailing backslash.
std::string ProgramFolder() {
    const std::string program = plat::sys::ProgramFile();
    const size_t slash = program.find_last_of('\\');
    return slash == std::string::npos ? program : program.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    frmFrame = nullptr;
    std::unique_ptr<plat::sys::SingleInstance> instance = plat::sys::SingleInstance::TryAcquire("HalcyteToolsetMutex");
    if (!instance) return 0;

    TApplication application(argc, argv);
    for (int i = 1; i < argc; ++i) StartUpArguments.Arguments.emplace_back(argv[i]);
    StartUpArguments.ProgramFolder = ProgramFolder();
    try {
        application.Initialize();
        application.CreateForm(frmFrame);
        application.CreateForm(dlgFindInstance);
        // The type selector joins with its window.
        application.CreateForm(frmHelp);
        application.CreateForm(dlgScriptSearch);
        application.CreateForm(dlgConversationSearch);
        StateReport report;
        application.Run();
        instance.reset();
    } catch (const plat::rtl::Exception& e) {
        application.ShowException(e);
    }
    frmHelp = nullptr;
    dlgScriptSearch = nullptr;
    dlgConversationSearch = nullptr;
    if (frmFrame) frmFrame->Shutdown();
    return 0;
}
