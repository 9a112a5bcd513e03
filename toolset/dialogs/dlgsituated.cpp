/*
 * Edits the properties all situated objects share, on tabbed pages beside a live 3D preview.
 * LoadFromObject and SaveToObject hand the object to the page frames, while the trap page and the
 * current hit points are handled here. The conversation box can start a separate editor and then
 * refreshes its list. The preview runs from FormShow to FormClose on an idle handler, and its
 * mouse handlers move the object or the camera and repaint at once. PreviewObject may be null, so
 * code that uses it has to test it first.
 */
#include "dialogs/dlgsituated.h"

#include <cmath>
#include <initializer_list>

#include "build/reseditor.h"
#include "dialogs/dialoghost.h"
#include "dialogs/frasituatedadvanced.h"
#include "dialogs/frasituatedbasic.h"
#include "dialogs/frasituateddesc.h"
#include "dialogs/frasituatedlock.h"
#include "dialogs/frasituatedscripts.h"
#include "dialogs/frmtrap.h"
#include "dialogs/situatedframes_internal.h"
#include "exobase/c2da.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "objects/situated.h"
#include "panels/veyrapanel.h"
#include "plat/gl/context.h"
#include "services/helpwindow.h"
#include "services/numberentry.h"
#include "veymath/angles.h"
#include "veymath/geometry.h"
#include "veyra/render/frameclock.h"
#include "veyra/scene/camera.h"
#include "veyra/scene/gob.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

// Indexes into TKRSituated::Scripts.
constexpr int kOnDisarmScript = 3;
constexpr int kOnTrapTriggeredScript = 9;

// Limits that the exit handlers put on typed numbers: hit points from 1 to 10000, saves from 0 to
// 250.
constexpr int16_t kMinHP = 1, kMaxHP = 10000;
constexpr int16_t kMaxSave = 250;
// The largest value of int16_t, the type SaveToObject casts the current hit points to.
constexpr int kMaxCurrentHP = 32767;

// The camera starts on the positive y side and looks towards the plane y = 0, the one PickPoint
// uses. WheelCameraY relies on this: a larger y means farther away.
const Vector kPreviewEye{0.0f, 8.0f, 4.0f};
const Vector kPreviewTarget{0.0f, 0.0f, 1.5f};

float Sign(float value) { return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f; }

// Builds a quaternion in the order w, x, y, z from half the angle. A quarter turn about z gives
// about (0.707, 0, 0, 0.707). The axis must have length 1, or the result is not a unit quaternion.
Quaternion AxisRotation(const Vector& unitAxis, float angle) {
    const float s = std::sin(angle / 2.0f);
    return {std::cos(angle / 2.0f), unitAxis.x * s, unitAxis.y * s, unitAxis.z * s};
}

// Joins a new sheet to the page control. Pages appear in the order of these calls, so the calls in
// the constructor set the tab order.
TTabSheet* NewPage(TForm* form, TPageControl* pages, const char* name, const char16_t* caption) {
    TTabSheet* sheet = New<TTabSheet>(form, pages, name);
    sheet->SetPageControl(pages);
    sheet->SetTag(-1);
    sheet->SetCaption(caption);
    return sheet;
}

// Returns the frame it was given, with its own type, so that creating, placing and storing a frame
// fit in one statement.
template <class Frame> Frame* PlaceFrame(Frame* frame, TWinControl* parent, const char* name) {
    frame->SetName(name);
    frame->SetParent(parent);
    frame->SetAlign(alClient);
    return frame;
}

}  // namespace

namespace situated_preview {

// Finds where a view ray meets the plane y = 0, so mouse movement can be measured in scene units.
// The direction need not have length 1, as it only supplies a second point on the line: from (0,
// 8, 4) along (0, -8, -2.5) the result is (0, 0, 1.5).
Vector PickPoint(const Vector& eye, const Vector& direction) {
    const Vector far(eye.x + direction.x, eye.y + direction.y, eye.z + direction.z);
    return IntersectLinePlane(Vector(0.0f, 1.0f, 0.0f), 0.0f, eye, far);
}

// Turns the object by one fixed step per call, about one axis: the larger movement picks the axis
// and only its sign counts. With dx 0.3 and dz -0.1 the object turns by -kTurnStep; with the
// values swapped it pitches. Equal amounts count as a turn.
Quaternion DragRotation(const Quaternion& q, float dx, float dz) {
    if (dz != 0.0f && std::fabs(dz) > std::fabs(dx))
        return Quaternion::Multiply(AxisRotation(Vector(1.0f, 0.0f, 0.0f), Sign(dz) * kPitchStep), q);
    // Reached with dx at zero only when dz is zero too, so no movement leaves the orientation as
    // it was.
    if (dx == 0.0f) return q;
    // This is the object's own z axis in scene coordinates, the third column of the rotation
    // matrix of q. For the identity (1, 0, 0, 0) it is (0, 0, 1). Turning about it keeps a pitched
    // object spinning around its own upright axis, whereas the pitch above uses the fixed x axis.
    const Vector up = Vector(2.0f * (q.x * q.z + q.y * q.w), 2.0f * (q.y * q.z - q.x * q.w),
                             1.0f - 2.0f * (q.x * q.x + q.y * q.y))
                          .Normalized();
    return Quaternion::Multiply(AxisRotation(up, -Sign(dx) * kTurnStep), q);
}

// Scrolling down moves the camera away without a limit. Scrolling up brings it closer but stops at
// kNearestCameraY, so it cannot pass through the object's plane as long as that constant is
// positive.
float WheelCameraY(float y, bool down) {
    if (down) return y + kWheelStep;
    const float next = y - kWheelStep;
    return next < kNearestCameraY ? kNearestCameraY : next;
}

}  // namespace situated_preview

// The order of the steps matters: controls and frames are created first, then the dialog's
// handlers replace those on the frames, then the frames are initialized, and the trap frame comes
// last because InitFrames and the script list need it. The preview object is not built until the
// form is shown.
TdlgSituatedEdit::TdlgSituatedEdit(plat::rtl::TComponent* owner, bool copyMode, CResRef blueprintResRef,
                                   plat::gl::Context* shareContext)
    : TForm(owner) {
    SetName("dlgSituatedEdit");
    SetCaption(u"Situated Object Properties");
    SetTag(-1);
    SetPosition(poMainFormCenter);
    SetClientWidth(780);
    SetClientHeight(560);
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnPaint = [this](TObject* s) { FormPaint(s); };

    pButtons = New<TPanel>(this, this, "pButtons");
    pButtons->SetTag(-1);
    pButtons->SetCaption(u"");
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(40);
    pButtons->SetBevelOuter(bvNone);
    bDefaults = New<TButton>(this, pButtons, "bDefaults");
    bDefaults->SetTag(-1);
    bDefaults->SetCaption(u"Defaults");
    bDefaults->SetVisible(false);
    bOK = New<TButton>(this, pButtons, "bOK");
    bOK->SetTag(-1);
    bOK->SetCaption(u"OK");
    bOK->SetDefault(true);
    bCancel = New<TButton>(this, pButtons, "bCancel");
    bCancel->SetTag(-1);
    bCancel->SetCaption(u"Cancel");
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);

    vpAppearance = new TVeyraPanel(this);
    vpAppearance->SetName("vpAppearance");
    vpAppearance->SetParent(this);
    vpAppearance->SetTag(-1);
    vpAppearance->SetAlign(alRight);
    vpAppearance->SetWidth(260);
    vpAppearance->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        vpAppearanceMouseDown(s, b, sh, x, y);
    };
    vpAppearance->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { vpAppearanceMouseMove(s, sh, x, y); };
    vpAppearance->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        vpAppearanceMouseUp(s, b, sh, x, y);
    };
    vpAppearance->OnMouseWheelDown = [this](TObject* s, TShiftState sh, TPoint p, bool& h) {
        vpAppearanceMouseWheelDown(s, sh, p, h);
    };
    vpAppearance->OnMouseWheelUp = [this](TObject* s, TShiftState sh, TPoint p, bool& h) {
        vpAppearanceMouseWheelUp(s, sh, p, h);
    };

    pcProperties = New<TPageControl>(this, this, "pcProperties");
    pcProperties->SetTag(-1);
    pcProperties->SetAlign(alClient);
    tsBasic = NewPage(this, pcProperties, "tsBasic", u"Basic");
    tsLock = NewPage(this, pcProperties, "tsLock", u"Lock");
    tsTrap = NewPage(this, pcProperties, "tsTrap", u"Trap");
    tsEvents = NewPage(this, pcProperties, "tsEvents", u"Events");
    tsAdvanced = NewPage(this, pcProperties, "tsAdvanced", u"Advanced");
    tsDescription = NewPage(this, pcProperties, "tsDescription", u"Description");
    tsComments = NewPage(this, pcProperties, "tsComments", u"Comments");

    // The frames are created with the form as owner and the tab sheet as parent, so the form
    // manages their lifetime and the sheet shows them.
    fraSituatedBasic1 = PlaceFrame(new TfraSituatedBasic(this), tsBasic, "fraSituatedBasic1");
    fraSituatedLock1 = PlaceFrame(new TfraSituatedLock(this), tsLock, "fraSituatedLock1");
    // The check box sits on the page itself, outside gbTrap. SetTrapEnabled disables the group,
    // and the box has to stay usable to switch the trap on again.
    xbTrapFlag = New<TCheckBox>(this, tsTrap, "xbTrapFlag");
    xbTrapFlag->SetTag(-1);
    xbTrapFlag->SetCaption(u"Is Trapped");
    xbTrapFlag->SetAlign(alTop);
    xbTrapFlag->OnClick = [this](TObject* s) { xbTrapFlagClick(s); };
    gbTrap = New<TGroupBox>(this, tsTrap, "gbTrap");
    gbTrap->SetTag(-1);
    gbTrap->SetCaption(u"Trap Settings");
    gbTrap->SetAlign(alClient);
    pTrap = New<TPanel>(this, gbTrap, "pTrap");
    pTrap->SetTag(-1);
    pTrap->SetCaption(u"");
    pTrap->SetBevelOuter(bvNone);
    pTrap->SetAlign(alClient);
    fraSituatedScripts1 = PlaceFrame(new TfraSituatedScripts(this), tsEvents, "fraSituatedScripts1");
    fraSituatedAdvanced1 = PlaceFrame(new TfraSituatedAdvanced(this), tsAdvanced, "fraSituatedAdvanced1");
    fraSituatedDesc1 = PlaceFrame(new TfraSituatedDesc(this), tsDescription, "fraSituatedDesc1");
    fraSituatedComments1 = PlaceFrame(new TfraSituatedComments(this), tsComments, "fraSituatedComments1");

    // The dialog's own rules on the basic page's numbers; the hardness is edited here.
    TfraSituatedBasic* basic = fraSituatedBasic1;
    for (TEdit* save : {basic->eFort, basic->eRef, basic->eWill}) {
        save->OnEnter = [this](TObject* s) { eEditUpDownEnter(s); };
        save->OnExit = [this](TObject* s) { eSaveExit(s); };
    }
    basic->eHP->OnEnter = [this](TObject* s) { eEditUpDownEnter(s); };
    basic->eHP->OnExit = [this](TObject* s) { eHPExit(s); };
    basic->eHardness->OnEnter = [this](TObject* s) { eEditUpDownEnter(s); };
    basic->eHardness->OnExit = [this](TObject* s) { eDCExit(s); };
    for (TControl* shown : std::initializer_list<TControl*>{basic->lHardness, basic->eHardness, basic->udHardness})
        shown->SetVisible(true);
    // These three events go through the dialog first. It adds the conversation editor and passes
    // the rest on to the frame's own handlers.
    TfraSituatedAdvanced* advanced = fraSituatedAdvanced1;
    advanced->cbConversation->OnChange = [this](TObject* s) { fraSituatedAdvanced1cbConversationChange(s); };
    advanced->bEditConversation->OnClick = [this](TObject* s) { fraSituatedAdvanced1bEditConversationClick(s); };
    advanced->bVariables->OnClick = [this](TObject* s) { fraSituatedAdvanced1bVariablesClick(s); };

    BlueprintResRef = CResRef();
    fraSituatedBasic1->Initialize();
    fraSituatedAdvanced1->Initialize();
    fraSituatedDesc1->Clear();
    fraSituatedLock1->Initialize();
    fraSituatedComments1->Initialize();
    AppearanceTable.reset();

    // Script names reach the trap frame through RefreshScriptLists, both when the frame asks for
    // them and from the listing below.
    Trap = new TfrmTrap(this, [this](plat::rtl::TStrings& names) { RefreshScriptLists(names); });
    PlaceFrame(Trap, pTrap, "frmTrap1");
    // Must follow the creation of the trap frame, since InitFrames uses Trap without testing it.
    InitFrames();
    pcProperties->SetActivePage(tsBasic);
    // Started only now that the trap frame exists; RefreshScriptLists ignores names that arrive
    // without one.
    ListResRefsToCallback([this](plat::rtl::TStrings& names) { RefreshScriptLists(names); }, kScriptType,
                          CExoString(""));

    // Sharing needs both contexts, so it is skipped if either is absent. It is done here, before
    // FormShow has the preview built and drawn in the panel's context.
    ShareContext = shareContext;
    if (ShareContext != nullptr && vpAppearance->Context() != nullptr)
        plat::gl::ShareLists(ShareContext, vpAppearance->Context());
    PreviewObject = nullptr;
    CopyMode = copyMode;
    BlueprintResRef = blueprintResRef;
    // Null when the owner is no DialogHost. The dialog still works then, but EditConversation
    // returns without opening an editor.
    Host = dynamic_cast<DialogHost*>(owner);
}

// The idle handler goes first, because it calls back into this form and draws the preview. Only
// then can the preview object and the table be released.
TdlgSituatedEdit::~TdlgSituatedEdit() {
    idle_.reset();
    DeletePreviewObject();
    if (AppearanceTable) AppearanceTable->Unload();
    AppearanceTable.reset();
}

// --- transfer -------------------------------------------------------------------------------------

void TdlgSituatedEdit::LoadFromObject(TKRSituated& object) {
    // Every page frame reads its own fields from the object. The trap page has no such call, so
    // its controls are filled one by one below, and SaveToObject has to write the same fields
    // back.
    fraSituatedBasic1->LoadFromObject(&object);
    fraSituatedAdvanced1->LoadFromObject(&object);
    fraSituatedScripts1->LoadFromObject(&object);
    fraSituatedDesc1->LoadFromObject(&object);
    fraSituatedLock1->LoadFromObject(&object);
    fraSituatedComments1->LoadFromObject(&object);

    xbTrapFlag->SetChecked(object.TrapFlag != 0);
    // The type is selected before UpdateTrapInfo, so that the information is worked out for this
    // object's trap.
    Trap->SelectTrapType(object.TrapType);
    Trap->UpdateTrapInfo();
    Trap->xbTrapDetectable->SetChecked(object.TrapDetectable != 0);
    Trap->udDetectionDC->SetPosition(object.TrapDetectDC);
    Trap->xbTrapDisarmable->SetChecked(object.TrapDisarmable != 0);
    Trap->xbTrapOneShot->SetChecked(object.TrapOneShot != 0);
    Trap->udDisarmDC->SetPosition(object.DisarmDC);
    Trap->cbOnDisarm->SetText(Wide(object.Scripts[kOnDisarmScript]));
    Trap->cbOnTrapTriggered->SetText(Wide(object.Scripts[kOnTrapTriggeredScript]));

    // Remembers how healthy the object is, so that changing its maximum keeps the proportion: 10
    // of 40 gives 0.25, and a new maximum of 60 is saved with 15 current. A maximum of zero or
    // less gives 0, which SaveToObject takes as "leave the current hit points alone".
    HitPointRatio = object.HP > 0 ? static_cast<float>(object.CurrentHP) / static_cast<float>(object.HP) : 0.0f;
    // Called outright and not left to the check box's click, so the trap controls match the flag
    // even when the check mark did not change.
    SetTrapEnabled(object.TrapFlag != 0);
}

// A trap type of no row of the trap table (nothing selected) stays as the object holds it.
void TdlgSituatedEdit::SaveToObject(TKRSituated& object) {
    fraSituatedBasic1->SaveToObject(&object);
    fraSituatedAdvanced1->SaveToObject(&object);
    fraSituatedScripts1->SaveToObject(&object);
    fraSituatedDesc1->SaveToObject(&object);
    fraSituatedLock1->SaveToObject(&object);
    fraSituatedComments1->SaveToObject(&object);

    object.TrapDetectable = Trap->xbTrapDetectable->Checked() ? 1 : 0;
    // The cast keeps only eight bits, so the range of the up-down control has to stay within 0 to
    // 255. The same holds for DisarmDC below.
    object.TrapDetectDC = static_cast<uint8_t>(Trap->udDetectionDC->Position());
    object.TrapDisarmable = Trap->xbTrapDisarmable->Checked() ? 1 : 0;
    object.DisarmDC = static_cast<uint8_t>(Trap->udDisarmDC->Position());
    object.TrapFlag = xbTrapFlag->Checked() ? 1 : 0;
    object.TrapOneShot = Trap->xbTrapOneShot->Checked() ? 1 : 0;
    const int trapType = Trap->SelectedTrapType();
    if (trapType >= 0) object.TrapType = static_cast<uint8_t>(trapType);
    object.Scripts[kOnDisarmScript] = ResRefOf(Trap->cbOnDisarm);
    object.Scripts[kOnTrapTriggeredScript] = ResRefOf(Trap->cbOnTrapTriggered);

    // Has to come after the basic frame has saved, because it scales the maximum hit points the
    // user has just entered.
    if (HitPointRatio > 0.0f) {
        const float scaled = static_cast<float>(object.HP) * HitPointRatio;
        // The limit is tested as a float, before the conversion to int, since converting an
        // out-of-range float is undefined. A ratio of 4 with 10000 hit points gives 40000 and is
        // stored as 32767.
        int current = scaled >= static_cast<float>(kMaxCurrentHP) ? kMaxCurrentHP : static_cast<int>(scaled);
        // The conversion drops the fraction, so 3 hit points at a ratio of 0.25 would give 0. An
        // object that had hit points left keeps at least 1.
        if (current <= 0) current = 1;
        object.CurrentHP = static_cast<int16_t>(current);
    }
}

// Clears the trap flag and disables the trap controls directly, for the same reason as in
// LoadFromObject, and then lets each page frame restore its own values.
void TdlgSituatedEdit::ResetToDefaults() {
    Trap->SetDefaults();
    xbTrapFlag->SetChecked(false);
    SetTrapEnabled(false);
    fraSituatedBasic1->ResetToDefaults();
    fraSituatedAdvanced1->ResetToDefaults();
    fraSituatedScripts1->ResetToDefaults();
    fraSituatedDesc1->ResetToDefaults();
    fraSituatedLock1->ResetToDefaults();
    fraSituatedComments1->ResetToDefaults();
}

// Announces an object to the six page frames; a null object is ignored. The trap page takes no
// part, as it is filled from LoadFromObject alone.
void TdlgSituatedEdit::PrepareFrames(TKRSituated* object) {
    if (object == nullptr) return;
    fraSituatedBasic1->AddObject(object);
    fraSituatedAdvanced1->AddObject(object);
    fraSituatedScripts1->AddObject(object);
    fraSituatedDesc1->AddObject(object);
    fraSituatedLock1->AddObject(object);
    fraSituatedComments1->AddObject(object);
}

void TdlgSituatedEdit::InitFrames() {
    fraSituatedBasic1->Localize();
    fraSituatedLock1->Localize();
    fraSituatedScripts1->Localize();
    fraSituatedAdvanced1->Localize();
    fraSituatedDesc1->Localize();
    Trap->Localize();
}

void TdlgSituatedEdit::SetAppearanceEnabled(bool enabled) { fraSituatedBasic1->SetAppearanceEnabled(enabled); }

// Disables the group, the frame and the frame's single controls together. LoadFromObject,
// ResetToDefaults and the check box all come through here, which keeps the three levels in step.
void TdlgSituatedEdit::SetTrapEnabled(bool enabled) {
    gbTrap->SetEnabled(enabled);
    Trap->SetEnabled(enabled);
    Trap->EnableControls(enabled);
}

CExoString TdlgSituatedEdit::GetTag() const { return TextOf(fraSituatedBasic1->eTag); }

// Can be called back with no trap frame in place, hence the test.
void TdlgSituatedEdit::RefreshScriptLists(plat::rtl::TStrings& names) {
    if (Trap != nullptr) Trap->RefreshScriptLists(names);
}

// Returns the name up to the place where the size letter would follow: model "abc" gives
// "po_abc_". The table is optional, and without it the model stays empty and the result is "po__".
CExoString TdlgSituatedEdit::GetDefaultSuffixlessPortrait(int appearanceRow) const {
    CExoString model;
    if (AppearanceTable) AppearanceTable->GetString(appearanceRow, CExoString("ModelName"), model);
    return CExoString("po_") + model + CExoString("_");
}

void TdlgSituatedEdit::SetDefaultPortraitByAppearance(int appearanceRow) {
    fraSituatedAdvanced1->SetPortraitByResRef(GetDefaultSuffixlessPortrait(appearanceRow));
}

// Returns an empty path when the alias list is not available, so callers do not have to test
// g_pExoBase themselves.
CExoString TdlgSituatedEdit::WorkFolder() {
    if (g_pExoBase == nullptr || g_pExoBase->Aliases == nullptr) return CExoString();
    return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
}

// --- numbers --------------------------------------------------------------------------------------

void TdlgSituatedEdit::eEditUpDownEnter(TObject* sender) { GetMaskEditInteger(sender); }
// The limits are applied when the field loses focus, not on each key, so a number can pass through
// values outside the range while it is typed. Leaving the field with 0 gives 1, and 20000 gives
// 10000.
void TdlgSituatedEdit::eHPExit(TObject* sender) { ClampEditInteger(sender, kMinHP, kMaxHP); }
void TdlgSituatedEdit::eSaveExit(TObject* sender) { ClampEditInteger(sender, 0, kMaxSave); }
void TdlgSituatedEdit::eDCExit(TObject* sender) { ClampEditInteger(sender, 0, kMaxDC); }

void TdlgSituatedEdit::xbTrapFlagClick(TObject*) { SetTrapEnabled(xbTrapFlag->Checked()); }

// --- conversation ---------------------------------------------------------------------------------

void TdlgSituatedEdit::EditConversation(const CExoString& name) {
    // Runs the conversation editor on the named file and takes its result into the box. It is used
    // both for editing an existing conversation and for the "new" entry, where the caller has
    // already made up an unused name.
    const CExoString folder = WorkFolder();
    std::unique_ptr<ConversationEditorLink> editor = Host != nullptr ? Host->MakeConversationEditor(this) : nullptr;
    if (!editor) return;
    TfraSituatedAdvanced* advanced = fraSituatedAdvanced1;
    TComboBox* box = advanced->cbConversation;
    // For a blueprint or a copy, the editor is given the template and portrait names from the
    // advanced page; otherwise it gets the object's tag. These are the values now in the controls,
    // not those last saved to the object.
    const bool opened = BlueprintResRef.IsSet() || CopyMode
                            ? editor->OpenFileForObject(folder, name, ResRefOf(advanced->eTemplate),
                                                        ResRefOf(advanced->ePortrait))
                            : editor->OpenFile(folder, name, GetTag());
    // A name that cannot be opened, such as one just made up for a new conversation, starts an
    // empty conversation.
    if (!opened) editor->New();
    if (editor->ShowModal() == mrOk) {
        // The editor may have added a conversation, so the list is read again before the name is
        // shown. IndexOf gives the selection its place in the new list, because the old index may
        // no longer fit.
        plat::rtl::TStringList names;
        FillStringsWithResRefs(&names, kConversationType, CExoString(kNewConversation));
        const CExoString shown = editor->ShownConversation();
        box->Items().Clear();
        box->Items().Assign(names);
        box->SetText(Wide(shown));
        box->SetItemIndex(box->Items().IndexOf(Wide(shown)));
        if (Host != nullptr) Host->RefreshContentsConversations();
    } else if (box->Text() == Wide(CExoString(kNewConversation))) {
        // The entry names no conversation: it must not reach the object as a resref.
        box->SetItemIndex(-1);
        box->SetText(u"");
    }
}

// Picking the "new" entry opens the editor under an unused name; any other change goes to the
// frame's own handler.
void TdlgSituatedEdit::fraSituatedAdvanced1cbConversationChange(TObject* sender) {
    TComboBox* box = fraSituatedAdvanced1->cbConversation;
    if (!conversationBusy_ && box->Text() == Wide(CExoString(kNewConversation))) {
        // EditConversation changes the box while the "new" entry may still be its text. The flag
        // stops a change event raised by that from opening a second editor.
        conversationBusy_ = true;
        // The plain name stays in use if there is no resource manager to ask for a unique one.
        CResRef unique(CExoString("CONVERSATION"));
        if (g_pExoResMan) g_pExoResMan->MakeUniqueResRef(CResRef(CExoString("CONVERSATION")), kConversationType, unique);
        EditConversation(unique.CopyToString());
        conversationBusy_ = false;
        return;
    }
    fraSituatedAdvanced1->cbConversationChange(sender);
}

void TdlgSituatedEdit::fraSituatedAdvanced1bEditConversationClick(TObject*) {
    EditConversation(TextOf(fraSituatedAdvanced1->cbConversation));
}

void TdlgSituatedEdit::fraSituatedAdvanced1bVariablesClick(TObject* sender) { fraSituatedAdvanced1->bVariablesClick(sender); }

// --- preview --------------------------------------------------------------------------------------

void TdlgSituatedEdit::FormShow(TObject*) {
    // Also runs when the form is shown again. The preview is built only if there is none, but the
    // animation is started each time, because FormClose has ended it.
    RecreateHelpWindow();
    // FormPaint swaps the buffers itself after drawing, so the panel must not do it as well.
    vpAppearance->AutoSwap = false;
    if (PreviewObject == nullptr) BuildPreview();
    StartIdleAnimation();
}

// Without this the idle handler would go on drawing for a form that is no longer shown.
void TdlgSituatedEdit::FormClose(TObject*, TCloseAction&) { idle_.reset(); }

void TdlgSituatedEdit::StartIdleAnimation() {
    if (idle_)
        idle_->Reinstall();
    else
        idle_.emplace([this](TObject*, bool& done) { PreviewIdle(done); });
}

// Leaving done false asks for further idle calls, which keeps the animation running. While the
// application is inactive it is set to true, so the program can wait for messages and use no
// processor time on the preview.
void TdlgSituatedEdit::PreviewIdle(bool& done) {
    if (Application == nullptr || !Application->Active()) {
        done = true;
        return;
    }
    done = false;
    FormPaint(this);
}

// Draws one frame. The clock is advanced first, since VeyFrameTime is what moves the animation on.
// The idle handler and the mouse handlers call it directly, so a drag shows at once.
void TdlgSituatedEdit::FormPaint(TObject*) {
    VeyFrameClockTick();
    vpAppearance->VeyraAnimate(VeyFrameTime);
    vpAppearance->SwapBuffers();
}

void TdlgSituatedEdit::DeletePreviewObject() {
    if (PreviewObject == nullptr) return;
    // The object has to leave the scene before it is deleted, or the scene would keep a pointer to
    // freed memory. Setting the member to null afterwards makes a second call harmless and lets
    // FormShow build a new object.
    PreviewObject->AddToScene(nullptr);
    delete PreviewObject;
    PreviewObject = nullptr;
}

void TdlgSituatedEdit::PlacePreviewCamera() {
    Camera* camera = PreviewCamera();
    if (camera == nullptr) return;
    // From eye (0, 8, 4) to target (0, 0, 1.5) the look direction is about (0, -0.954, -0.298).
    // Yaw and pitch are taken from it, so moving either constant turns the camera correctly
    // without further changes.
    const Vector look = (kPreviewTarget - kPreviewEye).Normalized();
    camera->SetPosition(kPreviewEye.x, kPreviewEye.y, kPreviewEye.z);
    camera->SetOrientation(
        Quaternion::Normalized(EulerDegreesToQuaternion(VectorYawDegrees(look), VectorPitchDegrees(look) + 90.0f, 0.0f)));
}

// The camera can be absent, so every caller has to test the result.
Camera* TdlgSituatedEdit::PreviewCamera() const { return vpAppearance != nullptr ? vpAppearance->GetCamera() : nullptr; }

Vector TdlgSituatedEdit::PickPointAt(int x, int y) const {
    Camera* camera = PreviewCamera();
    if (camera == nullptr) return Vector();
    // Mouse y counts down from the top edge, while the camera expects it counted up from the
    // bottom: in a panel 560 high, y = 100 becomes 460.
    const Vector direction = camera->ScreenToDirection(x, vpAppearance->Height() - y);
    return situated_preview::PickPoint(camera->GetPosition(), direction);
}

void TdlgSituatedEdit::vpAppearanceMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    if (PreviewObject == nullptr) return;
    if (vpAppearance->CanFocus()) SetActiveControl(vpAppearance);
    // Capturing the mouse keeps move and release events coming when the pointer leaves the panel
    // in the middle of a drag.
    vpAppearance->CaptureMouse();
    // At most one of the two flags is set, and with any other button both are false, so nothing is
    // dragged.
    LeftDrag = button == mbLeft;
    RightDrag = button == mbRight;
    const Vector pick = PickPointAt(x, y);
    // Only x and z are kept, because picked points lie in the plane y = 0.
    DragAnchor[0] = pick.x;
    DragAnchor[1] = pick.z;
}

// Measures the movement since the last event in scene units. The right button turns the object by
// fixed steps and the left one shifts it by the distance itself, so an anchor at x = 1.0 and a
// pick at 1.25 move it by 0.25. Its y does not change.
void TdlgSituatedEdit::vpAppearanceMouseMove(TObject*, TShiftState, int x, int y) {
    if (PreviewObject == nullptr) return;
    const Vector pick = PickPointAt(x, y);
    const float dx = pick.x - DragAnchor[0];
    const float dz = pick.z - DragAnchor[1];
    if (RightDrag) {
        PreviewObject->SetOrientation(situated_preview::DragRotation(PreviewObject->GetOrientation(), dx, dz));
        FormPaint(this);
    } else if (LeftDrag) {
        const Vector at = PreviewObject->GetPosition();
        PreviewObject->SetPosition(Vector(at.x + dx, at.y, at.z + dz));
        FormPaint(this);
    }
    // The anchor advances with every event, so the next difference covers only the new movement.
    // Keeping the first anchor would add the whole distance again each time.
    DragAnchor[0] = pick.x;
    DragAnchor[1] = pick.z;
}

// Releasing any button ends the drag, whichever button started it.
void TdlgSituatedEdit::vpAppearanceMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
    vpAppearance->UncaptureMouse();
    LeftDrag = false;
    RightDrag = false;
}

void TdlgSituatedEdit::vpAppearanceMouseWheelDown(TObject*, TShiftState, TPoint, bool& handled) {
    // Set before the tests, so the wheel event counts as handled even with no object or camera,
    // and is not offered to other controls.
    handled = true;
    Camera* camera = PreviewCamera();
    if (PreviewObject == nullptr || camera == nullptr) return;
    const Vector at = camera->GetPosition();
    camera->SetPosition(at.x, situated_preview::WheelCameraY(at.y, true), at.z);
    FormPaint(this);
}

// Moves the camera closer along y only; its x, z and orientation stay as PlacePreviewCamera left
// them.
void TdlgSituatedEdit::vpAppearanceMouseWheelUp(TObject*, TShiftState, TPoint, bool& handled) {
    handled = true;
    Camera* camera = PreviewCamera();
    if (PreviewObject == nullptr || camera == nullptr) return;
    const Vector at = camera->GetPosition();
    camera->SetPosition(at.x, situated_preview::WheelCameraY(at.y, false), at.z);
    FormPaint(this);
}
