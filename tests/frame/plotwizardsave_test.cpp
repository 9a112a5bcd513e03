// Saving a plot again in the plot wizard on the sample module: the cast copies an earlier save
// made are written over rather than copied anew, the conversations and scripts changed by hand
// since are named and kept or written anew as the designer answers, and every save ends with a
// notice naming the files written and the blueprints to place, the contents pane listing the
// new conversation at once.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "areaframefixture.h"
#include "build/resopen.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "frame/framaininventory.h"
#include "frame/framainpalette.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plot/plotfile.h"
#include "plot/plotsummary.h"
#include "plotwizard/plotmanager.h"
#include "plotwizard/plotwizard.h"
#include "services/tlkstrings.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

using krtest::LowerAscii;
using krtest::WorkFolderPath;

// The work folder's file of that name, matched without case; "" when there is none.
std::string WorkPath(const std::string& file) {
    for (const auto& entry : fs::directory_iterator(WorkFolderPath()))
        if (LowerAscii(entry.path().filename().string()) == LowerAscii(file)) return entry.path().string();
    return "";
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The work folder's files of a blueprint kind whose names start with the stem.
std::vector<std::string> FilesLike(const std::string& stem, const std::string& extension) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(WorkFolderPath())) {
        const std::string name = LowerAscii(entry.path().filename().string());
        if (name.rfind(stem, 0) == 0 && entry.path().extension() == "." + extension) found.push_back(name);
    }
    return found;
}

// The resource of that type the plot file lists; "" when none.
std::string Listed(const char* plot, int32_t type) {
    TPlotSummary saved;
    TPlotFile files;
    if (!files.ReadPTM(&saved, CResRef(plot))) return "";
    for (const TPlotNamedValue& resource : saved.ResList)
        if (resource.Value == type) return resource.Name.Text();
    return "";
}

class PlotWizardSave : public krtest::AreaFrameTest {
protected:
    void TearDown() override {
        if (frame) frame->SetModified(0);
        AreaFrameTest::TearDown();
    }
    // The wizard on the sample template, as the designer applies it from the first page.
    static void ApplyAmuletTemplate(TdlgPlotWizard& w, Driver& u) {
        for (size_t i = 0; i < w.TemplateResRefs.size(); ++i)
            if (w.TemplateResRefs[i] == CExoString("kr_amulet_tmpl")) u.ClickItem(w.lbBasic_Templates, int(i));
        u.Click(w.bBasic_ApplyTemplate);
    }
    // Save under the name: the browser answered, the name's overwrite question (when it is
    // taken) answered Yes, the question about changed files (when one is due) answered, and the
    // notice after the save kept for checking.
    void Save(ModalScript& script, Driver& u, TdlgPlotWizard& w, const char* name, bool taken, int changedAnswer = 0) {
        script.Form("TdlgResOpen", Match::Any(), [name](TForm& form, Driver& b) {
            auto& browser = static_cast<TdlgResOpen&>(form);
            browser.cbResRef->SetText(plat::rtl::FromUtf8(name));
            b.Click(browser.bOK);
        });
        if (taken) script.Box(Match::Contains(plat::rtl::FromUtf8(name)), Match::Any(), IDYES);
        if (changedAnswer) script.Box(Match::Contains(u"changed since"), Match::Any(), changedAnswer);
        if (changedAnswer != IDCANCEL) script.Box(Match::Contains(u"The plot is saved"), Match::Any(), IDOK);
        u.Click(w.bSave);
        notice = Shown(script, u"The plot is saved");
        for (const auto& record : script.Log())
            if (record.kind == plat::testkit::ModalKind::Box && record.text == notice) noticeTitle = record.caption;
    }
    // The text of the last box shown that holds the words; "" when none did.
    static UString Shown(const ModalScript& script, const UString& words) {
        for (auto record = script.Log().rbegin(); record != script.Log().rend(); ++record)
            if (record->kind == plat::testkit::ModalKind::Box && record->text.find(words) != UString::npos)
                return record->text;
        return u"";
    }
    UString notice, noticeTitle;
};

// Two saves over the plot, and one from the plot pane over its own file, leave one copy of each
// cast blueprint under the name the first save gave it.
TEST_F(PlotWizardSave, ASaveAgainWritesOverTheCastCopiesItMade) {
    StartShownWithSampleModule();
    std::vector<std::string> copies;
    ModalScript script;
    auto* w = new TdlgPlotWizard(frame);
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm&, Driver& u) {
        ApplyAmuletTemplate(*w, u);
        ASSERT_EQ(w->Plot->GetCastCount(), 3);
        Save(script, u, *w, "p_resave", false);
        for (const auto& member : w->Plot->CastList)
            copies.push_back(LowerAscii(TPlotFile::GetTemplateResRefText(member->Template).Text()));
        Save(script, u, *w, "p_resave", true);
        for (size_t i = 0; i < copies.size(); ++i)
            EXPECT_EQ(LowerAscii(TPlotFile::GetTemplateResRefText(w->Plot->CastList[i]->Template).Text()), copies[i]);
        u.Click(w->bClose);
    });
    w->ShowModal();
    w->Free();
    script.VerifyAllUsed();
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_NE(copies[0], "kr_wayfarer") << "a blueprint from the template is saved as a copy";

    // Reopened from the pane and saved over its own file.
    frame->fraPalettes->LoadPlotManager();
    auto* pane = dynamic_cast<TfraPlotManager*>(frame->fraPalettes->PlotManager->Control());
    ASSERT_NE(pane, nullptr);
    TTreeNode* node = nullptr;
    for (TTreeNode* n = pane->PlotsRoot->getFirstChild(); n; n = n->getNextSibling())
        if (static_cast<TPlotSummary*>(n->Data())->PlotResRef == CResRef("p_resave")) node = n;
    ASSERT_NE(node, nullptr);
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm& form, Driver& u) {
        auto& edited = static_cast<TdlgPlotWizard&>(form);
        Save(script, u, edited, "p_resave", true);
        EXPECT_TRUE(edited.ReplacedSource);
        u.Click(edited.bClose);
    });
    pane->tvMain->SetSelected(node);
    pane->actEdit->Execute();
    script.VerifyAllUsed();

    const char* const extensions[] = {"utc", "utd", "utp"};
    for (const std::string& copy : copies) {
        const std::string stem = copy.substr(0, copy.size() - 3);
        std::vector<std::string> found;
        for (const char* extension : extensions)
            for (const std::string& file : FilesLike(stem, extension))
                if (file.size() == copy.size() + 4) found.push_back(file);
        ASSERT_EQ(found.size(), 1u) << copy << ": " << ::testing::PrintToString(found);
        EXPECT_EQ(found[0].substr(0, copy.size()), copy);
    }
}

// The conversation changed by hand since the plot was saved: the next save names it; No keeps
// the hand edit, Yes writes it anew, and a script changed by hand with Cancel saves nothing.
TEST_F(PlotWizardSave, FilesChangedByHandAreNamedAndKeptOrWrittenAnew) {
    StartShownWithSampleModule();
    std::string conversation, generated, script_;
    ModalScript script;
    auto* w = new TdlgPlotWizard(frame);
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm&, Driver& u) {
        ApplyAmuletTemplate(*w, u);
        Save(script, u, *w, "p_handedit", false);
        conversation = WorkPath(Listed("p_handedit", kPlotTypeConversation) + ".dlg");
        ASSERT_FALSE(conversation.empty());
        generated = Bytes(conversation);
        // A save with nothing changed by hand asks nothing.
        Save(script, u, *w, "p_handedit", true);
        EXPECT_EQ(Bytes(conversation), generated);

        const std::string edited = generated + "hand edit";
        std::ofstream(conversation, std::ios::binary) << edited;
        const std::string file = LowerAscii(fs::path(conversation).filename().string());
        Save(script, u, *w, "p_handedit", true, IDNO);
        script.VerifyAllUsed();
        EXPECT_NE(LowerAscii(plat::rtl::ToUtf8(Shown(script, u"changed since"))).find(file), std::string::npos)
            << "the file is named";
        EXPECT_EQ(Bytes(conversation), edited) << "No keeps the hand edit";
        EXPECT_EQ(LowerAscii(plat::rtl::ToUtf8(notice)).find(file), std::string::npos) << "a kept file is not written";
        // Still changed: asked again, and Yes writes it anew.
        Save(script, u, *w, "p_handedit", true, IDYES);
        EXPECT_EQ(Bytes(conversation), generated);
        EXPECT_NE(LowerAscii(plat::rtl::ToUtf8(notice)).find(file), std::string::npos);

        // A generated script changed by hand, and Cancel: nothing is deleted or written.
        script_ = WorkPath(Listed("p_handedit", kPlotTypeScriptSource) + ".kss");
        ASSERT_FALSE(script_.empty());
        const std::string plotFile = WorkPath("p_handedit.ptm");
        const std::string plotBefore = Bytes(plotFile);
        std::ofstream(script_, std::ios::app) << "// hand edit\n";
        const std::string handScript = Bytes(script_);
        Save(script, u, *w, "p_handedit", true, IDCANCEL);
        EXPECT_EQ(Bytes(script_), handScript);
        EXPECT_EQ(Bytes(conversation), generated);
        EXPECT_EQ(Bytes(plotFile), plotBefore);
        u.Click(w->bClose);
    });
    w->ShowModal();
    w->Free();
    script.VerifyAllUsed();
}

// The notice after a save, under the wizard's title, names the plot file, the conversation and
// the cast blueprints to place; the contents pane lists the conversation while the wizard is
// still open.
TEST_F(PlotWizardSave, TheNoticeNamesWhatWasWrittenAndWhatToPlace) {
    StartShownWithSampleModule();
    ModalScript script;
    auto* w = new TdlgPlotWizard(frame);
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm&, Driver& u) {
        ApplyAmuletTemplate(*w, u);
        Save(script, u, *w, "p_notice", false);
        const std::string talk = Listed("p_notice", kPlotTypeConversation);
        ASSERT_FALSE(talk.empty());
        EXPECT_NE(notice.find(u"p_notice.ptm"), UString::npos) << plat::rtl::ToUtf8(notice);
        // A notice under the wizard's title, not a question's.
        EXPECT_EQ(noticeTitle, w->Caption());
        EXPECT_NE(notice.find(plat::rtl::FromUtf8(talk + ".dlg")), UString::npos) << plat::rtl::ToUtf8(notice);
        const UString place = notice.substr(notice.find(u"place its cast"));
        for (const auto& member : w->Plot->CastList) {
            const std::string blueprint = TPlotFile::GetTemplateResRefText(member->Template).Text();
            EXPECT_NE(place.find(plat::rtl::FromUtf8(blueprint + ".")), UString::npos) << blueprint;
        }
        TTreeNode* listed = nullptr;
        for (TTreeNode* n = frame->fraInventory->tvMain->Items().GetFirstNode(); n && !listed; n = n->GetNext())
            if (LowerAscii(plat::rtl::ToUtf8(n->Text())) == LowerAscii(talk)) listed = n;
        EXPECT_NE(listed, nullptr) << talk << " is in the contents pane at once";
        u.Click(w->bClose);
    });
    w->ShowModal();
    w->Free();
    script.VerifyAllUsed();
}

}  // namespace
