// Bad input through File > Open and the contents of a module, as a designer meets it: a cut
// module file, resource names that climb out of the work folder, a hak pak that is not there, a
// damaged area file and an area whose GFF lists reach past the end. Each gets a clear message,
// the program goes on (the sample module opens and an area shows after them all), and nothing
// is written outside the user folder, the work folder's home.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "module/ifo.h"
#include "module/module.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "scenariofixture.h"
#include "support/gffimage.h"
#include "viewer/viewerarea.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::testkit::Match;
using plat::testkit::ModalScript;

constexpr uint16_t kAreaType = 2012, kCreatureType = 2027;

class BadInput : public krtest::ScenarioTest {
protected:
    // The sample module with `change` applied to its entries, written to the user's modules.
    void WriteSampleVariant(const std::string& name, const std::function<void(krtest::ErfContents&)>& change) {
        krtest::ErfContents contents = ReadModule(UserModule("kr_sample.mod"));
        change(contents);
        ASSERT_TRUE(krtest::WriteHostFile(UserModule(name + ".mod"), krtest::WriteEncapsulatedFile(contents)));
    }
    static krtest::Bytes& ClearingArea(krtest::ErfContents& contents) {
        for (krtest::ErfEntry& entry : contents.entries)
            if (entry.type == kAreaType && entry.name == "kr_clearing") return entry.bytes;
        ADD_FAILURE() << "the sample module has no kr_clearing.are";
        return contents.entries.front().bytes;
    }
    std::string Messages() const { return plat::rtl::ToAnsi(frame->mMessages->Lines().Text()); }
    // File > Open on the named module with the script's boxes; the module must open or not.
    void OpenThroughTheMenu(const std::string& name, const std::function<void(ModalScript&)>& boxes) {
        ModalScript script;
        AnswerModuleSelect(script, name);
        boxes(script);
        driver.Choose(frame->miFileOpen);
        script.VerifyAllUsed();
    }
};

TEST_F(BadInput, EachGetsAClearMessageAndNothingIsWrittenOutside) {
    StartShown();
    const std::string outside = OutsideState();

    // A cut module file: refused, no module and no work folder.
    {
        std::ifstream in(UserModule("kr_sample.mod"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(UserModule("kr_cut.mod"), std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    }
    OpenThroughTheMenu("kr_cut", [](ModalScript& s) {
        s.Box(Match::Regex(u"The file .*kr_cut\\.mod is not a module file, or it is damaged.*"), Match::Any(), IDOK);
    });
    EXPECT_EQ(frame->Module, nullptr);
    EXPECT_FALSE(fs::exists(UserModule("temp0")));
    Milestone("cut-module-refused");

    // A damaged area file and one whose GFF lists reach past the end: the module opens, the area
    // does not, with a message naming it; another area of the module still opens.
    struct AreaCase {
        const char* module;
        std::function<void(krtest::Bytes&)> damage;
    };
    const AreaCase areas[] = {
        {"kr_cutarea", [](krtest::Bytes& are) { are.resize(are.size() / 2); }},
        {"kr_longlist",
         [](krtest::Bytes& are) {
             // The list section ends after its first word: every list but the first reaches past it.
             ASSERT_GT(krtest::GetU32(are, krtest::GffImage::kListIndicesSize), 4u);
             krtest::PutU32(are, krtest::GffImage::kListIndicesSize, 4);
         }},
    };
    for (const AreaCase& c : areas) {
        SCOPED_TRACE(c.module);
        WriteSampleVariant(c.module, [&](krtest::ErfContents& contents) { c.damage(ClearingArea(contents)); });
        OpenThroughTheMenu(c.module, [](ModalScript& s) { ExpectHakQuestion(s, IDYES); });
        ASSERT_NE(frame->Module, nullptr);
        {
            ModalScript script;
            script.Box(Match::Exact(u"Could not open the file kr_clearing.are."), Match::Any(), IDOK);
            EXPECT_FALSE(frame->SelectArea(CExoString("kr_clearing")));
            script.VerifyAllUsed();
        }
        Milestone(std::string(c.module) + "-refused");
        ASSERT_TRUE(frame->SelectArea(CExoString("kr_ridge")));
        ASSERT_NE(frame->AreaViewer, nullptr);
        frame->AreaViewer->AreaModified = false;
        frame->CloseModule(false);
    }

    // Names that climb out of the work folder, with "/" and "\": each left out with a line in
    // the message pane; the module opens with the rest.
    WriteSampleVariant("kr_climb", [](krtest::ErfContents& contents) {
        contents.entries.push_back({"../../kr_esc1", kCreatureType, krtest::BytesOf("climbed")});
        contents.entries.push_back({"..\\..\\kr_esc2", kCreatureType, krtest::BytesOf("climbed")});
    });
    OpenThroughTheMenu("kr_climb", [](ModalScript& s) { ExpectHakQuestion(s, IDYES); });
    ASSERT_NE(frame->Module, nullptr);
    EXPECT_NE(Messages().find("Could not write ../../kr_esc1"), std::string::npos) << Messages();
    EXPECT_NE(Messages().find("Could not write ..\\..\\kr_esc2"), std::string::npos) << Messages();
    Milestone("climbing-names-left-out");
    frame->CloseModule(false);
    for (const auto& entry : fs::recursive_directory_iterator(folder.HostPath()))
        EXPECT_EQ(entry.path().filename().string().find("kr_esc"), std::string::npos) << entry.path();

    // A module whose hak pak is missing: named in the message, opened without it, its hak list
    // as stored.
    WriteModuleFile(UserModule("kr_nohakmod.mod"), [](TIFO& info) { info.Haks = {CExoString("kr_gonehak")}; });
    OpenThroughTheMenu("kr_nohakmod", [](ModalScript& s) {
        s.Box(Match::Contains(u"kr_gonehak"), Match::Any(), IDOK);
        ExpectHakQuestion(s, IDYES);
    });
    ASSERT_NE(frame->Module, nullptr);
    EXPECT_EQ(frame->Module->ModuleInfo->Haks.size(), 1u);
    frame->CloseModule(false);

    // The program goes on: the sample module opens and shows an area.
    OpenThroughTheMenu("kr_sample", [](ModalScript& s) { ExpectHakQuestion(s, IDYES); });
    ASSERT_NE(frame->Module, nullptr);
    Open("kr_clearing");
    Milestone("sample-still-opens");
    EXPECT_EQ(OutsideState(), outside) << "something was written outside the user folder";
}

}  // namespace
