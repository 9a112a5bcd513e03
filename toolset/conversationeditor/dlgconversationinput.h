// "Input Text": asks for the text of a line being added, with tokens inserted from the token
// selector.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/forms.h"
#include "plat/ui/menus.h"
#include "plat/ui/stdctrls.h"

class TdlgConversationInput : public plat::ui::TForm {
  PLAT_CLASS(TdlgConversationInput, plat::ui::TForm)
 public:
  explicit TdlgConversationInput(plat::rtl::TComponent* owner);

  // 0 a reply is added, 1 an entry under a reply, 2 a starting entry.
  void SetKind(int32_t kind) { Kind = kind; }
  void SetInputText(const CExoString& text, bool selectAll);
  // The memo's lines joined with line feeds.
  CExoString GetInputText() const;
  void FormActivate(plat::rtl::TObject* sender);
  void actInsertTokenExecute(plat::rtl::TObject* sender);

  int32_t Kind = 1;
  bool SelectAllOnShow = false;
  plat::ui::TLabel* InputLabel;
  plat::ui::TMemo* TextMemo;
  plat::ui::TPopupMenu* mPopupMenu;
  plat::ui::TMenuItem* miInsertToken;
  plat::ui::TActionList* alMain;
  plat::ui::TAction* actInsertToken;
  plat::ui::TButton *OKButton, *CancelButton;
};
