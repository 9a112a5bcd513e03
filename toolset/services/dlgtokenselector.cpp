/*
 * Lets the user pick a game token or build a highlight markup, and returns the choice as text
 * ready to insert. The constructor only builds and wires the controls; FormCreate then reads the
 * StringTokens table into TokenString objects and fills the token and skill lists. Clicking a
 * token shows its examples, which for a few tokens are read from another rule table on first use.
 * GetToken builds its text from the live controls, so it has to be called while the form still
 * exists.
 */
#include "services/dlgtokenselector.h"

#include "exobase/c2da.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "services/localize.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

const LocalizationEntry kTokenSelectorTable[] = {
    {0, 0, 0},          {-1, -1, -1},       {7977, -1, -1}, {7929, -1, -1},  {7979, -1, -1},
    {7981, -1, -1},     {7982, -1, -1},     {7983, -1, -1}, {66, 7205, 7206}, {67, 7207, 7208},
    {5835, -1, -1},     {68795, -1, -1},    {68796, -1, -1}, {6598, -1, -1},
};

// A null text pointer is turned into an empty string before the conversion.
UString Wide(const CExoString& s) { return plat::rtl::ToUString(s.Text() ? s.Text() : ""); }

// Talk-table texts of the "Name" StrRefs of a rule table, in row order.
std::vector<CExoString> NamesOf(const char* tableName) {
    std::vector<CExoString> names;
    C2DA table{CResRef(tableName)};
    // A table that cannot be loaded gives an empty list, so callers simply show no names.
    if (!table.Load()) return names;
    for (int row = 0; row < table.m_nNumRows; ++row) {
        int32_t strRef;
        // Rows without an integer in Name are skipped, so a position in the result is not a row
        // number: if row 1 of three has none, row 2 ends up at position 1.
        if (table.GetInteger(row, CExoString("Name"), strRef)) names.push_back(GetTlkString(static_cast<uint32_t>(strRef)));
    }
    return names;
}

}  // namespace

CExoString TokenString::GetExample(int index) const {
    if (index < 0 || index >= GetExampleCount()) return CExoString();
    return examples_[static_cast<size_t>(index)];
}

TdlgTokenSelector::TdlgTokenSelector(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgTokenSelector");
    SetCaption(u"Select Token");
    SetTag(2);
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(400);

    pcMain = New<TPageControl>(this, this, "pcMain");
    // The sheets start without a parent and join the page control through SetPageControl, Standard
    // first.
    tsStandard = New<TTabSheet>(this, nullptr, "tsStandard");
    tsStandard->SetTag(10);
    tsStandard->SetPageControl(pcMain);
    tsHighlight = New<TTabSheet>(this, nullptr, "tsHighlight");
    tsHighlight->SetTag(11);
    tsHighlight->SetPageControl(pcMain);

    Panel1 = New<TPanel>(this, tsStandard, "Panel1");
    Panel1->SetAlign(alClient);
    Panel1->SetBevelOuter(bvNone);
    lbTokens = New<TListBox>(this, Panel1, "lbTokens");
    lbTokens->SetTag(1);
    lExamples = New<TLabel>(this, Panel1, "lExamples");
    lExamples->SetTag(7);
    lbExamples = New<TListBox>(this, Panel1, "lbExamples");
    // Sorting is harmless here because no code maps an example row back to its index in the token.
    lbExamples->SetSorted(true);

    Panel2 = New<TPanel>(this, tsHighlight, "Panel2");
    Panel2->SetTag(1);
    Panel2->SetAlign(alClient);
    Panel2->SetBevelOuter(bvNone);
    rbHighlightAction = New<TRadioButton>(this, Panel2, "rbHighlightAction");
    rbHighlightAction->SetTag(12);
    eHighlightAction = New<TEdit>(this, Panel2, "eHighlightAction");
    eHighlightAction->SetTag(1);
    rbHighlight = New<TRadioButton>(this, Panel2, "rbHighlight");
    rbHighlight->SetTag(11);
    eHighlight = New<TEdit>(this, Panel2, "eHighlight");
    eHighlight->SetTag(1);
    rbHighlightSkillCheck = New<TRadioButton>(this, Panel2, "rbHighlightSkillCheck");
    rbHighlightSkillCheck->SetTag(13);
    cbHighlightSkill = New<TComboBox>(this, Panel2, "cbHighlightSkill");
    cbHighlightSkill->SetTag(1);
    cbHighlightSkill->SetStyle(csDropDownList);
    // Matches the initial choice of rbHighlightAction below; actRadioButtonPressExecute keeps the
    // two in step afterwards.
    cbHighlightSkill->SetEnabled(false);

    pButtons = New<TPanel>(this, this, "pButtons");
    pButtons->SetTag(1);
    pButtons->SetAlign(alBottom);
    pButtons->SetBevelOuter(bvNone);
    bOK = New<TButton>(this, pButtons, "bOK");
    bOK->SetTag(8);
    bOK->SetModalResult(mrOk);
    bOK->SetDefault(true);
    bCancel = New<TButton>(this, pButtons, "bCancel");
    bCancel->SetTag(9);
    bCancel->SetModalResult(mrCancel);
    bCancel->SetCancel(true);

    alMain = new TActionList(this);
    actLoadTokens = new TAction(this);
    actLoadTokens->SetTag(-1);
    actLoadTokens->SetActionList(alMain);
    actLoadTokens->OnExecute = [this](TObject* s) { actLoadTokensExecute(s); };
    actLoadExamples = new TAction(this);
    actLoadExamples->SetTag(-1);
    actLoadExamples->SetActionList(alMain);
    actLoadExamples->OnExecute = [this](TObject* s) { actLoadExamplesExecute(s); };
    actRadioButtonPress = new TAction(this);
    actRadioButtonPress->SetTag(-1);
    actRadioButtonPress->SetActionList(alMain);
    actRadioButtonPress->OnExecute = [this](TObject* s) { actRadioButtonPressExecute(s); };
    lbTokens->OnClick = [this](TObject* s) { actLoadExamplesExecute(s); };
    for (TRadioButton* rb : {rbHighlightAction, rbHighlightSkillCheck, rbHighlight})
        rb->OnClick = [this](TObject*) { actRadioButtonPress->Execute(); };
    // Done once the handlers and their action exist. One button has to start checked, because
    // GetToken takes the skill markup when neither of the other two is.
    rbHighlightAction->SetChecked(true);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

TdlgTokenSelector::~TdlgTokenSelector() {
    // Frees the tokens if FormDestroy has not run; after it the vector is empty and this loop does
    // nothing.
    for (TokenString* t : tokens_) delete t;
}

void TdlgTokenSelector::FormCreate(TObject*) {
    LocalizeControls(this, kTokenSelectorTable);
    {
        C2DA table{CResRef("StringTokens")};
        if (table.Load()) {
            for (int row = 0; row < table.m_nNumRows; ++row) {
                CExoString token;
                // Stays 0 when the row has no Category value.
                int32_t category = 0;
                table.GetString(row, CExoString("Token"), token);
                table.GetInteger(row, CExoString("Category"), category);
                // The id is the row plus one, so row 6 becomes Id 7 and row 47 becomes Id 48.
                // actLoadExamplesExecute tests these numbers, which makes the row order of the
                // table significant.
                auto* t = new TokenString(row + 1, token, category);
                for (const char* column : {"StrRef1", "StrRef2", "StrRef3", "StrRef4"}) {
                    int32_t strRef;
                    // The reference is looked at only after a successful read, and a negative one
                    // means the column holds no example.
                    if (table.GetInteger(row, CExoString(column), strRef) && strRef >= 0)
                        t->AddExample(GetTlkString(static_cast<uint32_t>(strRef)));
                }
                tokens_.push_back(t);
            }
        }
    }
    // Must follow the table loop, since the list box is filled from tokens_.
    actLoadTokensExecute(this);
    for (const CExoString& name : NamesOf("skills")) cbHighlightSkill->Items().Add(Wide(name));
    cbHighlightSkill->SetItemIndex(0);
    pcMain->SetActivePage(tsStandard);
}

void TdlgTokenSelector::FormDestroy(TObject*) {
    for (TokenString* t : tokens_) delete t;
    // Emptied so the destructor does not delete the same tokens a second time.
    tokens_.clear();
}

void TdlgTokenSelector::actLoadTokensExecute(TObject*) {
    lbTokens->Items().Clear();
    // Each row carries its position in tokens_ as its object value, an integer stored in a pointer
    // rather than an address, and a click uses it to find the token again.
    for (size_t i = 0; i < tokens_.size(); ++i)
        lbTokens->Items().AddObject(Wide(tokens_[i]->Token), reinterpret_cast<void*>(static_cast<intptr_t>(i)));
}

void TdlgTokenSelector::actLoadExamplesExecute(TObject*) {
    int index = lbTokens->ItemIndex();
    if (index < 0) return;
    auto position = static_cast<size_t>(reinterpret_cast<intptr_t>(lbTokens->Items().Objects(index)));
    // Guards the lookup in case the row's stored position no longer fits the vector.
    if (position >= tokens_.size()) return;
    TokenString* token = tokens_[position];
    lbExamples->Items().Clear();
    // Names read here are added to the token itself, so a later click finds a count above zero and
    // does not load the table again. If the table gave no names, the next click tries once more.
    if (token->GetExampleCount() == 0) {
        const char* table = nullptr;
        if (token->Id == 48 || token->Id == 49) table = "racialtypes";
        if (token->Id == 7 || token->Id == 8) table = "classes";
        // Ids 49 and 8 show the same names as 48 and 7, but in lower case.
        bool lower = token->Id == 49 || token->Id == 8;
        if (table)
            for (const CExoString& name : NamesOf(table)) {
                std::string text = name.Text() ? name.Text() : "";
                if (lower) text = plat::sys::AnsiLowerCase(text);
                token->AddExample(CExoString(text.c_str(), static_cast<int>(text.size())));
            }
    }
    for (int i = 0; i < token->GetExampleCount(); ++i) lbExamples->Items().Add(Wide(token->GetExample(i)));
}

void TdlgTokenSelector::actRadioButtonPressExecute(TObject*) {
    cbHighlightSkill->SetEnabled(rbHighlightSkillCheck->Checked());
}

// On the Standard page a row reading FirstName gives <FirstName>. On the other page the typed text
// goes in square brackets between a start tag for its kind and a shared </Start>, so an action of
// "waves" gives <StartAction>[waves]</Start>.
CExoString TdlgTokenSelector::GetToken() const {
    std::string out;
    if (pcMain->ActivePage() == tsStandard) {
        int index = lbTokens->ItemIndex();
        // Pressing OK with no token selected gives an empty string, which the caller has to
        // expect.
        if (index < 0) return CExoString();
        out = "<" + plat::rtl::ToAnsi(lbTokens->Items().Get(index)) + ">";
    } else if (rbHighlightAction->Checked()) {
        out = "<StartAction>[" + plat::rtl::ToAnsi(eHighlightAction->Text()) + "]</Start>";
    } else if (rbHighlight->Checked()) {
        out = "<StartHighlight>[" + plat::rtl::ToAnsi(eHighlight->Text()) + "]</Start>";
    } else {
        out = "<StartCheck>[" + plat::rtl::ToAnsi(cbHighlightSkill->Text()) + "]</Start>";
    }
    return CExoString(out.c_str(), static_cast<int>(out.size()));
}
