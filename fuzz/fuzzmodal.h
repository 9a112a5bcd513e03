// A modal host for fuzz targets whose readers may show a message box: every box is answered
// OK and every other modal question is declined, so a target never waits for a person.
#pragma once

#include "plat/ui/dialogs.h"

namespace krfuzz {

class AnswerOk : public plat::ui::ModalHost {
 public:
  int MessageBox(plat::ui::TWinControl*, const plat::ui::UString&, const plat::ui::UString&, unsigned) override {
    return plat::ui::IDOK;
  }
  int MessageDlg(const plat::ui::UString&, plat::ui::TMsgDlgType, plat::ui::TMsgDlgButtons) override { return 0; }
  bool InputQuery(const plat::ui::UString&, const plat::ui::UString&, plat::ui::UString&) override { return false; }
  void RunModalForm(plat::ui::TCustomForm&) override {}
  bool FileDialog(plat::ui::TOpenDialog&) override { return false; }
  bool ColorDialog(plat::ui::TColorDialog&) override { return false; }
  bool FontDialog(plat::ui::TFontDialog&) override { return false; }
  bool BrowseForFolder(const plat::ui::UString&, std::string&) override { return false; }
  plat::ui::TMenuItem* Popup(plat::ui::TPopupMenu&, int, int) override { return nullptr; }
};

// Installs the host above for the whole run; call at the start of each input.
inline void AnswerBoxesOk() {
  static AnswerOk host;
  plat::ui::SetModalHost(&host);
}

}  // namespace krfuzz
