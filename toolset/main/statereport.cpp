// The state report: when the environment names a request and a report descriptor
// (KR_STATE_REQUEST_FD, KR_STATE_REPORT_FD), every byte read from the first is answered with one
// line on the second saying what cannot be seen from outside the program: the active form and
// control, the open modal forms, where the active form's buttons, clickable panels, tabs, check
// boxes and cancelling button are, how many rows its tool bars take and what its layout check
// finds, the main menu's items, the menus on the screen with their items, the tool tip shown, the
// tool-bar buttons, the kind of each contents row, the progress boxes shown and their Cancel, the
// first placed object of each kind, the current viewer's camera, edit mode, how many objects it has
// selected and whether it is still (no frame due), a digest of its area's terrain, its tiles'
// models and its creatures (the last one's blueprint too), and of an active inventory editor its
// palette's rows, its helmet slot and whether it holds an item, and its backpack's size, and of an
// active journal editor its rows, the selected one, its name box and how many categories it
// holds, an active wizard's page and the store wizard's blueprint rows, the plot wizard's page, a
// blueprint chooser's rows and a plot step's cast type with the member list shown beside it, the
// Conversation Test's speaker, line and options, a message box's text, and the steps Undo and
// Redo hold. It only reads; the real-input tests drive the program through the display server
// and read these lines beside what the server shows.
#include "statereport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "build/resourceselection.h"
#include "conversationeditor/dlgconversationtest.h"
#include "dialogs/dlgstoresetupwizard.h"
#include "frame/frame.h"
#include "frame/dlgfindinstance.h"
#include "frame/framaininventory.h"
#include "frame/framainpalette.h"
#include "frame/contentsrules.h"
#include "item/dlginventory.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/undomanager.h"
#include "objects/placedbase.h"
#include "plat/ui/bars.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/onscreen.h"
#include "plat/ui/menus.h"
#include "plat/ui/readwatch.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/glhost.h"
#include "plat/ui/inputmark.h"
#include "plat/ui/grids.h"
#include "plat/ui/layoutfaults.h"
#include "plat/ui/listview.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/tabhit.h"
#include "plat/ui/treeview.h"
#include "services/dlgprogress.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "plotforms/journaleditor.h"
#include "plotwizard/plotnodewizard.h"
#include "plotwizard/plotwizard.h"
#include "viewer/clipboard.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

int DescriptorFrom(const char* variable) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') return -1;
    char* end = nullptr;
    const long fd = std::strtol(text, &end, 10);
    return end != nullptr && *end == '\0' && fd >= 0 ? static_cast<int>(fd) : -1;
}

std::string NameOf(const plat::rtl::TComponent* component) {
    if (component == nullptr) return "-";
    return component->Name().empty() ? component->ClassName() : component->Name();
}

// " name=left,top,width,height" in screen pixels; nothing for a control that is not shown.
std::string RectOf(const char* name, const TControl* control) {
    if (control == nullptr || !control->Showing()) return {};
    const TPoint at = control->ClientToScreen(TPoint{0, 0});
    return std::string(" ") + name + "=" + std::to_string(at.X) + "," + std::to_string(at.Y) + "," +
           std::to_string(control->Width()) + "," + std::to_string(control->Height());
}

std::string Word(std::string word) {
    for (char& c : word)
        if (c == ' ' || c == ';' || c == '@' || c == '\n' || c == '\t') c = '_';
    return word.empty() ? std::string("-") : word;
}

std::string Word(const UString& text) { return Word(plat::rtl::ToUtf8(text)); }

// " key=text@x,y;..." : the centre of every shown row of a tree, spaces in texts as '_'.
std::string NodesOf(const char* key, TTreeView* tree) {
    if (tree == nullptr || !tree->Showing()) return {};
    std::string nodes;
    for (int i = 0; i < tree->Items().Count(); ++i) {
        const TTreeNode* node = tree->Items().Item(i);
        const TRect row = tree->NodeRect(node);
        if (row.Width() <= 0 || row.Top < 0 || row.Bottom > tree->ClientHeight()) continue;
        const std::string text = Word(node->Text());
        const TPoint at = tree->ClientToScreen(TPoint{row.Left + 40, (row.Top + row.Bottom) / 2});
        nodes += (nodes.empty() ? "" : ";") + text + "@" + std::to_string(at.X) + "," + std::to_string(at.Y);
    }
    return std::string(" ") + key + "=" + (nodes.empty() ? std::string("-") : nodes);
}

// " itemkinds=k;..." : the kind of each shown contents row the pop-up menu is made for, in the
// order of " items".
std::string KindsOf(TfraMainInventory& contents) {
    TTreeView* tree = contents.tvMain;
    if (tree == nullptr || !tree->Showing()) return {};
    std::string kinds;
    for (int i = 0; i < tree->Items().Count(); ++i) {
        TTreeNode* node = tree->Items().Item(i);
        const TRect row = tree->NodeRect(node);
        if (row.Width() <= 0 || row.Top < 0 || row.Bottom > tree->ClientHeight()) continue;
        kinds += (kinds.empty() ? "" : ";") + std::to_string(static_cast<int>(contents.MenuKindOf(node)));
    }
    return " itemkinds=" + (kinds.empty() ? std::string("-") : kinds);
}

// Whether the control's client point is drawn: inside the control and each of its parents.
bool Drawn(const TControl* control, TPoint client) {
    const TPoint at = control->ClientToScreen(client);
    for (const TControl* c = control; c != nullptr; c = c->Parent()) {
        const TPoint origin = c->ClientToScreen(TPoint{0, 0});
        if (at.X < origin.X || at.Y < origin.Y || at.X >= origin.X + c->Width() || at.Y >= origin.Y + c->Height())
            return false;
    }
    return true;
}

// The screen centre of the part of a page's tab a click reaches; false when none of it is drawn.
bool TabCentre(const TPageControl& pages, int index, TPoint& at) {
    if (!pages.TabBarVisible()) return false;
    const TRect tab = ShownTabRect(pages, index);
    const TPoint centre{(tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2};
    if (tab.Width() <= 0 || !Drawn(&pages, centre)) return false;
    at = pages.ClientToScreen(centre);
    return true;
}

// " buttons=name@x,y;..." : the centre of every shown button of the form, and of every panel
// that takes a click (a colour swatch), by its name; " tabs=name@x,y;..." : the centre of the tab
// of every page of the form's shown page controls, by the page's name.
void ButtonsOf(const TWinControl* parent, std::string& buttons, std::string& tabs) {
    if (const auto* pages = dynamic_cast<const TPageControl*>(parent))
        for (int i = 0; i < pages->PageCount(); ++i) {
            TPoint at;
            if (TabCentre(*pages, i, at))
                tabs += (tabs.empty() ? "" : ";") + NameOf(pages->Pages(i)) + "@" + std::to_string(at.X) + "," +
                        std::to_string(at.Y);
        }
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const TControl* control = parent->Controls(i);
        if (!control->Showing()) continue;
        const std::string kind = control->ClassName();
        const bool clickablePanel = kind == "TPanel" && static_cast<bool>(control->OnClick);
        if (kind.find("Button") != std::string::npos || kind.find("Btn") != std::string::npos || clickablePanel) {
            const TPoint at = control->ClientToScreen(TPoint{control->Width() / 2, control->Height() / 2});
            buttons += (buttons.empty() ? "" : ";") + NameOf(control) + "@" + std::to_string(at.X) + "," +
                       std::to_string(at.Y);
        }
        if (const auto* inner = dynamic_cast<const TWinControl*>(control)) ButtonsOf(inner, buttons, tabs);
    }
}

// The most rows of buttons any shown tool bar below `parent` takes.
int ToolBarRows(const TWinControl* parent) {
    int most = 0;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const TControl* control = parent->Controls(i);
        if (!control->Showing()) continue;
        if (const auto* bar = dynamic_cast<const TToolBar*>(control)) {
            std::set<int> tops;
            for (int b = 0; b < bar->ButtonCount(); ++b)
                if (bar->Buttons(b)->Visible()) tops.insert(bar->Buttons(b)->Top());
            most = std::max(most, static_cast<int>(tops.size()));
        }
        if (const auto* inner = dynamic_cast<const TWinControl*>(control)) most = std::max(most, ToolBarRows(inner));
    }
    return most;
}

// A caption as one word of a list whose fields are split by '|', ';' and '>'.
std::string Field(const UString& text) {
    std::string word = Word(text);
    for (char& c : word)
        if (c == '|' || c == '>' || c == ',' || c == '=') c = '_';
    return word;
}

std::string Centre(const TRect& r) {
    return std::to_string((r.Left + r.Right) / 2) + "," + std::to_string((r.Top + r.Bottom) / 2);
}

// " mainmenu=File>&Open|1|0|0;..." : every visible item of the form's main menu by its path of
// captions, with whether it shows enabled (a menu bar title opens whatever it holds), checked and
// has a submenu.
void MenuItemsOf(const TMenuItem* parent, const std::string& path, std::string& items) {
    for (int i = 0; i < parent->Count(); ++i) {
        const TMenuItem* item = parent->Items(i);
        if (!item->Visible() || item->IsLine()) continue;
        // The caption as the menu shows it, with the access key it was given there.
        const std::string at = path + (path.empty() ? "" : ">") + Field(ShownCaption(*item));
        items += (items.empty() ? "" : ";") + at + "|" + ((path.empty() ? item->Enabled() : item->ShownEnabled()) ? "1" : "0") + "|" +
                 (item->Checked() ? "1" : "0") + "|" + (item->Count() > 0 ? "1" : "0");
        MenuItemsOf(item, at, items);
    }
}

std::string ShownItems(const std::vector<ShownMenuItem>& items) {
    std::string text;
    for (const ShownMenuItem& item : items)
        text += (text.empty() ? "" : ";") + Field(item.caption) + "|" + (item.enabled ? "1" : "0") + "|" +
                (item.checked ? "1" : "0") + "|" + (item.submenu ? "1" : "0") + "|" + Centre(item.screen);
    return text.empty() ? std::string("-") : text;
}

// The menu bar's titles, the main menu's items, and each menu on the screen (" menus=N menu0=...
// menu0active=I", the one with the keyboard last).
std::string MenusOf(TCustomForm* form) {
    std::string line;
    if (form != nullptr && form->Menu() != nullptr) {
        line += " menubar=" + ShownItems(MenuBarTitles(*form));
        std::string items;
        MenuItemsOf(form->Menu()->Items(), "", items);
        line += " mainmenu=" + (items.empty() ? std::string("-") : items);
    }
    std::vector<int> active;
    const std::vector<std::vector<ShownMenuItem>> shown = ShownMenus(&active);
    line += " menus=" + std::to_string(shown.size());
    for (size_t i = 0; i < shown.size(); ++i)
        line += " menu" + std::to_string(i) + "=" + ShownItems(shown[i]) + " menu" + std::to_string(i) +
                "active=" + std::to_string(active[i]);
    return line;
}

// " toolbuttons=name|enabled|down|0|x,y;..." : every tool-bar button of the form (the fields of
// a menu item's, with no submenu), where it is drawn, or "-" when it is not shown.
void ToolButtonsOf(const TWinControl* parent, std::string& buttons) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const TControl* control = parent->Controls(i);
        if (const auto* button = dynamic_cast<const TToolButton*>(control)) {
            if (button->Style() == tbsSeparator || button->Style() == tbsDivider) continue;
            const TPoint at = button->ClientToScreen(TPoint{button->Width() / 2, button->Height() / 2});
            buttons += (buttons.empty() ? "" : ";") + NameOf(button) + "|" + (button->Enabled() ? "1" : "0") + "|" +
                       (button->Down() ? "1" : "0") + "|0|" +
                       (button->Showing() ? std::to_string(at.X) + "," + std::to_string(at.Y) : std::string("-"));
        }
        if (const auto* inner = dynamic_cast<const TWinControl*>(control)) ToolButtonsOf(inner, buttons);
    }
}

// " pages=name|active|x,y|x,y...;..." : each shown page control of the form, its active page's
// index and the screen centre of each tab a click reaches ("-" for one that is not shown).
void PagesOf(const TWinControl* parent, std::string& pages) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const TControl* control = parent->Controls(i);
        if (!control->Showing()) continue;
        if (const auto* pc = dynamic_cast<const TPageControl*>(control); pc != nullptr && pc->TabBarVisible()) {
            std::string entry = NameOf(pc) + "|" + std::to_string(pc->ActivePageIndex());
            for (int t = 0; t < pc->PageCount(); ++t) {
                TPoint at;
                entry += TabCentre(*pc, t, at) ? "|" + std::to_string(at.X) + "," + std::to_string(at.Y) : "|-";
            }
            pages += (pages.empty() ? "" : ";") + entry;
        }
        if (const auto* inner = dynamic_cast<const TWinControl*>(control)) PagesOf(inner, pages);
    }
}

// " checks=name|enabled|checked|0|x,y|caption;..." : every shown check box of the form (the
// fields of a menu item's, with no submenu), where a click reaches its mark ("-" where its parent
// cuts it off) and what it says.
void ChecksOf(const TWinControl* parent, std::string& checks) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const TControl* control = parent->Controls(i);
        if (!control->Showing()) continue;
        if (const auto* box = dynamic_cast<const TCheckBox*>(control)) {
            const TPoint mark{8, box->Height() / 2};
            const TPoint at = box->ClientToScreen(mark);
            checks += (checks.empty() ? "" : ";") + NameOf(box) + "|" + (box->EnabledChain() ? "1" : "0") + "|" +
                      (box->Checked() ? "1" : "0") + "|0|" +
                      (Drawn(box, mark) ? std::to_string(at.X) + "," + std::to_string(at.Y) : std::string("-")) + "|" +
                      Field(box->Caption());
        }
        if (const auto* inner = dynamic_cast<const TWinControl*>(control)) ChecksOf(inner, checks);
    }
}

// " cancel=x,y" : the active form's cancelling button (its Cancel property, or its caption).
const TControl* CancelOf(const TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
        const TControl* control = parent->Controls(i);
        if (!control->Showing()) continue;
        if (const auto* button = dynamic_cast<const TButton*>(control)) {
            const std::string caption = Word(button->Caption());
            if (button->Cancel() || caption == "Cancel" || caption == "&Cancel" || caption == "Close" ||
                caption == "&Close")
                return button;
        }
        if (const auto* inner = dynamic_cast<const TWinControl*>(control))
            if (const TControl* found = CancelOf(inner)) return found;
    }
    return nullptr;
}

// " progress=N" : how many progress boxes are shown as windows of their own (a stage of another
// is none), and " progresscancel=x,y" : the Cancel of the last of them, while it takes a click.
std::string ProgressOf() {
    int shown = 0;
    const TButton* cancel = nullptr;
    for (int i = 0; Screen != nullptr && i < Screen->FormCount(); ++i) {
        auto* box = dynamic_cast<TdlgProgress*>(Screen->Forms(i));
        if (box == nullptr || !box->Showing() || box->StageOf() != nullptr) continue;
        ++shown;
        cancel = box->bCancel != nullptr && box->bCancel->Showing() && box->bCancel->EnabledChain() ? box->bCancel
                                                                                                   : nullptr;
    }
    std::string words = " progress=" + std::to_string(shown);
    if (cancel != nullptr) {
        const TPoint at = cancel->ClientToScreen(TPoint{cancel->Width() / 2, cancel->Height() / 2});
        words += " progresscancel=" + std::to_string(at.X) + "," + std::to_string(at.Y);
    }
    return words;
}

// " focusstate=kind|..." : what the keyboard's control holds, by its class's contract: an edit's
// read-only mark, length limit, letter case, whether a handler filters its keys and the range of
// the up-down that steps it; a combo box's style, entry, entry count and whether its list is open;
// a page control's page and page count; a list's, tree's or list view's current item and count; a
// grid's current cell, size, fixed lines, its check cells' marks and where the current row's first
// check cell is; a check box's or radio button's mark. " focuspopup=1" when a
// right click there opens a menu.
std::string FocusStateOf(TWinControl* focus) {
    if (focus == nullptr) return {};
    std::string state;
    const auto number = [](long long n) { return std::to_string(n); };
    if (auto* edit = dynamic_cast<TCustomEdit*>(focus)) {
        std::string upDown = "-";
        const TCustomForm* form = focus->ParentForm();
        const std::function<void(const TWinControl*)> find = [&](const TWinControl* within) {
            for (int i = 0; within != nullptr && i < within->ControlCount(); ++i) {
                if (auto* ud = dynamic_cast<const TUpDown*>(within->Controls(i)); ud && ud->Associate() == edit)
                    upDown = number(ud->Min()) + "," + number(ud->Max());
                if (auto* inner = dynamic_cast<const TWinControl*>(within->Controls(i))) find(inner);
            }
        };
        find(form);
        state = std::string(dynamic_cast<TMemo*>(focus) ? "memo" : "edit") + "|" + (edit->ReadOnly() ? "1" : "0") +
                "|" + number(edit->MaxLength()) + "|" + number(static_cast<int>(edit->CharCase())) + "|" +
                (edit->OnKeyPress || (form != nullptr && form->KeyPreview() && form->OnKeyPress) ? "1" : "0") + "|" +
                upDown;
    } else if (auto* combo = dynamic_cast<TComboBox*>(focus)) {
        state = "combo|" + number(static_cast<int>(combo->Style())) + "|" + number(combo->ItemIndex()) + "|" +
                number(combo->Items().Count()) + "|" + (combo->DroppedDown() ? "1" : "0");
    } else if (auto* pages = dynamic_cast<TPageControl*>(focus)) {
        state = "pages|" + number(pages->ActivePageIndex()) + "|" + number(pages->PageCount());
    } else if (auto* list = dynamic_cast<TCustomListBox*>(focus)) {
        state = "list|" + number(list->ItemIndex()) + "|" + number(list->Items().Count());
    } else if (auto* tree = dynamic_cast<TTreeView*>(focus)) {
        const TTreeNode* node = tree->Selected();
        state = "tree|" + number(node != nullptr ? node->AbsoluteIndex() : -1) + "|" + number(tree->Items().Count());
    } else if (auto* view = dynamic_cast<TListView*>(focus)) {
        const TListItem* item = view->Selected();
        state = "listview|" + number(item != nullptr ? item->Index() : -1) + "|" + number(view->Items().Count());
    } else if (auto* grid = dynamic_cast<TCustomGrid*>(focus)) {
        state = "grid|" + number(grid->Col()) + "," + number(grid->Row()) + "|" + number(grid->ColCount()) + "," +
                number(grid->RowCount()) + "|" + number(grid->FixedCols()) + "," + number(grid->FixedRows());
        // The marks of its check cells, and where the current row's first one is on the screen.
        std::string marks, box = "-";
        for (int col = 0; col < grid->ColCount(); ++col)
            for (int row = grid->FixedRows(); row < grid->RowCount(); ++row) {
                if (!grid->IsCheckCell(col, row)) continue;
                marks += grid->CellChecked(col, row) ? '1' : '0';
                const TRect cell = grid->CellRect(col, row);
                if (row == grid->Row() && box == "-" && cell.Right > cell.Left) {
                    const TPoint at = grid->ClientToScreen(TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
                    box = number(at.X) + "," + number(at.Y);
                }
            }
        state += "|" + (marks.empty() ? std::string("-") : marks) + "|" + box;
    } else if (auto* check = dynamic_cast<TCheckBox*>(focus)) {
        state = std::string("check|") + (check->Checked() ? "1" : "0");
    } else if (auto* radio = dynamic_cast<TRadioButton*>(focus)) {
        state = std::string("radio|") + (radio->Checked() ? "1" : "0");
    }
    std::string line = state.empty() ? std::string() : " focusstate=" + state;
    // A button's, check box's or radio button's caption as shown, with its access key.
    if (auto* keyed = dynamic_cast<TButtonControl*>(focus)) line += " focuscaption=" + Field(keyed->ShownCaption());
    // A control that takes Tab itself (a text that holds tabs) is left by Ctrl+Tab.
    if (focus->WantedKeys() & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) line += " focustakestab=1";
    // Whether it holds something to enter or choose, and the control of its window that does first.
    line += std::string(" focusinput=") + (TakesInput(focus) ? "1" : "0");
    if (TCustomForm* form = focus->ParentForm()) {
        while (form->Parent() != nullptr && form->Parent()->ParentForm() != nullptr) form = form->Parent()->ParentForm();
        line += " firstinput=" + NameOf(form->FirstInputStop());
    }
    bool popup = false;
    for (const TControl* c = focus; c != nullptr && !popup; c = c->Parent()) popup = c->PopupMenu() != nullptr;
    return line + " focuspopup=" + (popup ? "1" : "0");
}

std::string Line() {
    std::string line = "state";
    line += " form=" + NameOf(Screen != nullptr ? Screen->ActiveForm() : nullptr);
    line += " displayform=" + NameOf(Screen != nullptr ? Screen->DisplayActiveForm() : nullptr);
    line += " mainform=" + NameOf(Application != nullptr ? Application->MainForm() : nullptr);
    TWinControl* focus = Screen != nullptr ? Screen->ActiveControl() : nullptr;
    line += " focus=" + NameOf(focus) + RectOf("focusrect", focus);
    if (focus != nullptr) line += std::string(" focuskind=") + focus->ClassName() + FocusStateOf(focus);
    if (auto* edit = dynamic_cast<TCustomEdit*>(focus)) line += " text=" + Word(edit->Text());
    if (auto* combo = dynamic_cast<TComboBox*>(focus)) line += " text=" + Word(combo->Text());
    // A list's selected line, as it reads.
    if (auto* list = dynamic_cast<TCustomListBox*>(focus); list && list->ItemIndex() >= 0 &&
                                                           list->ItemIndex() < list->Items().Count())
        line += " text=" + Word(list->Items()[list->ItemIndex()]);
    // The focused tree's selected row and its depth (the root's is 0).
    if (auto* tree = dynamic_cast<TTreeView*>(focus)) {
        const TTreeNode* chosen = tree->Selected();
        line += " treeselected=" + (chosen != nullptr ? Word(chosen->Text()) : std::string("-")) +
                " treelevel=" + std::to_string(chosen != nullptr ? chosen->Level() : -1);
    }
    if (frmFrame != nullptr) {
        line += " caption=" + Word(frmFrame->Caption());
        // Still starting: the module of the command line, the recovery and welcome questions.
        line += std::string(" startup=") + (frmFrame->StartUpPending || frmFrame->StartUpRunning ? "1" : "0");
    }
    // What Undo and Redo would take back or give back: the steps on each stack.
    if (g_pUndoManager != nullptr)
        line += " undo=" + std::to_string(g_pUndoManager->GetUndoCount()) + "," +
                std::to_string(g_pUndoManager->GetRedoCount());
    std::string modal;
    if (Application != nullptr)
        for (TCustomForm* form : Application->ModalForms()) modal += (modal.empty() ? "" : ",") + NameOf(form);
    line += " modal=" + (modal.empty() ? std::string("-") : modal);
    TCustomForm* activeForm = Screen != nullptr ? Screen->ActiveForm() : nullptr;
    if (const TCustomForm* active = activeForm) {
        std::string buttons, tabs;
        ButtonsOf(active, buttons, tabs);
        line += " buttons=" + (buttons.empty() ? std::string("-") : buttons);
        line += " toolrows=" + std::to_string(ToolBarRows(active));
        line += " tabs=" + (tabs.empty() ? std::string("-") : tabs);
        std::string pages;
        PagesOf(active, pages);
        line += " pages=" + (pages.empty() ? std::string("-") : pages);
        std::string checks;
        ChecksOf(active, checks);
        line += " checks=" + (checks.empty() ? std::string("-") : checks);
        // Escape presses the window's cancelling button.
        if (active->CancelButton() != nullptr) line += " cancelkey=1";
        if (const TControl* cancel = CancelOf(active)) {
            const TPoint at = cancel->ClientToScreen(TPoint{cancel->Width() / 2, cancel->Height() / 2});
            line += " cancel=" + std::to_string(at.X) + "," + std::to_string(at.Y);
        }
        std::string layout;
        for (const std::string& fault : LayoutFaults(*active)) layout += (layout.empty() ? "" : ";") + Word(fault);
        line += " layout=" + (layout.empty() ? std::string("-") : layout);
        // The tool bars of an editor window over the main one, as " toolbuttons" gives the main window's.
        if (active != frmFrame) {
            std::string tools;
            ToolButtonsOf(active, tools);
            line += " windowtools=" + (tools.empty() ? std::string("-") : tools);
        }
    }
    if (auto* inventory = dynamic_cast<TdlgInventory*>(activeForm)) {
        line += NodesOf("inventorynodes", inventory->tvItems) + RectOf("helmet", inventory->imHelmet);
        line += std::string(" helmetheld=") + (inventory->Rules().SlotEntry(inventory::kHead) != nullptr ? "1" : "0");
        const TKRContainer* work = inventory->WorkContainer();
        if (work != nullptr && work->Items) line += " backpack=" + std::to_string(work->Items->size());
    }
    line += ProgressOf();
    // A wizard's page; the store wizard's blueprint rows.
    if (auto* wizard = dynamic_cast<TdlgWizard*>(activeForm))
        line += " wizardpage=" + std::to_string(wizard->GetCurrentPage());
    if (auto* store = dynamic_cast<TdlgStoreSetupWizard*>(activeForm))
        line += NodesOf("storenodes", store->StoreSelect->tvStandard) +
                NodesOf("keepernodes", store->ShopkeeperSelect->tvStandard);
    // The plot wizard's page, a blueprint chooser's rows, the plot step's cast type and the member
    // list shown beside it.
    if (auto* plot = dynamic_cast<TdlgPlotWizard*>(activeForm))
        line += " plotpage=" + std::to_string(plot->CurrentPage());
    if (auto* chooser = dynamic_cast<TdlgResourceSelection*>(activeForm))
        line += NodesOf("choosernodes", chooser->tvStandard);
    if (auto* step = dynamic_cast<TdlgPlotNodeWizard*>(activeForm)) {
        line += RectOf("casttype", step->cbCastType) + " casttypetext=" + Word(step->cbCastType->Text());
        std::string shown = "-";
        for (TComboBox* list : {step->cbCreatures, step->cbDoors, step->cbPlaceables})
            if (list->Showing()) {
                shown = NameOf(list);
                line += RectOf("castlistrect", list);
            }
        line += " castlist=" + shown;
    }
    // The journal's rows, the one selected and its name box.
    if (auto* journal = dynamic_cast<TdlgJournalEditor*>(activeForm)) {
        const TTreeNode* chosen = journal->tvMain->Selected();
        const TTreeNode* root = journal->tvMain->Items().GetFirstNode();
        line += NodesOf("journalnodes", journal->tvMain) + RectOf("journalname", journal->eCatName) +
                " journalselected=" + (chosen != nullptr ? Word(chosen->Text()) : std::string("-")) +
                " journalcategories=" + std::to_string(root != nullptr ? root->Count() : 0);
    }
    // The Conversation Test's page: the speaker's tag, the line spoken and the options below it.
    if (auto* test = dynamic_cast<TdlgConversationTest*>(activeForm)) {
        std::string options;
        for (const TLabel* option : test->OptionLabels()) {
            if (!option->Showing()) continue;
            const TPoint at = option->ClientToScreen(TPoint{option->Width() / 2, option->Height() / 2});
            options += (options.empty() ? "" : ";") + Field(option->Caption()) + "@" + std::to_string(at.X) + "," +
                       std::to_string(at.Y);
        }
        line += " convspeaker=" + Word(test->lPortrait->Caption()) + " convline=" + Word(test->lCurrentText->Caption()) +
                " convoptions=" + (options.empty() ? std::string("-") : options);
    }
    line += MenusOf(frmFrame);
    line += " windowbuttons=" + ShownItems(ActiveWindowButtons());
    // A message box's text, its lines split by '|'.
    if (const UString shown = ShownMessageText(); !shown.empty()) {
        std::string text = plat::rtl::ToUtf8(shown);
        std::replace(text.begin(), text.end(), '\n', '|');
        line += " messagetext=" + Word(text);
    }
    line += " tooltip=" + Word(ShownToolTip());
    // " boxtext=..." : the text of the message box on the screen, '-' when none.
    line += " boxtext=" + Word(ShownMessageBoxText());
    // What the clipboard holds: its kind, its count and where its first object stood.
    if (frmFrame != nullptr && frmFrame->ClipBoard != nullptr) {
        const TMainClipBoard& clip = *frmFrame->ClipBoard;
        char held[120];
        const Vector at = clip.Objects.empty() || !clip.Objects.front() ? Vector{} : clip.Objects.front()->Position;
        std::snprintf(held, sizeof held, " clipboard=%d,%zu,%zu,%.3f,%.3f", static_cast<int>(clip.Terrain),
                      clip.Objects.size(), clip.Tiles.size(), at.x, at.y);
        line += held;
    }
    // The lines of the messages pane, where commands say what they did, and the last of them.
    if (frmFrame != nullptr && frmFrame->mMessages != nullptr) {
        const int count = frmFrame->mMessages->Lines().Count();
        line += " messages=" + std::to_string(count);
        if (count > 0) line += " lastmessage=" + Word(frmFrame->mMessages->Lines()[count - 1]);
    }
    if (frmFrame != nullptr) {
        std::string tools;
        ToolButtonsOf(frmFrame, tools);
        line += " toolbuttons=" + (tools.empty() ? std::string("-") : tools);
    }
    if (frmFrame != nullptr) line += RectOf("toolbars", frmFrame->ctlbFrame);
    // The centre of the instance search's first result, once it lists one, in its window's
    // client area.
    if (dlgFindInstance != nullptr && dlgFindInstance->lvResults->Showing() &&
        dlgFindInstance->lvResults->Items().Count() > 0) {
        const TRect row = dlgFindInstance->lvResults->Items().Item(0)->DisplayRect();
        const TPoint at = dlgFindInstance->lvResults->ClientToScreen(TPoint{row.Left + 30, (row.Top + row.Bottom) / 2});
        const TPoint origin = dlgFindInstance->ClientToScreen(TPoint{0, 0});
        line += " result=" + std::to_string(at.X - origin.X) + "," + std::to_string(at.Y - origin.Y);
    }
    if (dlgFindInstance != nullptr && dlgFindInstance->Showing())
        line += std::string(" searching=") + (dlgFindInstance->bSearch->Enabled() ? "0" : "1");
    if (frmFrame != nullptr && frmFrame->fraInventory != nullptr) {
        TTreeView* contents = frmFrame->fraInventory->tvMain;
        line += RectOf("contents", contents) + NodesOf("items", contents) + KindsOf(*frmFrame->fraInventory);
        if (contents != nullptr && contents->Selected() != nullptr)
            line += " itemselected=" + Word(contents->Selected()->Text());
    }
    if (frmFrame != nullptr && frmFrame->fraPalettes != nullptr) {
        TTreeView* palette = frmFrame->fraPalettes->GetActiveTreeView();
        line += RectOf("palette", palette) + NodesOf("nodes", palette) +
                RectOf("creaturebutton", frmFrame->fraPalettes->tbCreatures) +
                RectOf("triggerbutton", frmFrame->fraPalettes->tbTriggers) +
                RectOf("encounterbutton", frmFrame->fraPalettes->tbEncounters);
        // The leaf the palette shows chosen, wherever the keyboard is.
        const TTreeNode* chosen = palette != nullptr ? palette->Selected() : nullptr;
        line += " palettechosen=" + (chosen != nullptr ? Word(chosen->Text()) : std::string("-"));
    }
    TfrmViewerArea* viewer = frmFrame != nullptr ? frmFrame->AreaViewer : nullptr;
    if (viewer == nullptr) return line + " viewer=-\n";
    line += RectOf("view", viewer->GLPanel);
    char camera[160];
    std::snprintf(camera, sizeof camera, " camera=%.3f,%.3f,%.3f,%.3f,%.3f,%.3f mode=%d", viewer->CameraLookAt.x,
                  viewer->CameraLookAt.y, viewer->CameraLookAt.z, viewer->CameraDistance, viewer->CameraYaw,
                  viewer->CameraPitch, static_cast<int>(viewer->EditMode));
    line += camera;
    line += std::string(" still=") + (viewer->Still() ? "1" : "0");
    // Where the last paint failed, as the view marks it.
    if (viewer->FailureMarkerSet) {
        std::snprintf(camera, sizeof camera, " marker=%.1f,%.1f", viewer->FailureMarker.x, viewer->FailureMarker.y);
        line += camera;
    } else {
        line += " marker=-";
    }
    // The camera strip's buttons under the view, where they are drawn.
    if (viewer->pCameraControls != nullptr && viewer->pCameraControls->Showing()) {
        std::string strip;
        for (int i = 0; i < viewer->pCameraControls->ControlCount(); ++i) {
            const TControl* button = viewer->pCameraControls->Controls(i);
            const TPoint at = button->ClientToScreen(TPoint{button->Width() / 2, button->Height() / 2});
            strip += (strip.empty() ? "" : ";") + NameOf(button) + "|" + std::to_string(at.X) + "," + std::to_string(at.Y);
        }
        line += " strip=" + (strip.empty() ? std::string("-") : strip);
    }
    line += " selected=" + std::to_string(viewer->SelectionList.size());
    line += " refreshed=" + std::to_string(viewer->RefreshCount);
    // Which area the view shows, and whether it holds changes not saved yet.
    if (viewer->Area != nullptr) {
        std::string area = CExoString(viewer->Area->ResRef).Text();
        for (char& c : area) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        line += " area=" + area;
    }
    line += std::string(" areamodified=") + (viewer->IsModified() ? "1" : "0");
    uint64_t digest = 1469598103934665603ull;  // FNV-1a over the terrain code grid
    if (viewer->Area != nullptr)
        for (int16_t code : viewer->Area->m_lCodeGrid) digest = (digest ^ static_cast<uint16_t>(code)) * 1099511628211ull;
    line += " terrain=" + std::to_string(digest);
    // Each tile's model, row by row from the area's origin, and where the last creature stands.
    if (viewer->Area != nullptr) {
        std::string tiles;
        for (int32_t row = 0; row < viewer->Area->Height; ++row)
            for (int32_t column = 0; column < viewer->Area->Width; ++column) {
                const TAreaTile* tile = viewer->Area->GetTile(row, column);
                tiles += (tiles.empty() ? "" : ",") + std::string(tile != nullptr ? tile->m_sModel : "-");
            }
        line += " tiles=" + (tiles.empty() ? std::string("-") : tiles);
    }
    if (viewer->InstanceFile) {
        line += " triggers=" + std::to_string(viewer->InstanceFile->TriggerList.size());
        const std::pair<const char*, const TInstanceList*> kinds[] = {
            {"creature", &viewer->InstanceFile->CreatureList},   {"door", &viewer->InstanceFile->DoorList},
            {"encounter", &viewer->InstanceFile->EncounterList}, {"item", &viewer->InstanceFile->ItemList},
            {"placeable", &viewer->InstanceFile->PlaceableList}, {"sound", &viewer->InstanceFile->SoundList},
            {"store", &viewer->InstanceFile->StoreList},         {"trigger", &viewer->InstanceFile->TriggerList},
            {"waypoint", &viewer->InstanceFile->WaypointList}};
        std::string placed, counts;
        for (const auto& [kind, list] : kinds) {
            counts += (counts.empty() ? "" : ";") + std::string(kind) + ":" + std::to_string(list->size());
            if (list->empty() || !list->front()) continue;
            char at[120];
            std::snprintf(at, sizeof at, "%s@%.3f,%.3f", kind, list->front()->Position.x, list->front()->Position.y);
            placed += (placed.empty() ? "" : ";") + std::string(at);
        }
        line += " placed=" + (placed.empty() ? std::string("-") : placed) + " counts=" + counts;
        // What the view's menu changes of those objects: a door's or placeable's animation, a
        // sound's playing in the editor.
        std::string states;
        const auto first = [](const TInstanceList& list) { return list.empty() ? nullptr : list.front().get(); };
        if (TKRBase* door = first(viewer->InstanceFile->DoorList); door != nullptr && door->AsDoor() != nullptr)
            states += "door:" + std::to_string(door->AsDoor()->AnimationState) + ";";
        if (TKRBase* thing = first(viewer->InstanceFile->PlaceableList);
            thing != nullptr && thing->AsPlaceable() != nullptr)
            states += "placeable:" + std::to_string(thing->AsPlaceable()->AnimationState) + ";";
        if (TKRBase* sound = first(viewer->InstanceFile->SoundList); sound != nullptr && sound->AsSound() != nullptr)
            states += std::string("sound:") + (sound->AsSound()->GetPlayInToolset() ? "1" : "0");
        line += " states=" + (states.empty() ? std::string("-") : states);
        const TInstanceList& creatures = viewer->InstanceFile->CreatureList;
        line += " creatures=" + std::to_string(creatures.size());
        if (!creatures.empty() && creatures.back()) {
            char at[80];
            const Vector position = creatures.back()->Position;
            std::snprintf(at, sizeof at, " creature=%.3f,%.3f", position.x, position.y);
            line += at;
            // The blueprint it was placed from.
            if (TKRCreatureInstance* creature = creatures.back()->AsCreature())
                line += " creatureblueprint=" + Word(CExoString(creature->TemplateResRef).Text());
            // Its facing, to the last digit a float holds: an undo gives it back exactly.
            const Quaternion facing = creatures.back()->Orientation;
            std::snprintf(at, sizeof at, " facing=%.9g,%.9g,%.9g,%.9g", facing.w, facing.x, facing.y, facing.z);
            line += at;
            // Its visual scale along X, Y and Z, likewise.
            float transform[kVisualTransformCount];
            creatures.back()->GetVisualTransform(transform);
            std::snprintf(at, sizeof at, " creaturescale=%.9g,%.9g,%.9g", transform[kVisualScaleX],
                          transform[kVisualScaleY], transform[kVisualScaleZ]);
            line += at;
        }
    }
    return line + "\n";
}

}  // namespace

StateReport::StateReport() {
    request_ = DescriptorFrom("KR_STATE_REQUEST_FD");
    report_ = DescriptorFrom("KR_STATE_REPORT_FD");
    if (request_ < 0 || report_ < 0) return;
    fcntl(request_, F_SETFL, fcntl(request_, F_GETFL) | O_NONBLOCK);
    // Answered in every event loop, also while a pop-up menu or a message box runs its own.
    watch_ = std::make_unique<ReadWatch>(request_, [this] { Answer(); });
    // A mark the test sent through the display after its input is answered like a request, once
    // that input has been handled: what the line says is what the input did. Only here, for a
    // test, does the mark's pointer button mean anything.
    marks_ = std::make_unique<plat::ui::InputMarkWatch>([this](long) { Write(Line()); });
}

StateReport::~StateReport() = default;

void StateReport::Answer() {
    char requests[64];
    const ssize_t count = read(request_, requests, sizeof requests);
    if (count == 0) watch_->Stop();  // the other end has gone
    for (ssize_t i = 0; i < count; ++i) Write(Line());
}

void StateReport::Write(const std::string& line) {
    // The reader takes whole lines; a line cut short by a full pipe is finished.
    for (size_t done = 0; done < line.size();) {
        const ssize_t n = write(report_, line.data() + done, line.size() - done);
        if (n < 0) return;
        done += static_cast<size_t>(n);
    }
}
