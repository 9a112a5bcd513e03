// The access keys a keyboard user learns, over every menu the main window builds (the menu bar
// with its submenus, the popups of the main window, its panes, its palettes and the area view)
// and the buttons and boxes of the program's warning box: one command shows one key wherever it
// appears, and no two items of one menu or one window share a key. A command is known by the
// caption a person reads (without its mark and ellipsis), so a menu or window added later is
// checked by the same book.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "exobase/exostring.h"
#include "modulefixture.h"
#include "plat/rtl/classes.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"
#include "services/krtdlgwarn.h"
#include "services/localize.h"
#include "services/windowtitle.h"
#include "services/resrefrules.h"
#include "item/dlgitemwizard.h"
#include "plotwizard/plotwizard.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

namespace {

std::string Narrow(const UString& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

char16_t LowerKey(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Captions two different commands share, each with the key its own menu gives it: the File
// menu's Export exports chosen resources of the module and holds E there; the palette's exports
// the one blueprint under the pointer, in a menu where Edit holds E.
const std::set<std::string> kTwoCommands = {"Export"};

// Every access key the program shows, by command, with where each was seen.
class AccessKeyBook {
public:
    // One menu or window: the captions as shown (with their marks), each with its place.
    void AddGroup(const std::string& place, const std::vector<UString>& shown) {
        std::map<char16_t, std::string> taken;
        for (const UString& caption : shown) {
            if (caption == u"-" || caption.empty()) continue;
            const std::string command = Narrow(WindowTitle(caption));
            const char16_t key = LowerKey(AccessKeyOf(caption));
            if (key == 0) continue;  // a caption with no key is the menus' own check
            if (auto [at, added] = taken.emplace(key, command); !added && at->second != command)
                faults_.push_back(place + ": \"" + command + "\" shares its access key with \"" + at->second + "\"");
            seen_[command][key].insert(place);
        }
    }
    // Commands seen with more than one key.
    std::vector<std::string> Faults() const {
        std::vector<std::string> faults = faults_;
        for (const auto& [command, keys] : seen_) {
            if (keys.size() < 2 || kTwoCommands.count(command) != 0) continue;
            std::string line = "\"" + command + "\" has " + std::to_string(keys.size()) + " access keys:";
            for (const auto& [key, places] : keys) {
                line += std::string(" ") + static_cast<char>(key) + " in";
                for (const std::string& place : places) line += " [" + place + "]";
            }
            faults.push_back(line);
        }
        return faults;
    }
    bool Seen(const std::string& command) const { return seen_.count(command) != 0; }
    char16_t KeyOf(const std::string& command) const {
        const auto it = seen_.find(command);
        return it == seen_.end() || it->second.empty() ? 0 : it->second.begin()->first;
    }

private:
    std::map<std::string, std::map<char16_t, std::set<std::string>>> seen_;
    std::vector<std::string> faults_;
};

// A menu and its submenus. The menu bar's menus show what is visible now; a popup offers a part
// of its items at a time, so it is read as it would show with every item offered at once.
void AddMenu(AccessKeyBook& book, const std::string& path, const TMenuItem& menu, bool visibleOnly) {
    std::vector<UString> captions;
    std::vector<const TMenuItem*> items;
    for (int i = 0; i < menu.Count(); ++i) {
        const TMenuItem* item = menu.Items(i);
        if (item->IsLine() || (visibleOnly && !item->Visible())) continue;
        captions.push_back(item->Caption());
        items.push_back(item);
    }
    const std::vector<UString> shown = WithAccessKeys(captions);
    book.AddGroup(path, shown);
    for (size_t i = 0; i < items.size() && i < shown.size(); ++i)
        if (items[i]->Count() > 0) AddMenu(book, path + " > " + Narrow(WindowTitle(shown[i])), *items[i], visibleOnly);
}

void AddPopups(AccessKeyBook& book, plat::rtl::TComponent* owner) {
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        plat::rtl::TComponent* component = owner->Components(i);
        if (auto* popup = dynamic_cast<TPopupMenu*>(component)) AddMenu(book, popup->Name(), *popup->Items(), false);
        AddPopups(book, component);
    }
}

void CollectShownKeyed(const TWinControl* parent, std::vector<UString>& out) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* control = parent->Controls(i);
        if (!control->Visible()) continue;
        if (auto* keyed = dynamic_cast<TButtonControl*>(control)) out.push_back(keyed->ShownCaption());
        if (auto* windowed = dynamic_cast<TWinControl*>(control)) CollectShownKeyed(windowed, out);
    }
}

// The buttons and boxes a shown window offers.
void AddWindow(AccessKeyBook& book, const std::string& place, const TWinControl& window) {
    std::vector<UString> shown;
    CollectShownKeyed(&window, shown);
    book.AddGroup(place, shown);
}

class AccessKeysTest : public krtest::ModuleFrameTest {};

TEST_F(AccessKeysTest, ACommandHasOneAccessKeyInEveryMenuAndWindow) {
    StartShownWithSampleModule();
    ASSERT_TRUE(frame->SelectArea(CExoString("kr_clearing")));
    ASSERT_NE(frame->AreaViewer, nullptr);
    AccessKeyBook book;
    AddMenu(book, "menu bar", *frame->mmFrame->Items(), true);
    AddPopups(book, frame);
    AddPopups(book, frame->AreaViewer);

    // The layer's standard answers, which every question box shows.
    auto* box = new TForm(nullptr);
    for (TBitBtnKind kind : {bkYes, bkNo, bkOK, bkCancel}) New<TBitBtn>(box, box, "")->SetKind(kind);
    box->Show();
    AddWindow(book, "question box", *box);
    box->Free();

    // The warning box that asks with a "Never warn again" box, as the namespace warning shows it.
    ModalScript script;
    script.Form("TdlgWarning", Match::Any(), [&](TForm& form, Driver& d) {
        AddWindow(book, "warning box", form);
        d.Click(static_cast<TdlgWarning&>(form).bYes);
    });
    int32_t keep = 1;
    ShowNeverWarnAgain(CExoString("text"), CExoString("caption"), keep, true);

    EXPECT_TRUE(book.Seen("Properties"));
    EXPECT_TRUE(book.Seen("No"));
    for (const std::string& fault : book.Faults()) ADD_FAILURE() << fault;
}

}  // namespace

namespace {

// The plot wizard's pages with New and Browse buttons beside its Next and Back: each page's
// buttons each have a key of their own, and the wizard's buttons the keys of every wizard.
TEST_F(AccessKeysTest, ThePlotWizardsPagesShareNoKeyWithItsButtons) {
    StartShownWithSampleModule();
    AccessKeyBook book;
    auto* w = new TdlgPlotWizard(frame);
    ModalScript script;
    script.Form("dlgPlotWizard", Match::Any(), [&](TForm& form, Driver& u) {
        AddWindow(book, "plot wizard, first page", form);
        u.Type(w->ePlotName, u"Keys");
        u.Click(w->bNext);
        ASSERT_EQ(w->CurrentPage(), pwCast);
        AddWindow(book, "plot wizard, plot giver", form);
        // The props page: Next is disabled on the cast pages until they are filled, so the page is
        // shown as Back and Next show theirs.
        w->pcMain->SetActivePage(w->tsProps);
        u.ProcessMessages();
        AddWindow(book, "plot wizard, props", form);
        script.Box(Match::Any(), Match::Any(), IDNO);
        u.Click(w->bClose);
    });
    w->ShowModal();
    w->Free();
    // Every wizard's Back and Next.
    auto* items = new TdlgItemWizard(frame);
    script.Form("TdlgItemWizard", Match::Any(), [&](TForm& form, Driver& u) {
        AddWindow(book, "item wizard", form);
        u.Click(items->bCancel);
    });
    items->ShowModal();
    items->Free();
    EXPECT_EQ(book.KeyOf("Next"), u'n');
    EXPECT_EQ(book.KeyOf("Back"), u'b');
    for (const std::string& fault : book.Faults()) ADD_FAILURE() << fault;
}

}  // namespace
