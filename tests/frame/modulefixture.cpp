/*
 * Builds module files on disk and drives the main window into opening one. WriteModuleFile fills a
 * work folder and packs it with the module's own writer. The Start helpers start and show the
 * frame before they open anything, and the sample's path also queues an answer to the hak question
 * first.
 */
#include "modulefixture.h"

#include <filesystem>
#include <fstream>

#include "module/module.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "services/tlkstrings.h"

namespace krtest {

plat::ui::UString ModuleFrameTest::Tlk(uint32_t strRef) {
    const CExoString text = GetTlkString(strRef);
    // A null text becomes an empty string.
    return plat::rtl::ToUString(text.Text() ? text.Text() : "");
}

std::string ModuleFrameTest::Win(const std::string& hostPath) { return plat::sys::FromHost(hostPath); }

void ModuleFrameTest::WriteModuleFile(const std::string& hostPath, const std::function<void(TIFO&)>& edit,
                                      const std::vector<std::pair<std::string, std::string>>& files) {
    // The counter rises first, so calls use pack1, then pack2, and no call packs an earlier call's
    // files.
    const std::string work = folder.MakeSubfolder("pack" + std::to_string(++packed_));
    for (const auto& [name, bytes] : files) std::ofstream(work + "/" + name, std::ios::binary) << bytes;
    {
        TIFO info;
        info.MinGameVersion = "1.77";
        info.CreatorID = 2;
        info.ModuleVersion = 3;
        info.Tag = "fixture";
        // Runs after the defaults, so edit can replace any of them.
        if (edit) edit(info);
        // A failed assertion leaves only this function; the calling test goes on without a module
        // file.
        ASSERT_NE(info.WriteGFF(CExoString((Win(work) + "\\module.ifo").c_str())), 0);
    }
    TModule packer;
    packer.WorkDirectory = CExoString(Win(work).c_str());
    packer.OwnsWorkDirectory = 0;
    std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
    plat::rtl::TFileStream out(Win(hostPath), plat::rtl::fmCreate);
    ASSERT_EQ(packer.WriteModFile(out), kModuleOk);
}

void ModuleFrameTest::ExpectHakQuestion(plat::testkit::ModalScript& script, int answer) {
    // The text is looked up here, so the talk table must already be open.
    script.Box(plat::testkit::Match::Exact(Tlk(67422)), plat::testkit::Match::Any(), answer);
}

void ModuleFrameTest::OpenSampleModule(const std::string& hostPath) {
    plat::testkit::ModalScript script;
    // Queued before OpenModule, because the question comes up inside that call.
    ExpectHakQuestion(script, plat::ui::IDYES);
    frame->OpenModule(CExoString(Win(hostPath).c_str()));
    script.VerifyAllUsed();
    ASSERT_NE(frame->Module, nullptr);
}

void ModuleFrameTest::StartShownWithSampleModule() {
    StartFrame();
    frame->Show();
    driver.ProcessMessages();
    OpenSampleModule(UserModule("kr_sample.mod"));
}

void ModuleFrameTest::StartShownWithUserModule(const std::string& file) {
    StartFrame();
    frame->Show();
    driver.ProcessMessages();
    {
        plat::testkit::ModalScript script;
        frame->OpenModule(CExoString(Win(UserModule(file)).c_str()));
    }
    ASSERT_NE(frame->Module, nullptr);
    ASSERT_NE(frame->Module->ModuleInfo, nullptr);
}

}  // namespace krtest
