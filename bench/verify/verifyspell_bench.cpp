// The Build's spell-check pass over a generated module of 1,000 creature blueprints whose
// descriptions hold 20 words each (20,000 words, one in 50 misspelt), against Hunspell checking
// the same words alone; the pass also with a test that finds nothing, for what the walk itself
// costs. Items are words: the figures are words per second.
#include <benchmark/benchmark.h>

#include <hunspell.hxx>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "verify/verifymodule.h"
#include "exobase/exolocstring.h"
#include "exobase/resgff.h"
#include "module/ifo.h"
#include "plat/ui/forms.h"
#include "services/krtoptions.h"
#include "services/spelling/spelling.h"
#include "support/scratchfolder.h"

namespace {

constexpr int kBlueprintCount = 1000;
constexpr int kWordsPerText = 20;
constexpr int kWords = kBlueprintCount * kWordsPerText;
// Path without an extension: BM_HunspellAlone adds ".aff" and ".dic" to it, while the module's
// speller is given the folder.
const char* const kDictionary = "/usr/share/hunspell/en_US";

const char* const kVocabulary[] = {
    "the",    "traveler", "waits",   "by",     "gate",    "and",     "greets",  "every",   "visitor",
    "with",   "a",        "quiet",   "word",   "about",   "road",    "north",   "where",   "river",
    "bends",  "under",    "old",     "bridge", "merchants", "carry", "salt",    "iron",    "cloth",
    "toward", "market",   "town",    "beyond", "hills",   "evening", "light",   "falls",   "across",
    "fields", "guards",   "watch",   "walls",  "while",   "children", "play",   "near",    "well",
};
constexpr int kVocabularySize = sizeof(kVocabulary) / sizeof(kVocabulary[0]);

void EnsureApplication() {
    static plat::ui::TApplication* application = [] {
        // The 0 keeps a platform already set in the environment. Qt picks its platform when the
        // application is constructed, so this has to come first.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "verifyspell_bench";
        static char* argv[] = {name, nullptr};
        return new plat::ui::TApplication(argc, argv);
    }();
    (void)application;
}

// Word w of the module: every 50th is misspelt.
std::string WordAt(int w) {
    // There are 45 vocabulary words and 7 shares no factor with 45, so each full run of 45 takes
    // every word once; w / 45 then shifts the order by one for the next run. Word 1 gives index 7,
    // "every"; word 46 gives 323 % 45 = 8, "visitor".
    std::string word = kVocabulary[(w * 7 + w / kVocabularySize) % kVocabularySize];
    // Words 49, 99, 149 and so on get the suffix, 400 of the 20,000.
    if (w % 50 == 49) word += "qz";
    return word;
}

// The global options and speller pointers are set to members of this object, so it must outlive
// every dialog that uses them; Module() keeps it until exit. The folder is declared before the
// services so that it is destroyed after them.
struct GeneratedModule {
    krtest::ScratchFolder folder;
    std::unique_ptr<krtest::BaseServices> services;
    TKRTOptions settings;
    TIFO info;
    spelling::TKRTSpelling speller;
    std::vector<std::string> words;

    GeneratedModule() {
        EnsureApplication();
        KRTOptions = &settings;
        // The result doubles as the flag BM_SpellCheckPass reads to skip itself when no dictionary
        // was opened.
        settings.SpellCheckAvailable = speller.Open(0, {"/usr/share/hunspell"});
        spelling::SetSpeller(&speller);
        services = std::make_unique<krtest::BaseServices>(folder);
        const std::string work = folder.MakeSubfolder("work");
        services->AddFolderAlias("HD0", folder.MakeSubfolder("user"));
        services->AddResourceFolder("WORKTEMP", work);
        for (int i = 0; i < kBlueprintCount; ++i) {
            std::string text;
            for (int k = 0; k < kWordsPerText; ++k) {
                const std::string word = WordAt(i * kWordsPerText + k);
                // Kept in the order of the texts but without their spaces and full stops, so the
                // Hunspell run needs no splitting.
                words.push_back(word);
                text += (k ? " " : "") + word;
            }
            text += ".";
            CResGFF gff;
            CResStruct top;
            gff.CreateFile(&top, "UTC ", "V3.2");
            CExoLocString description;
            description.AddString(0, CExoString(text.c_str()), 0);
            gff.SetLocString(&top, description, "Description");
            gff.WriteFile((work + "/vs_" + std::to_string(i) + ".utc").c_str());
        }
        // An IFO with no fields is enough here: it only gives info a "module" resource to read.
        CResGFF ifo;
        CResStruct top;
        ifo.CreateFile(&top, "IFO ", "V3.2");
        ifo.WriteFile((work + "/module.ifo").c_str());
        // The files were written after the folder was registered, so it is scanned again before
        // "module" is looked up by name.
        services->ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
        info.SetResRef(CResRef("module"));
        info.ReadGFF();
    }
};

// Built by the first benchmark that asks for it and shared by the rest. Both ask before their
// timed loop, so generating the files is not measured.
GeneratedModule& Module() {
    static GeneratedModule module;
    return module;
}

// state.range(0): 1 with the spell checker, 0 with a test that finds nothing (the walk, the
// file reading and the progress alone).
void BM_SpellCheckPass(benchmark::State& state) {
    GeneratedModule& module = Module();
    if (!module.settings.SpellCheckAvailable) {
        state.SkipWithError("no en_US dictionary");
        return;
    }
    TdlgVerifyModule dialog(nullptr, false, &module.info);
    if (state.range(0) == 0) dialog.SpellingTest = NoMisspeltWords;
    // Every box is cleared first, whatever the dialog starts with, so that the spell check is the
    // only one timed.
    for (int i = 0; i < kVerifyBoxCount; ++i) dialog.Box(static_cast<VerifyBox>(i))->SetChecked(false);
    dialog.xbSpellCheck->SetChecked(true);
    for (auto _ : state) {
        dialog.actVerifyExecute(nullptr);
        benchmark::DoNotOptimize(dialog.lbResults->Items().Count());
    }
    // Both arguments count the same 20,000 words per iteration, so their rates compare directly
    // even when the test finds nothing.
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_SpellCheckPass)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Hunspell alone on the same words, already split and in its encoding.
void BM_HunspellAlone(benchmark::State& state) {
    GeneratedModule& module = Module();
    // Constructed outside the loop, so loading the dictionary is not part of the time per word.
    Hunspell hunspell((std::string(kDictionary) + ".aff").c_str(), (std::string(kDictionary) + ".dic").c_str());
    for (auto _ : state) {
        int misspelt = 0;
        for (const std::string& word : module.words) misspelt += hunspell.spell(word) ? 0 : 1;
        benchmark::DoNotOptimize(misspelt);
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_HunspellAlone)->Unit(benchmark::kMillisecond);

}  // namespace
