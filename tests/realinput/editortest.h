// The fixture every real-input group shares: one X server session (with openbox where the
// display has no window manager yet) for the executable, and a case that starts the built editor
// on a fresh copy of the sample user folder, answers its start-up warning as a person does, and
// on a failure saves the screen and says where the editor's output is.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "editorprocess.h"
#include "xsession.h"

namespace realinput {

// Nanoseconds of the file's last change; -1 when it cannot be read.
long long ModifiedTime(const std::string& path);
// The screen centre of a button the state report lists; false when it is not shown.
bool ButtonAt(const EditorState& state, const std::string& name, int& bx, int& by);
// The centre of the shown menu's item with this caption (access marks left out).
bool MenuItemAt(const EditorState& state, const std::string& caption, int& mx, int& my);

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The case's name as a file name.
    static std::string Leaf();
    std::string Screenshot(const std::string& name) const;
    std::string ModulePath() const { return editor_->UserFolder() + "/modules/kr_sample.mod"; }

    // Starts the editor, optionally on a sample module, and waits for its main window (and the
    // module, its warning answered). A non-empty `settings` is the editor settings file to start
    // with; `run` names a later run of the same case (its own folder).
    void Start(bool withModule, const std::string& module = "kr_sample", const std::string& settings = {},
               const std::string& run = {});
    // The editor's settings file as it is now; empty when it cannot be read.
    std::string Settings() const;
    // Answers Yes to the editor's warning box: with Return once it has the keyboard, else a click
    // on its title bar first, as a person gives a box the focus that the window manager did not.
    void AnswerWarning();
    // Waits until the module is open, answering Yes to the warning that it uses hak files.
    void OpenedModule(const std::string& name);

    // The managed windows bottom to top, with titles, frames, owners and the active one, for a
    // failure's message.
    std::string Windows();
    // One state line; the last one answered is kept for a failure's message.
    EditorState State();
    // The state line once the editor has handled all the input sent so far (and what that input
    // started in the same turn: a menu shown, a modal window opened, a value changed): the
    // answer to a mark sent through the display after that input. Waits for the answer as
    // State() does; before the main window is known, State().
    EditorState Settled();
    // The last answered state line, shortened.
    std::string Last() const;
    static Box Rect(const EditorState& state, const std::string& key);

    // Opens an area of the module with double-clicks on the contents rows, and waits for its view.
    void OpenArea(const std::string& rowText);
    // The sample module's clearing open, the camera strip under its view, the view with the
    // keyboard (a middle click there only drags the camera).
    void OpenClearingWithStrip();
    // F10 switches between the terrain and the object selection until the mode is `mode`.
    void SelectionMode(const std::string& mode);
    // Chooses a palette leaf, opening its folder first, and waits until the view is in that mode.
    void ChooseLeaf(const std::string& folder, const std::string& leaf, const std::string& mode);
    // In the open Find Instance window: the tag typed into its tag box, the search run, and its
    // first result double-clicked once the search has ended.
    void GoToFirstFoundByTag(Window search, const std::string& tag);
    // The screen point over a ground point, from the camera the state report gives: the area
    // view opens looking straight down (no yaw, no pitch) with a 45 degree field of view.
    bool PixelOver(float wx, float wy, int& px, int& py);
    // The area view's pixels on the screen.
    std::vector<unsigned> ViewPixels() { return x->Pixels(view_); }

    XSession* x = nullptr;
    std::unique_ptr<EditorProcess> editor_;
    Window main_ = 0;
    long marks_ = 0;  // input marks sent
    EditorState last_;
    Box view_;  // the open area view on the screen
};

}  // namespace realinput
