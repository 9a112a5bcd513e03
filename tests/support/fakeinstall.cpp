/*
 * Lays out a small install tree below a temporary folder, with its paths built from two relative
 * constants. Only a reference to the TemporaryFolder is kept, so that folder must outlive the
 * tree.
 */
#include "support/fakeinstall.h"

namespace krtest {

namespace {

constexpr const char* kInstallFolder = "game";
constexpr const char* kProgramFolder = "game/bin/win32";

}  // namespace

FakeInstallTree::FakeInstallTree(const TemporaryFolder& root) : root_(root) {
    root_.CreateFolder(kProgramFolder);
    root_.CreateFolder(std::string(kInstallFolder) + "/data");
}

std::string FakeInstallTree::InstallPath() const { return root_.PathOf(kInstallFolder); }

std::string FakeInstallTree::ProgramFolder() const { return root_.PathOf(kProgramFolder); }

void FakeInstallTree::AddLanguageTalkTable(const std::string& language) const {
    // WriteFile puts the install folder in front: "de" ends up as game/lang/de/data/dialog.tlk.
    WriteFile("lang/" + language + "/data/dialog.tlk", "TLK V3.0");
}

void FakeInstallTree::WriteFile(const std::string& relative, const std::string& bytes) const {
    root_.WriteFile(std::string(kInstallFolder) + "/" + relative, bytes);
}

}  // namespace krtest
