/*
 * Answers the exchange dialogs from a script and checks what each test leaves behind. SetUp adds a
 * save and an open dialog to the two-module setup. A test then queues its answers, with
 * ExpectReview queueing the action that Accept builds, and runs the exchange. Afterwards
 * ReadPackageInfo unpacks a finished package to read its information, and TearDown verifies that
 * the queue was used up and that no shown text holds a drive-letter path.
 */
#include "moduleexchangekit.h"

#include <regex>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "module/erffile.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"

namespace krtest {

using namespace plat::ui;

void ModuleExchangeTest::SetUp() {
    TwoModuleTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it is tested here; the
    // dialogs then stay null, which TearDown allows for.
    if (HasFatalFailure()) return;
    saveDialog = new TSaveDialog(nullptr);
    openDialog = new TOpenDialog(nullptr);
    SetAreaImportCheck({});
}

void ModuleExchangeTest::TearDown() {
    SetAreaImportCheck({});
    // Tests install lambdas that capture their locals by reference, so the hook must not outlive
    // the test body.
    OnExportProgressShown = nullptr;
    script.VerifyAllUsed();
    // Paths a designer reads are host paths: the program's drive-letter form stays inside.
    const std::regex driveLetter("(^|[^A-Za-z])[A-Za-z]:[\\\\/]");
    for (const plat::testkit::ModalRecord& record : script.Log()) {
        if (record.kind != plat::testkit::ModalKind::Box) continue;
        const std::string text = plat::rtl::ToAnsi(record.text);
        EXPECT_EQ(text.find('\\'), std::string::npos) << text;
        EXPECT_FALSE(std::regex_search(text, driveLetter)) << text;
    }
    EXPECT_FALSE(std::regex_search(MessageLines(), driveLetter)) << MessageLines();
    if (saveDialog) saveDialog->Free();
    if (openDialog) openDialog->Free();
    TwoModuleTest::TearDown();
}

// The action runs later, inside the modal loop, so it holds its arguments by value. Each
// confirmation may bring up another page, hence the fresh look at the active one; four steps at
// most keep a dialog that stays open from looping forever.
plat::testkit::ModalScript::FormAction ModuleExchangeTest::Accept(OverwriteChoice choice, std::string comments) {
    return [choice, comments](TForm& form, plat::testkit::Driver& d) {
        auto& dlg = static_cast<TdlgImportExport&>(form);
        for (int step = 0; step < 4 && dlg.ModalResult() == mrNone; ++step) {
            TTabSheet* page = dlg.pcPages->ActivePage();
            if (page == dlg.tsMissing) {
                d.Click(dlg.bMissingContinueYes);
            } else if (page == dlg.tsOverwrite) {
                if (choice)
                    choice(dlg, d);
                else
                    d.Click(dlg.bOverwriteSelectAll);
                d.Click(dlg.bOverwriteOK);
            } else if (page == dlg.tsComments) {
                // Without comments the memo keeps the text the dialog put there, such as the
                // comments of an extended package.
                if (!comments.empty()) dlg.mComments->SetText(plat::rtl::ToUString(comments));
                d.Click(dlg.bCommentsOK);
            }
        }
    };
}

void ModuleExchangeTest::ExpectReview(OverwriteChoice choice, std::string comments) {
    script.Form("TdlgImportExport", plat::testkit::Match::Any(), Accept(std::move(choice), std::move(comments)));
}

// Each call takes a new number, as in inforead/1 with INFOREAD1, so a second read in one test
// cannot find the files of the first.
bool ModuleExchangeTest::ReadPackageInfo(const std::string& relative, TModuleImportExportInfoFile& info) {
    const std::string folder = "inforead/" + std::to_string(++infoReads);
    temp.CreateFolder(folder);
    if (!TERFFile::ExtractToDirectory(CExoString(temp.PathOf(relative).c_str()),
                                      CExoString(temp.PathOf(folder).c_str())))
        return false;
    const std::string alias = "INFOREAD" + std::to_string(infoReads);
    AddFolderAlias(alias, folder);
    const CExoString source((alias + ":").c_str());
    resman->AddResourceDirectory(source);
    const bool read = info.Read(CExoString("ExportInfo"));
    resman->RemoveResourceDirectory(source);
    return read;
}

void ModuleExchangeTest::ExpectNothingRegistered() const {
    for (const char* alias : {"EXPORT", "EXPORTTEMP", "IMPORT"}) {
        EXPECT_TRUE(g_pExoBase->Aliases->GetAliasPath(CExoString(alias)).IsEmpty()) << alias;
        // A removal that succeeds would mean the directory was still registered, so false is the
        // good answer.
        EXPECT_FALSE(resman->RemoveResourceDirectory(CExoString((std::string(alias) + ":").c_str()))) << alias;
    }
}

std::string ModuleExchangeTest::Entries(const plat::rtl::TStrings& list) {
    std::string out;
    // The object slot carries the resource type as a number, not a pointer, giving
    // "plc_chest_big.2044"; an empty slot prints as 0.
    for (int i = 0; i < list.Count(); ++i)
        out += (i ? " " : "") + plat::rtl::ToAnsi(list[i]) + "." +
               std::to_string(reinterpret_cast<intptr_t>(list.Objects(i)));
    return out;
}

}  // namespace krtest
