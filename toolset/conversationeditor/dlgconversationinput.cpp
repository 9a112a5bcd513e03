/*
 * Builds a small modal form in code and passes text through its memo: the caller sets the kind and
 * the starting text, shows the form and reads the memo back once it closes with mrOk. Activation
 * picks the prompt for the kind, focuses the memo and carries out a pending select-all once. A
 * popup menu on the memo runs an action that opens the token selector and inserts the chosen
 * token.
 */
#include "conversationeditor/dlgconversationinput.h"

#include <string>

#include "conversationeditor/convtree_internal.h"
#include "services/dlgtokenselector.h"
#include "services/localize.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using namespace conversationtree;
using plat::rtl::TObject;

namespace {

// Rows are picked by control Tag: row 5 serves both the action and its menu item, and row 4, the
// prompt label, holds 67057, which is also the prompt of the default Kind 1.
const LocalizationEntry kInputTable[] = {
    {-1, -1, -1}, {8666, -1, -1}, {5197, 7205, 7206}, {67, 7207, 7208}, {67057, -1, -1}, {63666, -1, -1},
};

constexpr uint32_t kPromptByKind[] = {67056, 67057, 67058};

}  // namespace

TdlgConversationInput::TdlgConversationInput(plat::rtl::TComponent* owner) : TForm(owner) {
  SetName("dlgConversationInput");
  SetCaption(u"Input Text");
  SetTag(1);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(420);
  SetClientHeight(170);

  InputLabel = New<TLabel>(this, this, "InputLabel");
  InputLabel->SetTag(4);
  InputLabel->SetBounds(8, 8, 404, 16);
  TextMemo = New<TMemo>(this, this, "TextMemo");
  TextMemo->SetTag(1);
  TextMemo->SetBounds(8, 28, 404, 100);
  // Enter presses the default OK button instead of starting a new line.
  TextMemo->SetWantReturns(false);

  alMain = new TActionList(this);
  actInsertToken = new TAction(this);
  actInsertToken->SetName("actInsertToken");
  actInsertToken->SetCaption(u"Insert Token");
  actInsertToken->SetTag(5);
  actInsertToken->SetActionList(alMain);
  actInsertToken->OnExecute = [this](TObject* s) { actInsertTokenExecute(s); };
  mPopupMenu = new TPopupMenu(this);
  mPopupMenu->SetName("mPopupMenu");
  miInsertToken = new TMenuItem(this);
  miInsertToken->SetName("miInsertToken");
  miInsertToken->SetTag(5);
  mPopupMenu->Items()->Add(miInsertToken);
  miInsertToken->SetAction(actInsertToken);
  TextMemo->SetPopupMenu(mPopupMenu);

  OKButton = New<TButton>(this, this, "OKButton");
  OKButton->SetTag(2);
  OKButton->SetCaption(u"OK");
  OKButton->SetBounds(256, 138, 75, 25);
  OKButton->SetDefault(true);
  OKButton->SetModalResult(mrOk);
  CancelButton = New<TButton>(this, this, "CancelButton");
  CancelButton->SetTag(3);
  CancelButton->SetCaption(u"Cancel");
  CancelButton->SetBounds(337, 138, 75, 25);
  CancelButton->SetCancel(true);
  CancelButton->SetModalResult(mrCancel);

  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnShow = [this](TObject* s) { FormActivate(s); };
  LocalizeControls(this, kInputTable);
}

void TdlgConversationInput::FormActivate(TObject*) {
  // A kind outside 0 to 2 would index past the table, so the label then keeps its localized
  // prompt.
  if (Kind >= 0 && Kind <= 2) InputLabel->SetCaption(Wide(GetTlkString(kPromptByKind[Kind])));
  SetActiveControl(TextMemo);
  if (SelectAllOnShow) TextMemo->SelectAll();
  // One use only: the form can be activated again, for instance when the token selector closes,
  // and selecting everything then would let the next keystroke replace the whole text.
  SelectAllOnShow = false;
}

void TdlgConversationInput::SetInputText(const CExoString& text, bool selectAll) {
  TextMemo->Clear();
  TextMemo->SetText(Wide(text));
  if (selectAll) TextMemo->SelectAll();
  SelectAllOnShow = selectAll;
}

CExoString TdlgConversationInput::GetInputText() const {
  std::string text;
  plat::rtl::TStrings& lines = TextMemo->Lines();
  for (int i = 0; i < lines.Count(); ++i) {
    // The separator goes between lines only: "a" and "b" give "a\nb", and a memo without lines
    // gives an empty string.
    if (i > 0) text += "\n";
    text += plat::rtl::ToAnsi(lines.Get(i));
  }
  return CExoString(text.c_str(), static_cast<int>(text.size()));
}

void TdlgConversationInput::actInsertTokenExecute(TObject*) {
  TdlgTokenSelector* selector = Create<TdlgTokenSelector>(this);
  if (selector->ShowModal() == mrOk) TextMemo->UserInsertText(Wide(selector->GetToken()));
  // Each run creates a new selector owned by this form, so it is freed here, after its token is
  // read, rather than piling up until the form goes.
  delete selector;
}
