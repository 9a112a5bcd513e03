/*
 * Shows a message above a row of answer buttons and returns the code of the one pressed. The
 * constructor builds the window and cuts the message into lines; Execute turns the lines into
 * labels, sizes the window to them, sets the buttons from the mask and runs modally. ButtonClick
 * records the answer, and the close query reads it to decide whether the window may go. Remember
 * goes into the check box before the window shows and is read back afterwards.
 */
#include "conversationeditor/dlgconfirmation.h"

#include <algorithm>

#include "plat/ui/dialogs.h"
#include "plat/rtl/sysutils.h"
#include "services/messageboxes.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

constexpr int kFormWidth = 436, kFormHeight = 150, kPanelLeft = 12, kPanelTop = 12, kPanelWidth = 412,
              kPanelHeight = 56;

}  // namespace

TdlgConfirmation::TdlgConfirmation(plat::rtl::TComponent* owner, int32_t defaultButton, int32_t buttons,
                                   const CExoString& confirmText, const CExoString& caption,
                                   const CExoString& message)
    : TForm(owner), confirmText_(confirmText), buttons_(buttons), defaultButton_(defaultButton) {
  SetName("dlgConfirmation");
  SetBorderStyle(bsDialog);
  SetPosition(poOwnerFormCenter);
  SetCaption(plat::rtl::ToUString(caption.Text() ? caption.Text() : ""));
  SetClientWidth(kFormWidth);
  SetClientHeight(kFormHeight);

  pLabels = New<TPanel>(this, this, "pLabels");
  pLabels->SetBevelOuter(bvNone);
  pLabels->SetCaption(u"");
  pLabels->SetBounds(kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
  pLabels->SetAnchors(akLeft | akTop | akRight | akBottom);

  xbRememberResponse = New<TCheckBox>(this, this, "xbRememberResponse");
  xbRememberResponse->SetCaption(u"Remember this Response");
  xbRememberResponse->SetBounds(kPanelLeft, kFormHeight - 70, 200, 17);
  xbRememberResponse->SetAnchors(akLeft | akBottom);

  struct Design {
    TButton** button;
    const char* name;
    const char16_t* caption;
    int32_t code;
  };
  // One loop builds the row from this table. Each step of 82 is a width of 76 and a gap of 6, so
  // the buttons start at 12, 94, 176, 258 and 340.
  const Design designs[] = {{&bYes, "bYes", u"&Yes", kYes},           {&bYesAll, "bYesAll", u"Yes to &All", kYesToAll},
                            {&bNo, "bNo", u"&No", kNo},               {&bNoAll, "bNoAll", u"N&o to All", kNoToAll},
                            {&bCancel, "bCancel", u"&Cancel", kCancel}};
  int left = kPanelLeft;
  for (const Design& design : designs) {
    TButton* button = New<TButton>(this, this, design.name);
    button->SetCaption(design.caption);
    button->SetBounds(left, kFormHeight - 40, 76, 25);
    button->SetAnchors(akLeft | akBottom);
    // Copied for the handler, which outlives the local table.
    const int32_t code = design.code;
    button->OnClick = [this, code](TObject*) { ButtonClick(code); };
    *design.button = button;
    left += 82;
  }
  bCancel->SetCancel(true);

  // Execute measures from these sizes, so a second call does not start from an enlarged window.
  designWidth_ = kFormWidth;
  designHeight_ = kFormHeight;
  designPanelWidth_ = kPanelWidth;
  designPanelHeight_ = kPanelHeight;

  const std::string text = message.Text() ? message.Text() : "";
  size_t start = 0;
  // The <= keeps the empty line after a final newline: "a\n" has size 2, start becomes 2, and the
  // lines are "a" and "".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(line);
    start = end + 1;
  }
  // The loop yields one empty line even for an empty message; clearing it keeps Execute at the
  // design size.
  if (text.empty()) lines_.clear();

  // Without a Cancel button the window refuses to close until an answer is recorded.
  OnCloseQuery = [this](TObject*, bool& canClose) { canClose = (buttons_ & kCancel) != 0 || Answer != 0; };
}

int32_t TdlgConfirmation::Execute() {
  // Removes the labels of an earlier call, so the dialog can be run again.
  for (TLabel* label : labels_) delete label;
  labels_.clear();
  int top = 0, widest = 0, lastHeight = 0;
  for (const std::string& line : lines_) {
    TLabel* label = New<TLabel>(pLabels, pLabels, "");
    label->SetCaption(plat::rtl::ToUString(line));
    const TSize size = label->NaturalSize(0);
    label->SetBounds(0, top, size.cx, size.cy);
    top += size.cy;
    lastHeight = size.cy;
    widest = std::max(widest, size.cx);
    labels_.push_back(label);
  }
  if (!lines_.empty()) {
    SetClientWidth(std::max(designPanelWidth_, widest) + (designWidth_ - designPanelWidth_));
    // The text gets one spare line below it. Four lines of 20 need 80 + 20 = 100, and the margin
    // of 150 - 56 = 94 makes the height 194.
    SetClientHeight(std::max(designPanelHeight_, top + lastHeight) + (designHeight_ - designPanelHeight_));
  }
  const std::pair<TButton*, int32_t> buttons[] = {
      {bYes, kYes}, {bYesAll, kYesToAll}, {bNo, kNo}, {bNoAll, kNoToAll}, {bCancel, kCancel}};
  for (const auto& [button, code] : buttons) {
    button->SetEnabled((buttons_ & code) != 0);
    button->SetDefault(code == defaultButton_);
    // A default button outside the mask is disabled and must not receive the focus.
    if (code == defaultButton_ && button->Enabled()) SetActiveControl(button);
  }
  xbRememberResponse->SetVisible((buttons_ & kShowRemember) != 0);
  xbRememberResponse->SetChecked(Remember);
  // Cleared before showing, because the close query would otherwise accept the previous answer.
  Answer = 0;
  ShowModal();
  Remember = xbRememberResponse->Checked();
  return Answer;
}

void TdlgConfirmation::ButtonClick(int32_t code) {
  Answer = code;
  if ((code == kYesToAll || code == kNoToAll) && !confirmText_.IsEmpty()) {
    const std::string caption = plat::rtl::ToAnsi(Caption());
    if (ShowMessageBox(this, confirmText_.Text(), caption.c_str(), MB_ICONQUESTION | MB_YESNO, nullptr) != IDYES) {
      // A refused second question withdraws the answer and leaves the dialog open for another
      // choice.
      Answer = 0;
      return;
    }
  }
  SetModalResult(code == kCancel ? mrCancel : mrOk);
}
