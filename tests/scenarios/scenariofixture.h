// The real main window on copies of the sample installation and user folder, driven as a
// designer drives it, with a picture at each milestone: the base of the scenario suite.
// Under Xvfb (QT_QPA_PLATFORM=xcb) the pictures are read back from the display server, GL
// panels included; offscreen they are the window's own rendering.
#pragma once
#include <optional>
#include <string>

#include "areaframefixture.h"
#include "support/archivereader.h"

namespace plat::ui {
class TToolButton;
class TTreeView;
}  // namespace plat::ui

namespace krtest {

class ScenarioTest : public AreaFrameTest {
protected:
    // The main window at the size of the pictures, shown and exposed.
    void StartShown();
    // Shows the window StartFrame made, as StartShown does (for scripts that need its talk table).
    void ShowStarted();
    // Idle passes until the views have drawn, then the window's picture as
    // build/screenshots/scenarios/<Suite>.<name>.png; with KR_PICTURES_DIR set a half-size
    // copy goes there as <name>.png too (the pictures of the documentation). A picture of a
    // few colours only (a window drawn black or not at all) fails the test.
    void Milestone(const std::string& name);
    // The same for a window open over the main one.
    static void Picture(plat::ui::TForm& form, plat::testkit::Driver& d, const std::string& name);
    // A leaf of the standard palette of that kind chosen, as a click on the tool button and the tree.
    void ChoosePalette(plat::ui::TToolButton* kind, plat::ui::TTreeView* tree, const std::string& leaf);
    // A left click on the area view at that pixel.
    void ClickView(int px, int py);
    // A left click on the ground point nearest the world point.
    void ClickGround(float x, float y);
    // Answers the module chooser of File > Open with the module of that name.
    static void AnswerModuleSelect(plat::testkit::ModalScript& script, const std::string& module);
    // Answers File > New's module wizard with the name and one new area, and the area wizard it
    // calls with an area of that size on the sample tileset, opened when `openArea`.
    static void AnswerNewModuleWizards(plat::testkit::ModalScript& script, const std::u16string& name, int width,
                                       int height, bool openArea);
    // File > Open on the user's sample module, its hak question answered Yes.
    void OpenSampleModuleFromTheMenu();
    // File > Save of a module not yet saved, named in the module chooser.
    void SaveNewModuleAs(const std::u16string& name);
    // The file's entries as they stand on disk; fails the test when it cannot be read.
    static ErfContents ReadModule(const std::string& hostPath);
    // Every file of the installation copy with its size and last write, and the names at the
    // scratch root: what the program must leave as it is.
    std::string OutsideState() const;
    static bool UnderXvfb();
};

}  // namespace krtest
