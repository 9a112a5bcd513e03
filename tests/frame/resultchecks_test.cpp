// What each command does, read from the saved module: the area view's menu on the first placed
// object of each kind of the sample clearing, every item of the main menu and every blueprint's
// editor from the palettes, each a row of a table the running program gives (the menus as they
// are shown, the palettes as they are filled), so that a command added later is checked without a
// new case. A command that changes the module is undone and redone and the saved module compared
// byte for byte each time; a dialog closed with OK or Cancel untouched leaves the module as it
// was; a command that would close an area with unsaved edits asks first; an editor's boxes show
// what the blueprint's file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "areaframefixture.h"
#include "exobase/resgff.h"
#include "frame/framainpalette.h"
#include "frame/frame.h"
#include "module/undomanager.h"
#include "objects/gitfile.h"
#include "objects/placedbase.h"
#include "palette/palettedata.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/fakes.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "support/archivereader.h"
#include "support/gffdump.h"
#include "viewer/viewerarea.h"

namespace {

namespace fs = std::filesystem;
using namespace plat::ui;
using plat::rtl::ToUtf8;
using Saved = std::map<std::string, krtest::Bytes>;  // "name.type" -> bytes

// What a row's command may do without showing it in the saved module or without an undo step:
// each entry a command by its action's or item's name, with the reason.
struct Exception {
    const char* command;
    const char* why;
};

// Commands that may change nothing the module saves and say nothing.
const Exception kChangesNoSavedData[] = {
    {"actSoundTurnOn", "offered on a sound that plays in the editor already, which it leaves playing"},
    {"actPolygonRedraw", "starts drawing the outline anew; nothing changes until it is drawn"},
};

// Commands whose change has no undo step, as they are made.
const Exception kNoUndoStep[] = {
    {"actNewTemplateFromInstance", "makes a blueprint in the module; blueprints are not area edits"},
    {"actWaypointCreateSet", "renames the waypoints as a set and marks the area modified, with no undo step"},
    {"actSoundTurnOff", "the editor's playing of a sound, kept with the area's comments; no undo step, no mark"},
    {"actSoundTurnOn", "the editor's playing of a sound, kept with the area's comments; no undo step, no mark"},
    {"actAnimateOpened1", "an animation sets the object's state, with no undo step"},
    {"actAnimateOpened2", "an animation sets the object's state, with no undo step"},
    {"actAnimateClosed", "an animation sets the object's state, with no undo step"},
    {"actAnimatePlaceableDefault", "an animation sets the object's state, with no undo step"},
    {"actAnimatePlaceableOpen", "an animation sets the object's state, with no undo step"},
    {"actAnimatePlaceableClosed", "an animation sets the object's state, with no undo step"},
    {"actAnimatePlaceableDestroyed", "an animation sets the object's state, with no undo step"},
    {"actAnimatePlaceableActivate", "an animation sets the object's state, with no undo step"},
    {"actAnimatePlaceableDeactivated", "an animation sets the object's state, with no undo step"},
    {"Environment > Refresh", "sets every object on the ground anew, with no undo step"},
};

// Dialogs that write a field anew on OK though nothing was touched: the row, by its command and
// the kind it ran on, with what is written.
const Exception kRewritesOnOk[] = {
    {"sound > actInstanceProperties", "the inner radius is written as one tenth of the outer radius"},
    {"creature > actConversationEdit", "the conversation is written in the editor's order, its links renumbered"},
    {"door > actConversationEdit", "the conversation is written in the editor's order, its links renumbered"},
    {"placeable > actConversationEdit", "the conversation is written in the editor's order, its links renumbered"},
    {"Tools > Faction Editor", "the faction table is written whole, and every blueprint and area holding a faction "
                               "is written anew with the faction numbers as the table has them"},
    {"Tools > Journal Editor", "the journal is written anew in the editor's layout, the same entries"},
};

bool Listed(const Exception* begin, const Exception* end, const std::string& command) {
    return std::any_of(begin, end, [&](const Exception& e) { return command == e.command; });
}
template <size_t N>
bool Listed(const Exception (&table)[N], const std::string& command) {
    return Listed(table, table + N, command);
}

// Answers every modal interaction as a person who has no wish to change anything: a form is
// closed with its OK (or, for `cancelForms`, its Cancel) untouched, a question gets its most
// accepting answer when `accept`, else its least, a file or colour dialog is cancelled; a popup
// menu gets the item the row chose. Everything shown is logged.
class Answers : public ModalHost {
public:
    explicit Answers(bool accept, bool cancelForms) : accept_(accept), cancelForms_(cancelForms) {
        previous_ = SetModalHost(this);
    }
    ~Answers() override { SetModalHost(previous_); }
    Answers(const Answers&) = delete;
    Answers& operator=(const Answers&) = delete;

    TMenuItem* choose = nullptr;  // the popup's item to choose; null closes it
    std::function<void(TCustomForm&)> onForm;  // sees each form before it is answered
    std::vector<TMenuItem*> offered;  // the popup's shown, enabled leaves, as the last popup had them
    std::vector<std::string> log;
    bool FormShown() const {
        return std::any_of(log.begin(), log.end(), [](const std::string& s) { return s.rfind("form ", 0) == 0; });
    }

    int MessageBox(TWinControl*, const UString& text, const UString& caption, unsigned flags) override {
        log.push_back("box \"" + ToUtf8(caption) + ": " + ToUtf8(text) + "\"");
        switch (flags & 0x0F) {
            case MB_OKCANCEL: return accept_ ? IDOK : IDCANCEL;
            case MB_YESNOCANCEL: return accept_ ? IDYES : IDCANCEL;
            case MB_YESNO: return accept_ ? IDYES : IDNO;
            case MB_RETRYCANCEL: return IDCANCEL;
            case MB_ABORTRETRYIGNORE: return IDABORT;
            default: return IDOK;
        }
    }
    int MessageDlg(const UString& text, TMsgDlgType, TMsgDlgButtons buttons) override {
        log.push_back("dialog \"" + ToUtf8(text) + "\"");
        const auto has = [&](TMsgDlgButtons b) { return (buttons & b) != 0; };
        if (accept_) {
            if (has(mbYes)) return mrYes;
            if (has(mbOK)) return mrOk;
        }
        if (has(mbCancel)) return mrCancel;
        if (has(mbNo)) return mrNo;
        return has(mbOK) ? mrOk : mrCancel;
    }
    bool InputQuery(const UString& caption, const UString&, UString&) override {
        log.push_back("input \"" + ToUtf8(caption) + "\"");
        return accept_;  // the value as it was offered
    }
    void RunModalForm(TCustomForm& form) override {
        log.push_back("form " + form.ClassName() + " \"" + ToUtf8(form.Caption()) + "\"");
        plat::testkit::Driver driver;
        driver.ProcessMessages();
        if (onForm) onForm(form);
        // A form that asks (it has a Yes) is answered as a question; of the others only the
        // first of a command is the row's dialog, and what it opens in turn is cancelled.
        TButton* button = nullptr;
        bool okChosen = false;
        if (ButtonOf(form, {mrYes}, {"&Yes", "Yes"}) != nullptr)
            button = accept_ ? ButtonOf(form, {mrYes}, {"&Yes", "Yes"})
                             : ButtonOf(form, {mrCancel, mrNo}, {"&Cancel", "Cancel", "&No", "No"});
        else if (!cancelForms_ && depth_ == 0)
            okChosen = (button = ButtonOf(form, {mrOk}, {"OK", "&OK"})) != nullptr;
        if (button == nullptr) button = ButtonOf(form, {mrCancel}, {"&Cancel", "Cancel", "&Close", "Close"});
        // A box of one answer, or a form that closes only one way.
        if (button == nullptr) button = ButtonOf(form, {mrNo, mrOk}, {"&No", "No", "OK", "&OK"});
        ++depth_;
        if (button != nullptr) driver.Click(button);
        driver.ProcessMessages();
        // OK refused with nothing chosen (a chooser): then Cancel; a window with no button
        // closes as its title bar's close button closes it.
        if (!form.ModalFinished() && okChosen)
            if (TButton* cancel = ButtonOf(form, {mrCancel}, {"&Cancel", "Cancel"})) driver.Click(cancel);
        if (!form.ModalFinished() && button == nullptr) form.Close();
        driver.ProcessMessages();
        --depth_;
        if (!form.ModalFinished()) {
            log.push_back(std::string("left open: ") + form.ClassName());
            form.AbortModal(mrCancel);
        }
    }
    bool FileDialog(TOpenDialog& dialog) override {
        log.push_back("file dialog \"" + ToUtf8(dialog.Title()) + "\"");
        return false;
    }
    bool ColorDialog(TColorDialog&) override {
        log.push_back("colour dialog");
        return false;
    }
    bool FontDialog(TFontDialog&) override {
        log.push_back("font dialog");
        return false;
    }
    bool BrowseForFolder(const UString& title, std::string&) override {
        log.push_back("folder dialog \"" + ToUtf8(title) + "\"");
        return false;
    }
    TMenuItem* Popup(TPopupMenu& menu, int, int) override {
        offered.clear();
        Leaves(menu.Items(), offered);
        TMenuItem* chosen = choose;
        choose = nullptr;
        return chosen;
    }

    // The shown, enabled items below `parent` that run something (not submenus).
    static void Leaves(TMenuItem* parent, std::vector<TMenuItem*>& into) {
        for (int i = 0; i < parent->Count(); ++i) {
            TMenuItem* item = parent->Items(i);
            if (!item->Visible() || item->IsLine()) continue;
            if (item->Count() > 0) {
                if (item->Enabled()) Leaves(item, into);
            } else if (item->Enabled()) {
                into.push_back(item);
            }
        }
    }

private:
    // The form's shown, enabled button of one of these results or captions (the first found of
    // the first result or caption that has one).
    static TButton* ButtonOf(const TWinControl& parent, const std::vector<TModalResult>& results,
                             const std::vector<std::string>& captions) {
        std::vector<TButton*> buttons;
        Buttons(parent, buttons);
        for (TModalResult result : results)
            for (TButton* button : buttons)
                if (button->ModalResult() == result || (result == mrCancel && button->Cancel())) return button;
        for (const std::string& caption : captions)
            for (TButton* button : buttons)
                if (ToUtf8(button->Caption()) == caption) return button;
        return nullptr;
    }
    static void Buttons(const TWinControl& parent, std::vector<TButton*>& into) {
        for (int i = 0; i < parent.ControlCount(); ++i) {
            TControl* control = parent.Controls(i);
            if (!control->Visible() || !control->Enabled()) continue;
            if (auto* button = dynamic_cast<TButton*>(control)) into.push_back(button);
            if (auto* inner = dynamic_cast<TWinControl*>(control)) Buttons(*inner, into);
        }
    }

    bool accept_, cancelForms_;
    int depth_ = 0;
    ModalHost* previous_ = nullptr;
};

std::string NameOf(TMenuItem* item) {
    if (item->Action() != nullptr && !item->Action()->Name().empty()) return item->Action()->Name();
    return item->Name().empty() ? ToUtf8(item->Caption()) : item->Name();
}

// The entries that differ, for a failure's message.
std::string Difference(const Saved& a, const Saved& b) {
    std::string text;
    for (const auto& [name, bytes] : a)
        if (auto it = b.find(name); it == b.end()) text += " " + name + " (gone)";
        else if (it->second != bytes) text += " " + name;
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) text += " " + name + " (new)";
    return text.empty() ? " nothing" : text;
}

class ResultChecks : public krtest::AreaFrameTest {
protected:
    void SetUp() override {
        AreaFrameTest::SetUp();
        if (HasFatalFailure()) return;
        StartOnSampleArea("kr_clearing");
        Save();
        fs::copy_file(UserModule("kr_sample.mod"), Start(), fs::copy_options::overwrite_existing);
    }
    std::string Start() const { return folder.HostPath() + "/start.mod"; }

    // The module as File > Save writes it.
    Saved Save() {
        Answers answers(true, true);
        // Every save writes the open area, so that two saves of the same area are alike (the
        // area's file counts its saves, and the first save of a file writes what it derives).
        for (TfrmViewerArea* open : frame->OpenViewers()) open->SetModified(true);
        EXPECT_TRUE(frame->SaveModule()) << "the module did not save";
        Saved saved;
        const auto contents = krtest::ReadEncapsulatedFile(UserModule("kr_sample.mod"));
        EXPECT_TRUE(contents.has_value());
        if (contents)
            for (const krtest::ErfEntry& entry : contents->entries)
                saved[entry.name + "." + std::to_string(entry.type)] = entry.bytes;
        return saved;
    }

    // The module as it was at the start, its area open in object mode.
    void Reopen() {
        for (TfrmViewerArea* open : frame->OpenViewers()) open->AreaModified = false;
        frame->Modified = 0;
        fs::copy_file(Start(), UserModule("kr_sample.mod"), fs::copy_options::overwrite_existing);
        OpenSampleModule(UserModule("kr_sample.mod"));
        Open("kr_clearing");
        ObjectMode();
    }
    // Object mode, whatever the command before left armed.
    void ObjectMode() {
        if (viewer->EditMode == 7) return;
        frame->actSelectTerrain->Execute();
        frame->actSelectObjects->Execute();
        driver.ProcessMessages();
    }

    int Messages() const { return frame->mMessages->Lines().Count(); }
    static int32_t Steps() { return g_pUndoManager->GetUndoCount(); }

    // A pixel of the view whose pick finds the object, the camera over it.
    bool PixelOn(TKRBase* object, int& px, int& py) {
        ObjectMode();
        viewer->CenterCameraOn(object->Position);
        driver.ProcessMessages();
        int fx = 0, fy = 0;
        if (!PixelOver(object->Position.x, object->Position.y, fx, fy)) return false;
        for (int radius = 0; radius <= 40; radius += 2)
            for (int dy = -radius; dy <= radius; dy += 2)
                for (int dx = -radius; dx <= radius; dx += 2) {
                    if (std::max(std::abs(dx), std::abs(dy)) != radius) continue;
                    px = fx + dx;
                    py = fy + dy;
                    viewer->SelectionList.clear();
                    LeftClick(px, py);
                    if (viewer->SelectionList == std::vector<TKRBase*>{object}) return true;
                }
        return false;
    }
    void LeftClick(int px, int py) {
        driver.MouseMove(viewer->GLPanel, 0, px, py);
        driver.MouseDown(viewer->GLPanel, mbLeft, ssLeft, px, py);
        driver.MouseUp(viewer->GLPanel, mbLeft, 0, px, py);
        driver.ProcessMessages();
    }
    void RightClick(int px, int py) {
        driver.MouseMove(viewer->GLPanel, 0, px, py);
        driver.MouseDown(viewer->GLPanel, mbRight, ssRight, px, py);
        driver.MouseUp(viewer->GLPanel, mbRight, 0, px, py);
        driver.ProcessMessages();
    }

    void Fault(const std::string& row, const std::string& what) { faults_.push_back(row + ": " + what); }

    // The judgement of one command after it ran: `before` the saved module before it, `steps` the
    // undo steps then, `messages` the message lines then.
    // `rewrite` names the row in the table of dialogs that write a field anew on OK.
    // `quietIsFine`: a command may change only what is not saved (a pane, the view) and say
    // nothing; the sweep sees those.
    void Judge(const std::string& row, const std::string& command, const std::string& rewrite, const Saved& before,
               int32_t steps, int messages, const Answers& answers, bool formsCancelled, bool quietIsFine = false) {
        const Saved after = Save();
        const bool said = !answers.log.empty() || Messages() > messages;
        for (const std::string& shown : answers.log)
            if (shown.rfind("left open: ", 0) == 0) Fault(row, shown.substr(11) + " did not close on OK or Cancel");
        if (after == before) {
            if (!said && !quietIsFine && !Listed(kChangesNoSavedData, command))
                Fault(row, "changed nothing saved and said nothing");
            return;
        }
        if (answers.FormShown() && !formsCancelled && Listed(kRewritesOnOk, rewrite)) return;
        if (answers.FormShown() && formsCancelled) {
            std::string shown;
            for (const std::string& entry : answers.log) shown += "; " + entry;
            Fault(row, "a dialog cancelled untouched changed" + Difference(before, after) + shown);
            return;
        }
        if (Steps() <= steps) {
            if (!Listed(kNoUndoStep, command)) Fault(row, "changed" + Difference(before, after) + " with no undo step");
            return;
        }
        {
            Answers none(false, true);
            frame->miUndo->Click();
            driver.ProcessMessages();
        }
        const Saved undone = Save();
        if (undone != before) Fault(row, "Undo did not give back the saved module:" + Difference(before, undone));
        {
            Answers none(false, true);
            frame->miRedo->Click();
            driver.ProcessMessages();
        }
        const Saved redone = Save();
        if (redone != after) Fault(row, "Redo did not give back what it made:" + Difference(after, redone));
    }

    void TearDown() override {
        std::string all;
        for (const std::string& f : faults_) all += "\n  " + f;
        EXPECT_TRUE(faults_.empty()) << faults_.size() << " faults:" << all;
        AreaFrameTest::TearDown();
    }

    std::vector<std::string> faults_;
};

// The lists of the area's kinds of placed object, by name.
std::vector<std::pair<std::string, TInstanceList*>> KindsOf(TGITFile& git) {
    return {{"creature", &git.CreatureList}, {"door", &git.DoorList},         {"encounter", &git.EncounterList},
            {"item", &git.ItemList},         {"placeable", &git.PlaceableList}, {"sound", &git.SoundList},
            {"store", &git.StoreList},       {"trigger", &git.TriggerList},   {"waypoint", &git.WaypointList}};
}

// Every item the view's menu offers on the first object of each kind, chosen with every
// question accepted and the dialog it opens closed with OK, then with every question refused and
// the dialog cancelled.
TEST_F(ResultChecks, TheViewsMenuOnEachKindOfObject) {
    driver.Click(frame->sbModeObject);
    int rows = 0;
    for (const bool cancelForms : {false, true})
        for (size_t k = 0; k < KindsOf(*viewer->InstanceFile).size(); ++k) {
            const std::string kind = KindsOf(*viewer->InstanceFile)[k].first;
            const auto object = [&]() -> TKRBase* {
                TInstanceList& list = *KindsOf(*viewer->InstanceFile)[k].second;
                return list.empty() ? nullptr : list.front().get();
            };
            if (object() == nullptr) continue;
            int px = 0, py = 0;
            if (!PixelOn(object(), px, py)) {
                Fault("the first " + kind, "no pixel of the view picks it");
                continue;
            }
            std::vector<std::string> names;
            {
                Answers look(false, true);
                RightClick(px, py);
                for (TMenuItem* item : look.offered) names.push_back(NameOf(item));
            }
            for (const std::string& name : names) {
                const std::string row = "the view's menu on a " + kind + " > " + name +
                                        (cancelForms ? " (dialogs cancelled)" : " (dialogs closed with OK)");
                SCOPED_TRACE(row);
                ++rows;
                const Saved before = Save();
                const int32_t steps = Steps();
                const int messages = Messages();
                Answers answers(!cancelForms, cancelForms);
                if (!PixelOn(object(), px, py)) {
                    Fault(row, "the object is no longer picked");
                    continue;
                }
                // The item of this name in the menu the right click opens.
                answers.choose = nullptr;
                {
                    Answers look(false, true);
                    RightClick(px, py);
                    for (TMenuItem* item : look.offered)
                        if (NameOf(item) == name) answers.choose = item;
                }
                if (answers.choose == nullptr) {
                    Fault(row, "no longer offered");
                    continue;
                }
                RightClick(px, py);
                Judge(row, name, kind + " > " + name, before, steps, messages, answers, cancelForms);
                if (Save() != before || frame->AreaViewer == nullptr) Reopen();
            }
        }
    EXPECT_GT(rows, 20) << "the view's menu offered too few commands";
}

}  // namespace

namespace {

// The path of captions of a main-menu item, as a person reads it ("File > Save").
std::string PathOf(TMenuItem* item) {
    std::string path;
    for (TMenuItem* at = item; at != nullptr && at->Parent() != nullptr; at = at->Parent()) {
        std::string caption;
        for (const char c : ToUtf8(at->Caption()))
            if (c != '&') caption += c;
        path = caption + (path.empty() ? "" : " > ") + path;
    }
    return path;
}

// The main menu's leaves shown and enabled now, each menu opened first as a person opens it.
void MenuLeaves(TMenuItem* parent, std::vector<TMenuItem*>& into) {
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (!item->Visible() || item->IsLine() || !item->Enabled()) continue;
        if (item->Count() > 0) {
            item->UserOpen();
            MenuLeaves(item, into);
        } else {
            into.push_back(item);
        }
    }
}

// Every item of the main menu, chosen with a placed creature selected and the open area holding
// unsaved edits: with every question refused and every dialog cancelled, then with the dialog it
// opens closed with OK. What changes the module is undone and redone; nothing closes the area
// without asking.
TEST_F(ResultChecks, TheMainMenusItems) {
    plat::testkit::ShellRecorder shell;  // help pages and the game's start stay unopened
    std::vector<std::string> paths;
    for (TMenuItem* item : [&] {
             std::vector<TMenuItem*> leaves;
             MenuLeaves(frame->mmFrame->Items(), leaves);
             return leaves;
         }())
        paths.push_back(PathOf(item));
    int rows = 0;
    for (const bool cancelForms : {true, false})
        for (const std::string& path : paths) {
            // Exit ends the program and a recent file opens another module; both are asked about
            // by the unsaved-work checks.
            const std::string leaf = path.substr(path.rfind('>') + 1);
            if (path.rfind("File > ", 0) == 0 && (leaf == " Exit" || (leaf.size() > 2 && std::isdigit(
                                                                              static_cast<unsigned char>(leaf[1])))))
                continue;
            const std::string row = path + (cancelForms ? " (dialogs cancelled)" : " (dialogs closed with OK)");
            SCOPED_TRACE(row);
            ObjectMode();
            viewer->SelectionList = {viewer->InstanceFile->CreatureList.front().get()};
            const Saved before = Save();
            const int32_t steps = Steps();
            const int messages = Messages();
            TfrmViewerArea* open = viewer;
            open->SetModified(true);  // edits not saved: what closes the area must ask
            std::vector<TMenuItem*> now;
            MenuLeaves(frame->mmFrame->Items(), now);
            const auto item = std::find_if(now.begin(), now.end(), [&](TMenuItem* i) { return PathOf(i) == path; });
            if (item == now.end()) continue;  // off with this selection
            ++rows;
            Answers answers(false, cancelForms);
            driver.Choose(*item);
            const std::vector<TfrmViewerArea*> viewers = frame->OpenViewers();
            if (std::find(viewers.begin(), viewers.end(), open) == viewers.end() && answers.log.empty())
                Fault(row, "closed the area with unsaved edits without asking");
            if (frame->AreaViewer == nullptr || frame->Module == nullptr) {
                Reopen();
                continue;
            }
            viewer = frame->AreaViewer;
            Judge(row, path, path, before, steps, messages, answers, cancelForms, true);
            if (Save() != before) Reopen();
        }
    EXPECT_GT(rows, 30) << "the main menu offered too few commands";
}

}  // namespace

namespace {

// The file type a blueprint of the resource type is written with; null for one the check leaves.
const char* BlueprintFileType(int32_t type) {
    switch (type) {
        case 2025: return "UTI ";
        case 2027: return "UTC ";
        case 2032: return "UTT ";
        case 2035: return "UTS ";
        case 2040: return "UTE ";
        case 2042: return "UTD ";
        case 2044: return "UTP ";
        case 2051: return "UTM ";
        case 2058: return "UTW ";
        default: return nullptr;
    }
}

// Every edit box named after a field of the blueprint ("eTag" for "Tag"), with what it shows.
void EditBoxes(const TWinControl& parent, std::map<std::string, std::string>& into) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* control = parent.Controls(i);
        if (auto* edit = dynamic_cast<TCustomEdit*>(control); edit != nullptr && edit->Name().size() > 1 &&
                                                               edit->Name()[0] == 'e')
            into[edit->Name().substr(1)] = ToUtf8(edit->Text());
        if (auto* inner = dynamic_cast<TWinControl*>(control)) EditBoxes(*inner, into);
    }
}

// Fields a box shows in another unit: the box's number times the scale is the file's.
const std::map<std::string, double> kShownScaled = {
    {"DecayTime", 1000.0},  // seconds in the box, milliseconds in the file
    {"Interval", 1000.0},
};
// Fields a box named after them does not show as the file holds them.
const Exception kShownOtherwise[] = {
    {"Respawns", "-1 (respawns without end) is shown by the Infinite box, the number box then empty of it"},
    {"Portrait", "an older file's portrait name is read as its row of the portrait table, the first when none has it"},
};

// Whether a box shows the field's value: texts alike, or numbers alike to the box's decimals.
bool Shows(const std::string& shown, const krtest::GffDumpField& field) {
    if (field.type == CResGFF::FIELD_CEXOSTRING || field.type == CResGFF::FIELD_RESREF)
        return plat::rtl::AnsiSameText(plat::rtl::FromUtf8(shown), plat::rtl::FromUtf8(field.value));
    char* end = nullptr;
    const double value = std::strtod(shown.c_str(), &end);
    if (end == shown.c_str()) return false;
    const size_t point = shown.find('.');
    double step = point == std::string::npos ? 0.5 : 0.5 * std::pow(10.0, -double(shown.size() - point - 1));
    double scale = 1.0;
    if (const auto scaled = kShownScaled.find(field.label); scaled != kShownScaled.end()) scale = scaled->second;
    step *= scale;
    return std::fabs(value * scale - std::strtod(field.value.c_str(), nullptr)) <= step + 1e-9;
}

// Every blueprint of the palettes, its editor opened from the palette: each edit box named after
// a field of the blueprint shows what the blueprint's file holds (read by its own reader, not the
// editor's), and the editor cancelled, then a module blueprint's closed with OK, leaves the saved
// module byte for byte as it was.
TEST_F(ResultChecks, EachBlueprintsEditorShowsWhatItsFileHolds) {
    TfraMainPalette* pane = frame->fraPalettes;
    int compared = 0, blueprints = 0;
    for (const bool custom : {false, true})
        for (TTreeView* tree :
             custom ? std::vector<TTreeView*>{pane->tvCustomItems, pane->tvCustomCreatures, pane->tvCustomEncounters,
                                              pane->tvCustomDoors, pane->tvCustomSounds, pane->tvCustomTriggers,
                                              pane->tvCustomWaypoints, pane->tvCustomPlaceables, pane->tvCustomStores}
                    : std::vector<TTreeView*>{pane->tvStandardItems, pane->tvStandardCreatures,
                                              pane->tvStandardEncounters, pane->tvStandardDoors,
                                              pane->tvStandardSounds, pane->tvStandardTriggers,
                                              pane->tvStandardWaypoints, pane->tvStandardPlaceables,
                                              pane->tvStandardStores})
            for (int n = 0; n < tree->Items().Count(); ++n) {
                TTreeNode* node = tree->Items().Item(n);
                auto* data = static_cast<PaletteData*>(node->Data());
                const char* fileType = data != nullptr ? BlueprintFileType(data->ResourceType) : nullptr;
                if (fileType == nullptr) continue;
                const std::string name = data->ResRef.CopyToString().Text();
                const std::string row = std::string(custom ? "the module's " : "the game's ") + name;
                std::vector<krtest::GffDumpField> fields;
                {
                    CResGFF gff(static_cast<uint16_t>(data->ResourceType), fileType, data->ResRef);
                    CResStruct top;
                    if (!gff.IsLoaded() || !gff.GetTopLevelStruct(&top)) continue;
                    fields = krtest::DumpGffFields(gff, top);
                }
                ++blueprints;
                for (const bool ok : {false, true}) {
                    if (ok && !custom) continue;  // the game's own blueprints are not the module's to write
                    const Saved before = Save();
                    std::map<std::string, std::string> boxes;
                    {
                        Answers answers(false, !ok);
                        answers.onForm = [&](TCustomForm& form) {
                            if (boxes.empty()) EditBoxes(form, boxes);
                        };
                        frame->EditBlueprint(node, false, false);
                        driver.ProcessMessages();
                    }
                    if (!ok)
                        for (const auto& [label, shown] : boxes) {
                            const krtest::GffDumpField field = krtest::FindGffField(fields, label);
                            if (field.label.empty() || Listed(kShownOtherwise, label) ||
                                field.type == CResGFF::FIELD_CEXOLOCSTRING ||
                                field.type == CResGFF::FIELD_STRUCT || field.type == CResGFF::FIELD_LIST)
                                continue;
                            ++compared;
                            if (!Shows(shown, field))
                                Fault(row, "its editor shows " + label + " \"" + shown + "\" where the file holds \"" +
                                               field.value + "\"");
                        }
                    const Saved after = Save();
                    if (after != before)
                        Fault(row + (ok ? " (OK)" : " (Cancel)"),
                              "its editor closed untouched changed" + Difference(before, after));
                    if (after != before) Reopen();
                }
            }
    std::cout << "[ checked  ] " << blueprints << " blueprints, " << compared << " boxes\n";
    EXPECT_GT(blueprints, 20) << "the palettes showed too few blueprints";
    EXPECT_GT(compared, 2 * blueprints) << "too few boxes were held against the files";
}

}  // namespace
