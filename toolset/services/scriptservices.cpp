/*
 * Compiles a script with a new CScriptCompiler for each call, after making sure that the log
 * folder exists. Both steps start from the "HD0" alias, and a failure to make the folder stops the
 * compile before the compiler is set up.
 */
#include "services/scriptservices.h"

#include <string>

#include "compiler/scriptcompiler.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "plat/sys/directory.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

namespace {

// The compiler's answer for a script without an action entry point.
constexpr int32_t kNoActionEntryPoint = -623;

// Empty without the alias list, in which case "logs" is taken relative to the current folder.
std::string HD0Folder() {
    if (!g_pExoBase || !g_pExoBase->Aliases) return std::string();
    return g_pExoBase->Aliases->GetAliasPath(CExoString("HD0")).Text();
}

}  // namespace

bool EnsureLogDir(plat::ui::TWinControl* owner) {
    const std::string logs = HD0Folder() + "logs";
    if (plat::sys::DirectoryExists(logs) || plat::sys::CreateDirectory(logs)) return true;
    CExoString text = FormatTlkString(67306);
    CExoString caption = FormatTlkString(58000);
    ShowMessageBoxHidePreview(owner, text.Text(), caption.Text(), plat::ui::MB_OK | plat::ui::MB_ICONWARNING);
    return false;
}

bool CompileScript(const CExoString& resRef, plat::ui::TWinControl* owner, CExoString* error) {
    // `error` is left untouched on this path, since no compiler has run.
    if (!EnsureLogDir(owner)) return false;
    CScriptCompiler compiler;
    compiler.SetIdentifierSpecification(CExoString("krscript"));
    compiler.SetOutputAlias(CExoString("WORKTEMP"));
    compiler.SetGenerateDebugInfo(KRTOptions && KRTOptions->GenerateDebugInfo ? 1 : 0);
    compiler.SetTalkTable(g_pTlkTable);
    // Lives to the end of the function, so both attempts below run in this folder.
    plat::sys::ScopedCurrentDirectory inHD0(HD0Folder());
    compiler.SetCompileConditional(0);
    int32_t result = compiler.CompileFile(resRef);
    // Only this answer leads to a second attempt; any other failure is final, and its text is the
    // one reported.
    if (result == kNoActionEntryPoint) {
        compiler.SetCompileConditional(1);
        result = compiler.CompileFile(resRef);
    }
    if (result < 0 && error != nullptr) *error = compiler.GetLastErrorText();
    return result >= 0;
}
