// A question with up to five answers (Yes, Yes to All, No, No to All, Cancel), a second question
// before either "to All" answer, and an optional "Remember this Response" box.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "exobase/exostring.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TdlgConfirmation : public plat::ui::TForm {
  PLAT_CLASS(TdlgConfirmation, plat::ui::TForm)
 public:
  // Button codes, also the bits of the mask; kShowRemember shows the check box.
  static constexpr int32_t kYes = 1, kYesToAll = 2, kNo = 4, kNoToAll = 8, kCancel = 16, kShowRemember = 32;

  TdlgConfirmation(plat::rtl::TComponent* owner, int32_t defaultButton, int32_t buttons, const CExoString& confirmText,
                   const CExoString& caption, const CExoString& message);

  // The code of the button pressed, 0 when the window was closed without one.
  int32_t Execute();
  void ButtonClick(int32_t code);

  bool Remember = false;
  int32_t Answer = 0;

  plat::ui::TButton *bYes, *bYesAll, *bNo, *bNoAll, *bCancel;
  plat::ui::TCheckBox* xbRememberResponse;
  plat::ui::TPanel* pLabels;

 private:
  std::vector<std::string> lines_;
  std::vector<plat::ui::TLabel*> labels_;  // owned by the panel
  CExoString confirmText_;
  int32_t buttons_;
  int32_t defaultButton_;
  int designWidth_, designHeight_, designPanelWidth_, designPanelHeight_;
};
