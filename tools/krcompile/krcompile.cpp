// krcompile: compiles scripts of a folder with a given identifier specification.
//
//   krcompile [options] SOURCE_FOLDER SCRIPT...
//     --spec FILE     identifier specification (a .kss file; its stem is its name)
//     --out FOLDER    where the .kcs and .kdb files go (default: the source folder)
//     --listing       write the text listing instead of byte code
//     --no-debug      write no .kdb file
//     --conditional   compile condition scripts (entry point StartingConditional)
//     --retry         after an entry-point failure, try the other kind, as callers do
//     --tlk FILE      talk table for the messages (default: a stand-in naming each code)
//
// Each failure prints its error text and result code; the exit status is 0 only when
// every script compiled.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "compiler/scriptcompiler.h"
#include "compiler/scriptresourceservices.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "exobase/tlktable.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"

namespace {

struct Options {
    std::string sourceFolder, outFolder, specFile, tlkFile;
    std::vector<std::string> scripts;
    bool listing = false, debug = true, conditional = false, retry = false;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: krcompile --spec FILE [--out FOLDER] [--listing] [--no-debug] [--conditional] [--retry]\n"
                 "                 [--tlk FILE] SOURCE_FOLDER SCRIPT...\n");
}

bool ParseArguments(int argc, char** argv, Options* options) {
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        auto value = [&](std::string* into) {
            if (i + 1 >= argc) return false;
            *into = argv[++i];
            return true;
        };
        if (argument == "--spec") { if (!value(&options->specFile)) return false; }
        else if (argument == "--out") { if (!value(&options->outFolder)) return false; }
        else if (argument == "--tlk") { if (!value(&options->tlkFile)) return false; }
        else if (argument == "--listing") options->listing = true;
        else if (argument == "--no-debug") options->debug = false;
        else if (argument == "--conditional") options->conditional = true;
        else if (argument == "--retry") options->retry = true;
        else if (argument.size() > 1 && argument[0] == '-') return false;
        else positional.push_back(argument);
    }
    if (positional.size() < 2 || options->specFile.empty()) return false;
    options->sourceFolder = positional[0];
    options->scripts.assign(positional.begin() + 1, positional.end());
    if (options->outFolder.empty()) options->outFolder = options->sourceFolder;
    return true;
}

// Folder (Windows form, absolute) and stem of a host file name.
bool SplitFile(const std::string& hostFile, std::string* folder, std::string* stem) {
    const size_t slash = hostFile.find_last_of('/');
    const std::string hostFolder = slash == std::string::npos ? "." : hostFile.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? hostFile : hostFile.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    *stem = dot == std::string::npos ? name : name.substr(0, dot);
    *folder = plat::sys::NormalizePath(plat::sys::FromHost(hostFolder));
    return !folder->empty() && !stem->empty();
}

std::string WindowsFolder(const std::string& hostFolder) {
    return plat::sys::NormalizePath(plat::sys::FromHost(hostFolder));
}

bool IsEntryPointCode(int32_t code) {
    return (code <= -623 && code >= -625) || (code <= -5182 && code >= -5184);
}

// Entries of the stand-in talk table: StrRef n below this reads "error n".
constexpr uint32_t kStandInEntries = 40105;

// The built-in services with the messages of a stand-in talk table whose StrRef n reads
// "error n": what such a table gives for every StrRef, without writing and reading one.
class StandInServices final : public IScriptCompilerServices {
public:
    int32_t LoadSource(int32_t slot, const std::string& name, const uint8_t** data, uint32_t* size) override {
        return m_services.LoadSource(slot, name, data, size);
    }
    void ReleaseSource(int32_t slot) override { m_services.ReleaseSource(slot); }
    std::string FetchMessage(uint32_t strRef) override {
        if (strRef == CTlkTable::kNoStrRef) return std::string();
        if (strRef & CTlkTable::kCustomBit) {
            // No custom table is open.
            return "BadStrRef(" + std::to_string(static_cast<int>(strRef)) + ")";
        }
        if (strRef >= kStandInEntries) return std::string();
        return "error " + std::to_string(strRef);
    }
    void WriteLog(const std::string& text) override { m_services.WriteLog(text); }
    void FlushLog() override { m_services.FlushLog(); }

private:
    CScriptCompilerResourceServices m_services;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseArguments(argc, argv, &options)) {
        Usage();
        return 2;
    }
    const std::string source = WindowsFolder(options.sourceFolder);
    const std::string out = WindowsFolder(options.outFolder);
    std::string specFolder, specName;
    if (source.empty() || out.empty() || !SplitFile(options.specFile, &specFolder, &specName)) {
        std::fprintf(stderr, "krcompile: cannot use the folders given\n");
        return 2;
    }
    auto base = std::make_unique<CExoBase>(CExoString(source.c_str()));
    g_pExoBase = base.get();
    auto resman = std::make_unique<CExoResMan>();
    base->Aliases->AddAlias(CExoString("KRSOURCE"), CExoString(source.c_str()));
    base->Aliases->AddAlias(CExoString("KRSPEC"), CExoString(specFolder.c_str()));
    base->Aliases->AddAlias(CExoString("KROUTPUT"), CExoString(out.c_str()));
    if (!resman->AddResourceDirectory(CExoString("KRSOURCE:")) ||
        (specFolder != source && !resman->AddResourceDirectory(CExoString("KRSPEC:")))) {
        std::fprintf(stderr, "krcompile: cannot list the source or specification folder\n");
        return 2;
    }
    if (out != source) {
        resman->AddResourceDirectory(CExoString("KROUTPUT:"));
    }

    CTlkTable talkTable;
    const bool standIn = options.tlkFile.empty();
    if (!standIn) {
        std::string tlkFolder, tlkName;
        if (!SplitFile(options.tlkFile, &tlkFolder, &tlkName)) {
            std::fprintf(stderr, "krcompile: cannot use the talk table %s\n", options.tlkFile.c_str());
            return 2;
        }
        base->Aliases->AddAlias(CExoString("KRTLK"), CExoString(tlkFolder.c_str()));
        if (!talkTable.OpenFile(CExoString(("KRTLK:" + tlkName).c_str()))) {
            std::fprintf(stderr, "krcompile: cannot open the talk table\n");
            return 2;
        }
    }

    int failures = 0;
    {
        // Neither is destroyed: the process ends after the batch, and the kernel takes back the
        // compiler's large mappings at exit in one go, faster than unmapping them one by one.
        // They stay held until then, so that nothing they own counts as lost. Every source is
        // released after its compile, so no demand is left behind.
        static StandInServices* const heldServices = new StandInServices;
        static CScriptCompiler* const heldCompiler = new CScriptCompiler;
        StandInServices& standInServices = *heldServices;
        CScriptCompiler& compiler = *heldCompiler;
        if (standIn) {
            compiler.SetServices(&standInServices);
        } else {
            compiler.SetTalkTable(&talkTable);
        }
        compiler.SetIdentifierSpecification(CExoString(specName.c_str()));
        compiler.SetOutputAlias(CExoString("KROUTPUT"));
        compiler.SetGenerateDebugInfo(options.debug ? 1 : 0);
        compiler.SetTextOutput(options.listing ? 1 : 0);
        for (const std::string& script : options.scripts) {
            compiler.SetCompileConditional(options.conditional ? 1 : 0);
            int32_t result = compiler.CompileFile(CExoString(script.c_str()));
            if (result != 0 && options.retry && IsEntryPointCode(result)) {
                compiler.SetCompileConditional(options.conditional ? 0 : 1);
                result = compiler.CompileFile(CExoString(script.c_str()));
            }
            if (result == 0) {
                std::printf("%s: compiled\n", script.c_str());
            } else {
                ++failures;
                std::printf("%s", compiler.GetLastErrorText().Text());
                std::printf("%s: result %d\n", script.c_str(), static_cast<int>(result));
            }
        }
    }
    resman.reset();
    g_pExoBase = nullptr;
    base.reset();
    return failures == 0 ? 0 : 1;
}
