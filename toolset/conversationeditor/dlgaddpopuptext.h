// "Add Popup Text": writes a conversation of one line into the module, under a new name.
#pragma once
#include <memory>

#include "exobase/exostring.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TKRTLocEdit;

class TdlgAddPopupText : public plat::ui::TForm {
  PLAT_CLASS(TdlgAddPopupText, plat::ui::TForm)
 public:
  explicit TdlgAddPopupText(plat::rtl::TComponent* owner);
  ~TdlgAddPopupText() override;

  // The resource name the file was written under (after OK).
  CExoString GetFileName() const { return fileName_; }
  void eFileNameChange(plat::rtl::TObject* sender);
  void bOKClick(plat::rtl::TObject* sender);

  plat::ui::TLabel *lConvName, *lPopupText;
  plat::ui::TEdit* eFileName;
  plat::ui::TMemo* mText;
  plat::ui::TButton *bText, *bOK, *bCancel;
  std::unique_ptr<TKRTLocEdit> PopupText;

 private:
  CExoString fileName_;
};
