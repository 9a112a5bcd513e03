// What the export and import tests share: the two-module fixture with the test kit's modal
// script, a designer who walks the review dialog, the package's export information read back,
// and the check that no temporary alias or resource directory is left.
#pragma once
#include <functional>
#include <string>

#include "verify/importexport.h"
#include "exchange/moduleexchange.h"
#include "module/moduleimportexportinfofile.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "support/exchange/exchangefixture.h"

namespace krtest {

inline std::string TextOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// Caption texts of the sample talk table.
inline constexpr const char16_t* kErrorCaption = u"Error";
inline constexpr const char16_t* kWarningCaption = u"Warning";

class ModuleExchangeTest : public TwoModuleTest {
protected:
    using OverwriteChoice = std::function<void(TdlgImportExport&, plat::testkit::Driver&)>;
    void SetUp() override;
    void TearDown() override;

    // The designer confirms the review dialog: Yes on the missing page, the overwrite choice
    // (all when none is given), the comments when given, OK.
    static plat::testkit::ModalScript::FormAction Accept(OverwriteChoice choice = {}, std::string comments = "");
    // Expects the review dialog and confirms it.
    void ExpectReview(OverwriteChoice choice = {}, std::string comments = "");
    // The export information inside a package; false when it has none.
    bool ReadPackageInfo(const std::string& relative, TModuleImportExportInfoFile& info);
    // No alias or resource directory of one step is left behind.
    void ExpectNothingRegistered() const;
    // "name.type" of every entry.
    static std::string Entries(const plat::rtl::TStrings& list);

    plat::testkit::ModalScript script;
    plat::ui::TSaveDialog* saveDialog = nullptr;  // owned by the test's lifetime, freed in TearDown
    plat::ui::TOpenDialog* openDialog = nullptr;
    int infoReads = 0;
};

}  // namespace krtest
