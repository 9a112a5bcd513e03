// Add to Palette on the sample clearing's chest, changed in the area: the dialog that opens says
// it makes a new blueprint, and the name it shows is the name the blueprint is saved under.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "areaframefixture.h"
#include "dialogs/dlgplaceableedit.h"
#include "dialogs/frasituatedadvanced.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "services/tlkstrings.h"
#include "services/windowtitle.h"
#include "viewer/viewerarea.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

class AddToPalette : public krtest::AreaFrameTest {};

TEST_F(AddToPalette, TheDialogSaysItMakesABlueprintAndSavesTheNameItShows) {
    StartOnSampleArea("kr_clearing");
    TfrmViewerArea* viewer = frame->AreaViewer;
    TInstanceList* placeables = viewer->GetInstanceFile()->GetInstanceList(kInstancePlaceable);
    ASSERT_FALSE(placeables->empty());
    TKRPlaceableInstance* chest = placeables->front()->AsPlaceable();
    ASSERT_NE(chest, nullptr);
    const std::string work = plat::sys::ToHost(g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP")).Text());
    auto saved = [&](const std::string& name) {
        for (const auto& entry : fs::directory_iterator(work)) {
            std::string file = entry.path().filename().string();
            for (char& c : file) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (file == name + ".utp") return true;
        }
        return false;
    };
    // Twice: the second time the chest's own blueprint is the one the first made.
    for (const char* name : {"A changed chest", "A chest changed again"}) {
        SCOPED_TRACE(name);
        chest->LocName.AddString(0, CExoString(name));
        std::string shown, caption;
        ModalScript script;
        script.Form("TdlgPlaceableEdit", Match::Any(), [&](TForm& form, Driver& d) {
            auto& dialog = static_cast<TdlgPlaceableEdit&>(form);
            caption = plat::rtl::ToAnsi(form.Caption());
            shown = plat::rtl::ToAnsi(dialog.fraSituatedAdvanced1->eTemplate->Text());
            d.Click(dialog.bOK);
        });
        // The reserved prefix of the sample's names is asked about; Yes keeps it.
        script.Form("TdlgWarning", Match::Any(), [](TForm& box, Driver& w) {
            w.Click(static_cast<TControl*>(box.FindComponent("bYes")));
        });
        script.Box(Match::Any(), Match::Any(), IDOK);
        viewer->AddInstanceToPalette(chest);
        script.VerifyAllUsed();
        EXPECT_NE(caption, plat::rtl::ToAnsi(WindowTitle(plat::rtl::ToUString(GetTlkString(7691).Text()))))
            << "captioned as the placeable's own properties";
        ASSERT_FALSE(shown.empty());
        EXPECT_TRUE(saved(shown)) << shown << " was not saved";
        EXPECT_EQ(std::string(CExoString(chest->TemplateResRef).Text()), shown);
    }
}

}  // namespace
