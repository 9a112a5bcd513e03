/*
 * Builds the About box in code and fills in its texts. The constructor creates the controls, lets
 * LocalizeControls set captions by Tag, then writes the captions made at run time and calls
 * FillTexts for the versions and expansions. That order matters, because the form's own caption is
 * set by both steps and the later one must win.
 */
#include "frame/dlgabout.h"

#include <vector>

#include "frame/frame.h"
#include "module/expansions.h"
#include "module/ifo.h"
#include "plat/rtl/sysutils.h"
#include "services/fileservices.h"
#include "services/localize.h"
#include "services/windowtitle.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

namespace {

constexpr uint32_t kStrRefAbout = 7809;
constexpr uint32_t kStrRefGameVersion = 68653;
constexpr uint32_t kStrRefToolsetVersion = 7808;

// Tag 1 the form, 2 the expansions label, 3 the OK button.
constexpr LocalizationEntry kAboutLocalization[] = {
    {0, 0, 0}, {7809, -1, -1}, {83610, -1, -1}, {5197, 7205, 7206}};

// A null text becomes an empty one.
UString Ansi(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }

// Tag -1 matches no row of the localization table. A label that takes its caption from there gets
// its own Tag afterwards, as lExpansionPacks does.
TLabel* AddLabel(TdlgAbout* form, const char* name, int top) {
    auto* label = New<TLabel>(form, form, name);
    label->SetTag(-1);
    label->SetBounds(16, top, 360, 17);
    return label;
}

}  // namespace

TdlgAbout::TdlgAbout(plat::rtl::TComponent* owner, const CExoString& text) : TForm(owner) {
    SetName("dlgAbout");
    SetCaption(u"About");
    SetTag(1);
    SetPosition(poScreenCenter);
    SetBorderStyle(bsDialog);
    SetBorderIcons(1);
    SetClientWidth(392);
    SetClientHeight(300);
    lApplicationName = AddLabel(this, "lApplicationName", 12);
    lApplicationName->Font().SetSize(12);
    lInternal = AddLabel(this, "lInternal", 40);
    lVersionGame = AddLabel(this, "lVersionGame", 64);
    lVersionToolset = AddLabel(this, "lVersionToolset", 84);
    lKeyFileString = AddLabel(this, "lKeyFileString", 108);
    lExpansionPacks = AddLabel(this, "lExpansionPacks", 136);
    lExpansionPacks->SetTag(2);
    mExpansionPacks = New<TMemo>(this, this, "mExpansionPacks");
    mExpansionPacks->SetTag(-1);
    mExpansionPacks->SetReadOnly(true);
    mExpansionPacks->SetBounds(16, 156, 360, 90);
    bOK = New<TButton>(this, this, "bOK");
    bOK->SetTag(3);
    bOK->SetBounds(158, 260, 75, 25);
    bOK->SetDefault(true);
    // Default and cancel on the same button: Enter and Esc both close the box with mrOk.
    bOK->SetCancel(true);
    bOK->SetModalResult(mrOk);

    LocalizeControls(this, kAboutLocalization);
    lInternal->SetCaption(u"");
    SetCaption(WindowTitle(Ansi(GetTlkString(kStrRefAbout))) + u" " + ProgramCaption);
    lApplicationName->SetCaption(ProgramCaption);
    lKeyFileString->SetCaption(Ansi(text));
    FillTexts(GetExeVersionString("PrivateBuildVersion"), InstalledExpansions);
}

// Can be called again with other values, since the captions are replaced and the memo is emptied
// before it is filled. A build of 12 ends the toolset line with ": vts12".
void TdlgAbout::FillTexts(const CExoString& build, uint16_t expansions) {
    lVersionGame->SetCaption(Ansi(GetTlkString(kStrRefGameVersion)) + u": v" + Ansi(kToolsetGameVersion));
    lVersionToolset->SetCaption(Ansi(GetTlkString(kStrRefToolsetVersion)) + u": vts" + Ansi(build));
    std::vector<CExoString> names;
    ListExpansionNames(expansions, &names);
    mExpansionPacks->Lines().Clear();
    for (const CExoString& name : names) mExpansionPacks->Lines().Add(Ansi(name));
}
