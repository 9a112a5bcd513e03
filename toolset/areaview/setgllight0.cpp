// The console command "SetGLLight0": GL light 0 on when the argument text
// starts with "1", off otherwise. The entry registers before main and
// unregisters after it; the library's link interface keeps this unit in every
// program that links the library (see CMakeLists.txt).
#include <GL/glew.h>

#include "veyra/render/console.h"
#include "veyra/render/renderapi.h"

namespace {

void SetGLLight0(char* arguments) {
    if (arguments != nullptr && arguments[0] == '1') {
        veyEnableLight(0);
        glEnable(GL_LIGHT0);
    } else {
        veyDisableLight(0);
        glDisable(GL_LIGHT0);
    }
}

ConsoleFunc g_setGLLight0Entry("SetGLLight0", &SetGLLight0);

}  // namespace

// Named by the library's link options so that the linker keeps this unit.
extern "C" {
int KrAreaViewConsoleCommands = 1;
}
