/*
 * Asks for a resource name and a text and writes them as a conversation with a single line. The
 * constructor builds the controls, localises them by tag and wraps the memo in a TKRTLocEdit,
 * which supplies the text when OK is clicked. The OK handler checks the name, asks before
 * replacing an existing resource, writes the file and only then closes with mrOk. Its earlier
 * exits leave the dialog open and the stored name as it was.
 */
#include "conversationeditor/dlgaddpopuptext.h"

#include "plat/ui/dialogs.h"
#include "conversationeditor/convtree_internal.h"
#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "exobase/exoresman.h"
#include "services/locedit.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using namespace conversationtree;
using plat::rtl::TObject;

namespace {

// The row number is the Tag of the form or control: lConvName has tag 8 and so takes the ninth
// row, {67208, -1, -1}. A changed tag needs its row moved as well.
const LocalizationEntry kPopupTextTable[] = {
    {-1, -1, -1},     {-1, -1, -1},      {2383, -1, -1},  {7304, 7118, 7117}, {-1, 7122, 7122},
    {5197, 7205, 7206}, {67, 7207, 7208}, {2391, -1, -1},  {67208, -1, -1},
};

constexpr uint32_t kStrRefBadName = 58000, kStrRefOverwrite = 10388, kStrRefError = 63838, kStrRefWarning = 63840;

}  // namespace

TdlgAddPopupText::TdlgAddPopupText(plat::rtl::TComponent* owner) : TForm(owner) {
  SetName("dlgAddPopupText");
  SetCaption(u"Add Popup Text");
  SetTag(2);
  SetBorderStyle(bsDialog);
  SetPosition(poOwnerFormCenter);
  SetClientWidth(380);
  SetClientHeight(200);

  lConvName = New<TLabel>(this, this, "lConvName");
  lConvName->SetTag(8);
  lConvName->SetCaption(u"Conversation File Name :");
  lConvName->SetBounds(8, 12, 160, 16);
  eFileName = New<TEdit>(this, this, "eFileName");
  eFileName->SetTag(1);
  eFileName->SetMaxLength(16);
  eFileName->SetBounds(172, 8, 200, 21);
  eFileName->OnChange = [this](TObject* s) { eFileNameChange(s); };
  lPopupText = New<TLabel>(this, this, "lPopupText");
  lPopupText->SetTag(7);
  lPopupText->SetCaption(u"Popup Text");
  lPopupText->SetBounds(8, 40, 160, 16);
  mText = New<TMemo>(this, this, "mText");
  mText->SetTag(4);
  mText->SetBounds(8, 60, 334, 96);
  bText = New<TButton>(this, this, "bText");
  bText->SetTag(3);
  bText->SetCaption(u"...");
  bText->SetBounds(348, 60, 24, 24);
  bOK = New<TButton>(this, this, "bOK");
  bOK->SetTag(5);
  bOK->SetCaption(u"OK");
  bOK->SetBounds(216, 166, 75, 25);
  bOK->SetDefault(true);
  // Disabled at first because the name starts empty; eFileNameChange switches it with each edit.
  bOK->SetEnabled(false);
  bOK->OnClick = [this](TObject* s) { bOKClick(s); };
  bCancel = New<TButton>(this, this, "bCancel");
  bCancel->SetTag(6);
  bCancel->SetCaption(u"Cancel");
  bCancel->SetBounds(297, 166, 75, 25);
  bCancel->SetCancel(true);
  bCancel->SetModalResult(mrCancel);

  // Follows the SetTag calls, since the tags choose the rows.
  LocalizeControls(this, kPopupTextTable);
  PopupText = std::make_unique<TKRTLocEdit>(mText);
  PopupText->SetLanguageButton(bText);
}

TdlgAddPopupText::~TdlgAddPopupText() = default;

void TdlgAddPopupText::eFileNameChange(TObject*) { bOK->SetEnabled(!eFileName->Text().empty()); }

void TdlgAddPopupText::bOKClick(TObject*) {
  const CExoString typed = Ansi(eFileName->Text());
  // The button state only rules out an empty box, so the form of the name has to be checked here.
  if (typed.IsEmpty() || !IsNormalisedResRef(typed)) {
    ShowMessageBox(this, GetTlkString(kStrRefBadName).Text(), GetTlkString(kStrRefError).Text(), MB_ICONERROR | MB_OK,
                   nullptr);
    SetActiveControl(eFileName);
    return;
  }
  const CResRef resRef = MakeResRefFromName(typed, 0, CExoString());
  const CExoString name = ResRefToString(resRef);
  // Shows the name as the resref holds it, which is the name the question and the file use.
  eFileName->SetText(Wide(name));
  if (g_pExoResMan != nullptr && g_pExoResMan->Exists(resRef, kResTypeDlg)) {
    const CExoString question = FormatTlkString(kStrRefOverwrite, name);
    if (ShowMessageBox(this, question.Text(), GetTlkString(kStrRefWarning).Text(), MB_ICONWARNING | MB_YESNO,
                       nullptr) != IDYES) {
      SetActiveControl(eFileName);
      return;
    }
  }
  TDataFile file;
  auto line = std::make_unique<SyncStruct>(nullptr, -1, -1, false);
  line->Dialogue->Text = PopupText->LocString;
  // A null result from AddNode ends the test before WriteConversationFile is called.
  if (file.AddNode(line, true) == nullptr || !WriteConversationFile(&file, name)) {
    // Nothing was written: the dialog stays for another name or another try.
    WarnResourceFileProblem(this, resRef, kResTypeDlg, false);
    return;
  }
  // Set only after a successful write, so GetFileName does not report a name that was merely
  // tried.
  fileName_ = name;
  SetModalResult(mrOk);
}
