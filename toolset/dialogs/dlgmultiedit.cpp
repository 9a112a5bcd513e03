/*
 * Builds a tabbed dialog that edits several placed objects together, with one frame filling each
 * page. The constructor creates the controls, localises them and then initialises the frames.
 * After that the caller hands over the objects one at a time through AddObject, which passes each
 * to all six frames. The dialog keeps no object list of its own: when OK is clicked, each frame
 * writes to the objects it was given, while Cancel only ends the dialog with its modal result.
 */
#include "dialogs/dlgmultiedit.h"

#include "dialogs/frasituatedadvanced.h"
#include "dialogs/frasituatedbasic.h"
#include "dialogs/frasituateddesc.h"
#include "dialogs/frasituatedlock.h"
#include "dialogs/frasituatedscripts.h"
#include "dialogs/situatedframes_internal.h"
#include "objects/situated.h"
#include "services/localize.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

constexpr uint32_t kDoorsCaption = 7302;
constexpr uint32_t kPlaceablesCaption = 7691;

enum Tag : int { kTagForm = 1, kTagBasic, kTagAdvanced, kTagScripts, kTagDescription, kTagLock, kTagComments, kTagOK, kTagCancel };
// Indexed by Tag, so the rows must follow the order of the enum: kTagOK is 8 and picks the row
// that starts with 5197. Row 0 only fills the place below the first tag, and controls tagged -1
// have no row.
const LocalizationEntry kMultiEditorTable[] = {
    {-1, -1, -1},   {kDoorsCaption, -1, -1}, {7119, -1, -1},    {7120, -1, -1},   {7209, -1, -1},
    {7268, -1, -1}, {7682, -1, -1},          {7094, -1, -1},    {5197, 7205, 7206}, {67, 7207, 7208},
};

template <class Frame> Frame* PlaceFrame(Frame* frame, TWinControl* parent, const char* name) {
    frame->SetName(name);
    frame->SetParent(parent);
    frame->SetAlign(alClient);
    return frame;
}

}  // namespace

TdlgSituatedMultiEditor::TdlgSituatedMultiEditor(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgSituatedMultiEditor");
    SetCaption(u"Door Properties");
    SetTag(kTagForm);
    SetPosition(poMainFormCenter);
    SetClientWidth(520);
    SetClientHeight(560);

    pBottomButtons = New<TPanel>(this, this, "pBottomButtons");
    pBottomButtons->SetTag(-1);
    pBottomButtons->SetCaption(u"");
    pBottomButtons->SetAlign(alBottom);
    pBottomButtons->SetHeight(40);
    pBottomButtons->SetBevelOuter(bvNone);
    bOK = New<TButton>(this, pBottomButtons, "bOK");
    bOK->SetTag(kTagOK);
    bOK->SetCaption(u"OK");
    bOK->SetDefault(true);
    bOK->SetModalResult(mrOk);
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bCancel = New<TButton>(this, pBottomButtons, "bCancel");
    bCancel->SetTag(kTagCancel);
    bCancel->SetCaption(u"Cancel");
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);

    pcMain = New<TPageControl>(this, this, "pcMain");
    pcMain->SetTag(-1);
    pcMain->SetAlign(alClient);
    auto page = [this](const char* name, int tag) {
        TTabSheet* sheet = New<TTabSheet>(this, pcMain, name);
        sheet->SetPageControl(pcMain);
        sheet->SetTag(tag);
        return sheet;
    };
    tsBasic = page("tsBasic", kTagBasic);
    tsAdvanced = page("tsAdvanced", kTagAdvanced);
    tsScripts = page("tsScripts", kTagScripts);
    tsDescription = page("tsDescription", kTagDescription);
    tsLock = page("tsLock", kTagLock);
    tsComments = page("tsComments", kTagComments);
    fraSituatedBasic1 = PlaceFrame(new TfraSituatedBasic(this), tsBasic, "fraSituatedBasic1");
    fraSituatedAdvanced1 = PlaceFrame(new TfraSituatedAdvanced(this), tsAdvanced, "fraSituatedAdvanced1");
    fraSituatedScripts1 = PlaceFrame(new TfraSituatedScripts(this), tsScripts, "fraSituatedScripts1");
    fraSituatedDesc1 = PlaceFrame(new TfraSituatedDesc(this), tsDescription, "fraSituatedDesc1");
    fraSituatedLock1 = PlaceFrame(new TfraSituatedLock(this), tsLock, "fraSituatedLock1");
    fraSituatedComments1 = PlaceFrame(new TfraSituatedComments(this), tsComments, "fraSituatedComments1");

    Localize();
    fraSituatedBasic1->Initialize();
    fraSituatedAdvanced1->Initialize();
    // Starts with kind 0, the doors' event rows, to match the door caption; AddObject changes both
    // when a placeable arrives.
    fraSituatedScripts1->SetObjectKind(0);
    fraSituatedDesc1->Initialize();
    fraSituatedLock1->Initialize();
    fraSituatedComments1->Initialize();
    pcMain->SetActivePage(tsBasic);
}

void TdlgSituatedMultiEditor::Localize() { LocalizeControls(this, kMultiEditorTable); }

void TdlgSituatedMultiEditor::AddObject(TKRSituated* object) {
    if (object == nullptr) return;
    // The switch goes one way and comes before the frames get the object, so the script rows
    // already fit it. Two doors keep kind 0; a door followed by a placeable ends with kind 1, and
    // later doors do not switch it back.
    if (object->AsPlaceable() != nullptr) {
        fraSituatedScripts1->SetObjectKind(1);
        SetCaption(Tlk(kPlaceablesCaption));
    }
    fraSituatedBasic1->AddObject(object);
    fraSituatedAdvanced1->AddObject(object);
    fraSituatedScripts1->AddObject(object);
    fraSituatedDesc1->AddObject(object);
    fraSituatedLock1->AddObject(object);
    fraSituatedComments1->AddObject(object);
}

// Runs in addition to the button's mrOk result. The frames work through the objects they were
// given earlier, so the caller must keep those alive until the dialog has closed.
void TdlgSituatedMultiEditor::bOKClick(TObject*) {
    fraSituatedBasic1->ApplyToObjects();
    fraSituatedAdvanced1->ApplyToObjects();
    fraSituatedScripts1->ApplyToObjects();
    fraSituatedDesc1->ApplyToObjects();
    fraSituatedLock1->ApplyToObjects();
    fraSituatedComments1->ApplyToObjects();
}
