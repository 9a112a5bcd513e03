// The state report: when the environment names a request and a report descriptor
// (KR_STATE_REQUEST_FD, KR_STATE_REPORT_FD), every byte read from the first is answered with one
// line on the second saying what cannot be seen from outside the program: the active form and
// control, the open modal forms, where the active form's buttons, clickable panels and tabs are
// and how many rows its tool bars take, the current viewer's camera, edit mode, how many objects
// it has selected and whether it is still (no frame due), a digest of its area's terrain, its
// tiles' models, its creatures and how many triggers it holds, and of an active inventory editor
// its palette's rows, its helmet slot and whether it holds an item, and its backpack's size. It
// only reads; the real-input tests drive the program through the display server and read these
// lines beside what the server shows.
#include "statereport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "frame/frame.h"
#include "frame/dlgfindinstance.h"
#include "frame/framaininventory.h"
#include "frame/framainpalette.h"
#include "item/dlginventory.h"
#include "module/area.h"
#include "module/areatile.h"
#include "objects/placedbase.h"
#include "plat/ui/bars.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/glhost.h"
#include "plat/ui/listview.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/tabhit.h"
#include "plat/ui/treeview.h"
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

std::string Word(const UString& text) {
    std::string word = plat::rtl::ToUtf8(text);
    for (char& c : word)
        if (c == ' ' || c == ';' || c == '@' || c == '\n' || c == '\t') c = '_';
    return word.empty() ? std::string("-") : word;
}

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

// " buttons=name@x,y;..." : the centre of every shown button of the form, and of every panel
// that takes a click (a colour swatch), by its name; " tabs=name@x,y;..." : the centre of the tab
// of every page of the form's shown page controls, by the page's name.
void ButtonsOf(const TWinControl* parent, std::string& buttons, std::string& tabs) {
    if (const auto* pages = dynamic_cast<const TPageControl*>(parent))
        for (int i = 0; i < pages->PageCount(); ++i) {
            int x = 0, y = 0;
            if (TabCentreOnScreen(*pages, i, x, y))
                tabs += (tabs.empty() ? "" : ";") + NameOf(pages->Pages(i)) + "@" + std::to_string(x) + "," +
                        std::to_string(y);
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

std::string Line() {
    std::string line = "state";
    line += " form=" + NameOf(Screen != nullptr ? Screen->ActiveForm() : nullptr);
    TWinControl* focus = Screen != nullptr ? Screen->ActiveControl() : nullptr;
    line += " focus=" + NameOf(focus) + RectOf("focusrect", focus);
    if (focus != nullptr) line += std::string(" focuskind=") + focus->ClassName();
    if (auto* edit = dynamic_cast<TCustomEdit*>(focus)) line += " text=" + Word(edit->Text());
    if (frmFrame != nullptr) line += " caption=" + Word(frmFrame->Caption());
    std::string modal;
    if (Application != nullptr)
        for (TCustomForm* form : Application->ModalForms()) modal += (modal.empty() ? "" : ",") + NameOf(form);
    line += " modal=" + (modal.empty() ? std::string("-") : modal);
    if (const TCustomForm* active = Screen != nullptr ? Screen->ActiveForm() : nullptr) {
        std::string buttons, tabs;
        ButtonsOf(active, buttons, tabs);
        line += " buttons=" + (buttons.empty() ? std::string("-") : buttons);
        line += " toolrows=" + std::to_string(ToolBarRows(active));
        line += " tabs=" + (tabs.empty() ? std::string("-") : tabs);
    }
    if (auto* inventory = dynamic_cast<TdlgInventory*>(Screen != nullptr ? Screen->ActiveForm() : nullptr)) {
        line += NodesOf("inventorynodes", inventory->tvItems) + RectOf("helmet", inventory->imHelmet);
        line += std::string(" helmetheld=") + (inventory->Rules().SlotEntry(inventory::kHead) != nullptr ? "1" : "0");
        const TKRContainer* work = inventory->WorkContainer();
        if (work != nullptr && work->Items) line += " backpack=" + std::to_string(work->Items->size());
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
    if (frmFrame != nullptr && frmFrame->fraInventory != nullptr)
        line += RectOf("contents", frmFrame->fraInventory->tvMain) + NodesOf("items", frmFrame->fraInventory->tvMain);
    if (frmFrame != nullptr && frmFrame->fraPalettes != nullptr) {
        TTreeView* palette = frmFrame->fraPalettes->GetActiveTreeView();
        line += RectOf("palette", palette) + NodesOf("nodes", palette) +
                RectOf("creaturebutton", frmFrame->fraPalettes->tbCreatures) +
                RectOf("triggerbutton", frmFrame->fraPalettes->tbTriggers);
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
    line += " selected=" + std::to_string(viewer->SelectionList.size());
    line += " refreshed=" + std::to_string(viewer->RefreshCount);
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
        const TInstanceList& creatures = viewer->InstanceFile->CreatureList;
        line += " creatures=" + std::to_string(creatures.size());
        if (!creatures.empty() && creatures.back()) {
            char at[80];
            const Vector position = creatures.back()->Position;
            std::snprintf(at, sizeof at, " creature=%.3f,%.3f", position.x, position.y);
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
    timer_ = new TTimer(nullptr);
    timer_->SetInterval(20);
    timer_->OnTimer = [this](plat::rtl::TObject*) { Answer(); };
}

StateReport::~StateReport() {
    if (timer_ != nullptr) timer_->Free();
}

void StateReport::Answer() {
    char requests[64];
    const ssize_t count = read(request_, requests, sizeof requests);
    for (ssize_t i = 0; i < count; ++i) {
        const std::string line = Line();
        if (write(report_, line.data(), line.size()) < 0) return;
    }
}
