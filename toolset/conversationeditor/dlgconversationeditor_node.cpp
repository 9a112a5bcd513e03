// The lower half of the conversation editor: the selected node shown in the controls and every
// change written straight back into it, the speaker tags, the quest lists, the Play button, the
// display filter and the word counts of the status bar.
#include <cstdio>
#include <string>
#include <vector>

#include "build/resopen.h"
#include "build/resopensound.h"
#include "conversationeditor/conversationhost.h"
#include "conversationeditor/convoptions.h"
#include "conversationeditor/convtree_internal.h"
#include "conversation/datafile.h"
#include "conversation/dialogue.h"
#include "conversationeditor/dlgconversationeditor.h"
#include "conversation/dlgfile.h"
#include "conversationeditor/fraconversationtree.h"
#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "objects/portraits.h"
#include "plat/rtl/strings.h"
#include "plot/journal.h"
#include "plotforms/journaleditor.h"
#include "services/dlgeditstring.h"
#include "services/fileservices.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/messagequeue.h"
#include "services/pictures.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using namespace conversationtree;
using plat::rtl::TObject;

namespace {

// The first four label the panels of the status bar through PanelText; the others are the texts
// and captions of the message boxes raised below.
constexpr uint32_t kStrRefCharacters = 52991, kStrRefWords = 52990, kStrRefFileWords = 52989,
                   kStrRefModuleWords = 52992, kStrRefUniqueQuestion = 66501, kStrRefQuestion = 63391,
                   kStrRefRecountQuestion = 57920, kStrRefMultiChannel = 3598, kStrRefWarning = 63840;
constexpr uint16_t kResTypeWave = 4, kResTypeTga = 3;
// One bit for each filter button, so that ApplyDisplayFilter can add them up without two filters
// colliding: action and sound together give 2 + 8 = 10.
constexpr uint32_t kMaskComment = 1, kMaskAction = 2, kMaskQuest = 4, kMaskSound = 8, kMaskAnimation = 16;

// A link is a tree entry that stands for a line owned by another node. It keeps its own Dialogue,
// but LinkNode points at the tree node of the original.
bool IsLink(const TTreeLink* data) { return data != nullptr && data->LinkNode != nullptr; }

// The comparison is exact, case included. A null text counts as empty, so an unset string and ""
// are the same and no handler takes the difference for a change.
bool SameText(const CExoString& a, const CExoString& b) {
    return std::string(a.Text() ? a.Text() : "") == std::string(b.Text() ? b.Text() : "");
}

// Builds "label: number" from a talk table string, the form shared by all four status bar panels.
UString PanelText(uint32_t strRef, int32_t number) {
    const std::string text = std::string(GetTlkString(strRef).Text()) + ": " + std::to_string(number);
    return Wide(CExoString(text.c_str()));
}

// The memo's text as shown.
CExoString MemoText(const TMemo* memo) { return Ansi(memo->Text()); }

// The lists here keep plain integers in the object pointer of an item: a speaker slot, an
// animation number or a quest entry ID. This reads such a number back; the pointer itself must not
// be followed.
intptr_t ObjectNumber(const plat::rtl::TStrings& items, int index) {
    return reinterpret_cast<intptr_t>(items.Objects(index));
}

}  // namespace

// For a link this gives the data of the original line, for anything else the data itself. If the
// original has no data the link stands in for it, so the result is null only when data is null.
TTreeLink* TdlgConversationEditor::TargetOf(TTreeLink* data) const {
    if (!IsLink(data)) return data;
    TTreeLink* target = TfraConversationTree::DataOf(data->LinkNode);
    return target != nullptr ? target : data;
}

// Script preview, label and combo of the condition go together. ShowNode locks them for a link
// that shares the condition of its original, and miUniqueScriptClick opens them again.
void TdlgConversationEditor::EnableConditionControls(bool enabled) {
    for (TControl* control : std::initializer_list<TControl*>{mConditionScript, lConditionScript, cbCondition})
        control->SetEnabled(enabled);
}

// Empties and disables the controls that belong to a node, for when none is selected. The
// file-wide controls, such as the end scripts, are left to ShowNode.
void TdlgConversationEditor::ClearNodeControls() {
    // The handlers that test ControlsLive return early while it is off. Without that, emptying the
    // text, sound or comment here would be written into the node that is still current. The old
    // value is put back at the end, rather than true, so that a caller that had already switched
    // it off keeps it off.
    const bool live = ControlsLive;
    ControlsLive = false;
    imSpeaker->SetVisible(false);
    cbSpeakers->SetItemIndex(-1);
    cbSpeakers->SetEnabled(false);
    actAddNPCTagToList->SetEnabled(false);
    actTest->SetEnabled(false);
    mText->SetText(u"");
    mText->SetEnabled(false);
    bEditText->SetEnabled(false);
    RightTextDelayEdit->SetText(u"");
    RightTextDelayEdit->SetEnabled(false);
    lRightConditionTextDelay->SetEnabled(false);
    mConditionScript->SetText(u"");
    cbCondition->SetText(u"");
    EnableConditionControls(false);
    lUnique->SetVisible(false);
    pCondition->SetPopupMenu(nullptr);
    cbActionScript->SetText(u"");
    cbActionScript->SetEnabled(false);
    mActionScriptPreview->SetText(u"");
    mActionScriptPreview->SetEnabled(false);
    for (TControl* control : std::initializer_list<TControl*>{cbAnimation, xbAnimLoop, lRunScript, lPlayAnim,
                                                              lPlaySound, grpScriptPreview, cbSound, bSoundPlay})
        control->SetEnabled(false);
    cbQuest->SetItemIndex(-1);
    cbQuest->SetEnabled(false);
    cbQuestEntry->SetItemIndex(-1);
    cbQuestEntry->SetEnabled(false);
    xbOnceOnly->SetEnabled(false);
    bJournalEditor->SetEnabled(false);
    lQuest->SetEnabled(false);
    mComment->SetText(u"");
    mComment->SetEnabled(false);
    ControlsLive = live;
}

// Fills the controls from data, or clears them when it is null. SpeakerChanged and
// FillQuestEntries, both called from here, work on currentNode_ and not on data, so currentNode_
// must already be the node being shown; otherwise a speaker or quest entry could be written into a
// different line.
void TdlgConversationEditor::ShowNode(TTreeLink* data) {
    TfraConversationTree* frame = currentFrame_;
    // The frame's modified action stays disabled while the controls are filled and is enabled
    // again near the end, because showing a line can refresh its node and is not in itself an
    // edit.
    if (frame != nullptr) frame->actSetModified->SetEnabled(false);
    const bool live = ControlsLive;
    if (data == nullptr) {
        ClearNodeControls();
    } else {
        // For a link, the action script and the sound are read from the original line, while text,
        // speaker, condition and comment come from the link's own Dialogue.
        TTreeLink* target = TargetOf(data);
        const bool link = IsLink(data);
        const TDialogue& line = *data->Dialogue;
        ControlsLive = false;
        mText->SetText(Wide(GetDialogueText(&line)));
        mText->SetEnabled(true);

        int speaker = -1;
        for (int i = 0; i < cbSpeakers->Items().Count(); ++i)
            if (SameText(Ansi(cbSpeakers->Items()[i]), line.Speaker)) {
                speaker = i;
                break;
            }
        // A tag the frame does not list (a line moved in from another file) joins the list, so
        // that showing the line never takes its speaker away.
        if (speaker < 0 && !line.Speaker.IsEmpty() && frame != nullptr) {
            frame->SpeakerList.push_back({line.Speaker, CResRef()});
            // The number stored with the item is the slot in SpeakerList plus one, which is the
            // size just after the push. With three speakers listed, the new one is stored as 4 and
            // SpeakerChanged turns that into slot 3.
            speaker = cbSpeakers->Items().AddObject(
                Wide(line.Speaker), reinterpret_cast<void*>(static_cast<intptr_t>(frame->SpeakerList.size())));
        }
        if (speaker < 0) speaker = 0;
        cbSpeakers->SetItemIndex(cbSpeakers->Items().Count() > 0 ? speaker : -1);
        // The combo can be changed for entries only; a reply is shown with the player's picture
        // instead.
        cbSpeakers->SetEnabled(!data->IsReply);

        cbCondition->SetText(Wide(line.Active.CopyToString()));
        ScriptPreview(mConditionScript, line.Active.CopyToString());
        lUnique->SetVisible(false);
        pCondition->SetPopupMenu(nullptr);
        // Three cases. A plain line can edit its condition. A link whose condition differs from
        // the original's can too, and is marked as unique. A link with the same condition is
        // locked and gets the popup menu instead, so that it is not split from its original by
        // accident.
        if (!link) {
            EnableConditionControls(true);
        } else if (!(line.Active == target->Dialogue->Active)) {
            EnableConditionControls(true);
            lUnique->SetVisible(true);
        } else {
            EnableConditionControls(false);
            pCondition->SetPopupMenu(pmConditional);
        }

        // A reply must not go through SpeakerChanged, which would write the tag selected in the
        // combo into the line. For an entry the call loads the portrait of the speaker selected
        // above, so the item index has to be set first.
        if (data->IsReply) {
            imSpeaker->Picture().Assign(imgPlayer->Picture());
        } else {
            SpeakerChanged();
        }
        imSpeaker->SetVisible(true);
        actAddNPCTagToList->SetEnabled(!data->IsReply);
        // The lines that are disabled or read-only for a link hold what belongs to the original,
        // which has to be selected itself to be changed.
        bEditText->SetEnabled(!link);

        cbActionScript->SetText(Wide(target->Dialogue->Script.CopyToString()));
        for (TControl* control : std::initializer_list<TControl*>{cbActionScript, mActionScriptPreview, lRunScript,
                                                                  lPlayAnim, lPlaySound, grpScriptPreview})
            control->SetEnabled(!link);
        ScriptPreview(mActionScriptPreview, ScriptNameOf(cbActionScript));

        cbAnimation->SetEnabled(!link);
        xbAnimLoop->SetEnabled(!link);
        xbAnimLoop->SetChecked(false);
        // The animation is looked up by the number stored with the item, not by position; a number
        // the list does not hold leaves nothing selected.
        cbAnimation->SetItemIndex(cbAnimation->Items().IndexOfObject(reinterpret_cast<void*>(
            static_cast<intptr_t>(line.Animation))));

        cbSound->SetEnabled(!link);
        bSoundPlay->SetEnabled(!link);
        cbSound->SetText(Wide(target->Dialogue->Sound.CopyToString()));

        cbQuest->SetEnabled(!link);
        int quest = -1;
        // Starts at 1 because FillQuestList puts a blank item without a category at 0. The line
        // keeps the category's tag, while the list shows its name, so the match goes through the
        // stored category.
        for (int i = 1; i < cbQuest->Items().Count(); ++i) {
            const auto* category = static_cast<const TJournalCategory*>(cbQuest->Items().Objects(i));
            if (category != nullptr && SameText(category->Tag, line.Quest)) {
                quest = i;
                break;
            }
        }
        cbQuest->SetItemIndex(quest);
        bJournalEditor->SetEnabled(!link);
        lQuest->SetEnabled(!link);
        // Uses the quest just selected in cbQuest, so it must come after SetItemIndex.
        FillQuestEntries();
        // FillQuestEntries enables the entry list whenever a quest is selected, so the lock for
        // links has to be applied after it.
        cbQuestEntry->SetEnabled(!link && cbQuestEntry->Items().Count() > 0);
        mText->SetReadOnly(link);

        mComment->SetEnabled(true);
        mComment->SetText(Wide(line.Comment));
    }
    // These belong to the file and are shown whether or not a node is selected. ControlsLive is
    // switched off again here because on the path without a node ClearNodeControls has already
    // restored it, and setting the texts would otherwise reach the change handlers.
    if (frame != nullptr) {
        frame->actSetModified->SetEnabled(true);
        ControlsLive = false;
        cbEndConvScript->SetText(Wide(frame->EndConversationScript));
        cbEndConvAbortScript->SetText(Wide(frame->EndConverAbortScript));
        xbFileZoomIn->SetChecked(frame->PreventZoomIn);
    }
    ControlsLive = live;
}

// Writes the memo into the current line on each change of its text, then refreshes the tree node,
// the character and word counts and the spelling marks.
void TdlgConversationEditor::mTextChange(TObject*) {
    if (!ControlsLive) return;
    if (currentFrame_ == nullptr || currentNode_ == nullptr) {
        // With no node there is nowhere to store the text, so the memo is emptied and locked.
        // ControlsLive is off meanwhile to keep the emptying from entering this handler again.
        ControlsLive = false;
        mText->SetText(u"");
        ControlsLive = true;
        mText->SetEnabled(false);
        return;
    }
    TTreeLink* node = currentNode_;
    const CExoString typed = MemoText(mText);
    // Depending on the option, extended characters are escaped or just the carriage returns are
    // removed. The stored text can therefore differ from what the memo holds.
    const CExoString text = Settings().CheckBadCharsConv ? EscapeExtendedChars(typed) : StripCarriageReturns(typed);
    CExoLocString copy = node->Dialogue->Text;
    // Only the string of the language being edited is replaced; the strings of other languages in
    // the copy go back unchanged.
    copy.AddString(EditingLanguage, text, 0);
    node->Dialogue->Text = copy;
    currentFrame_->RefreshNode(node);
    RefreshNodeCounts(node);
    // The automatic check, as the designer types.
    MarkMisspeltWords();
}

// Leaving the memo empty on an entry sets its delay to 0, provided setToZero_ is on. Replies keep
// their delay.
void TdlgConversationEditor::mTextExit(TObject*) {
    TTreeLink* node = currentNode_;
    if (node == nullptr || node->IsReply || !setToZero_) return;
    if (MemoText(mText).IsEmpty()) node->Dialogue->Delay = 0;
}

// Edits the whole localised string in a separate dialog. The dialog works on a copy, and comparing
// that copy with the line decides whether anything changed, so a dialog that leaves it alone has
// no effect.
void TdlgConversationEditor::bEditTextClick(TObject*) {
    TTreeLink* node = currentNode_;
    if (node == nullptr || currentFrame_ == nullptr || IsLink(node)) return;
    CExoLocString edited = node->Dialogue->Text;
    auto* dialog = Create<TdlgNewEditStringExternal>(this);
    dialog->Execute(&edited, nullptr, EditingLanguage, false);
    dialog->Free();
    if (edited == node->Dialogue->Text) return;
    node->Dialogue->Text = edited;
    // The memo is filled with the handler muted and mTextChange is then called by hand, so the
    // cleaning of the text, the tree refresh and the counts run once, on the finished text.
    ControlsLive = false;
    mText->SetText(Wide(GetDialogueText(node->Dialogue.get())));
    ControlsLive = true;
    mTextChange(mText);
    actSetModified->Execute();
}

// This handler does not look at ControlsLive. When ClearNodeControls empties the field, the
// conversion fails and the line keeps its delay.
void TdlgConversationEditor::RightTextDelayEditChange(TObject*) {
    if (currentNode_ == nullptr) return;
    try {
        const int value = plat::rtl::StrToInt(RightTextDelayEdit->Text());
        // Any negative number is stored as -1: typing -5 gives -1, while 0 and above are kept as
        // typed.
        currentNode_->Dialogue->Delay = value < 0 ? -1 : value;
    } catch (const plat::rtl::Exception&) {
        // A delay that is no number is ignored.
    }
}

// Shows the portrait of the selected speaker and, if the tag differs, stores it in the current
// line. The picture comes first, so it is updated even when the tag is already right, which is the
// usual case when ShowNode calls this.
void TdlgConversationEditor::SpeakerChanged() {
    const int index = cbSpeakers->ItemIndex();
    CExoString portrait;
    if (index >= 0 && currentFrame_ != nullptr) {
        // Undoes the plus one made when the item was added. An item without a number gives -1 and
        // one beyond the list fails the size test; both end up with no portrait.
        const intptr_t slot = ObjectNumber(cbSpeakers->Items(), index) - 1;
        if (slot >= 0 && static_cast<size_t>(slot) < currentFrame_->SpeakerList.size())
            portrait = currentFrame_->SpeakerList[static_cast<size_t>(slot)].Portrait.CopyToString();
    }
    CExoString name = portrait;
    // If no TGA exists under the portrait's own name, the name with an "m" appended is tried:
    // "po_guard" becomes "po_guardm". If that does not load either, the picture is emptied so that
    // the previous speaker's face does not stay.
    if (g_pExoResMan == nullptr || name.IsEmpty() || !g_pExoResMan->Exists(CResRef(name), kResTypeTga))
        name = CExoString((std::string(portrait.Text() ? portrait.Text() : "") + "m").c_str());
    std::unique_ptr<TBitmap> picture = LoadTGAToBitmap(0, 0, name);
    if (picture)
        imSpeaker->Picture().Bitmap().Assign(*picture);
    else
        imSpeaker->Picture().Bitmap().SetSize(0, 0);
    TTreeLink* node = currentNode_;
    if (node == nullptr || currentFrame_ == nullptr) return;
    const CExoString text = index >= 0 ? Ansi(cbSpeakers->Items()[index]) : CExoString();
    // Keeps the mere showing of a line from refreshing it and marking the file as modified.
    if (SameText(text, node->Dialogue->Speaker)) return;
    node->Dialogue->Speaker = text;
    currentFrame_->RefreshNode(node);
    actSetModified->Execute();
}

void TdlgConversationEditor::cbSpeakersClick(TObject*) { SpeakerChanged(); }

// Lets the user pick a creature, door or placeable blueprint, adds its tag to the speakers and
// makes it the speaker of the current line.
void TdlgConversationEditor::actAddNPCTagToListExecute(TObject*) {
    if (currentFrame_ == nullptr) return;
    TdlgResOpen* browser = Create<TdlgResOpen>(this);
    browser->AddResType(TKRCreatureTemplate::kTypeUt);
    browser->AddResType(TKRDoor::kResourceType);
    browser->AddResType(TKRPlaceable::kResourceType);
    browser->SetResType(TKRCreatureTemplate::kTypeUt);
    const bool ok = browser->ShowModal() == mrOk;
    // The choice must be read before Free, as the browser is gone afterwards.
    const CExoString resRef = browser->GetResRef();
    const uint16_t type = browser->GetResType();
    browser->Free();
    if (!ok || resRef.IsEmpty()) return;
    // A blueprint that cannot be loaded gives an empty tag, added all the same.
    CExoString tag;
    if (type == TKRCreatureTemplate::kTypeUt) {
        TKRCreatureTemplate blueprint;
        if (blueprint.Load(resRef.Text(), type)) tag = static_cast<TKRObject&>(blueprint).Tag;
    } else if (type == TKRDoor::kResourceType) {
        TKRDoorTemplate blueprint;
        if (blueprint.Load(resRef.Text(), type)) tag = static_cast<TKRObject&>(blueprint).Tag;
    } else if (type == TKRPlaceable::kResourceType) {
        TKRPlaceableTemplate blueprint;
        if (blueprint.Load(resRef.Text(), type)) tag = static_cast<TKRObject&>(blueprint).Tag;
    }
    // The push must come before AddObject, because the item stores the new size of the list as its
    // number.
    currentFrame_->SpeakerList.push_back({tag, CResRef()});
    const int index = cbSpeakers->Items().AddObject(
        Wide(tag), reinterpret_cast<void*>(static_cast<intptr_t>(currentFrame_->SpeakerList.size())));
    cbSpeakers->SetItemIndex(index);
    SpeakerChanged();
    // SpeakerChanged returns early when no node is selected, so the file is marked here for the
    // new tag as well.
    actSetModified->Execute();
}

// Collects the tags of the creatures, doors and placeables in the viewed instance file into the
// frame's SpeakerList. The combo is not touched here. Without a frame or such a file nothing
// happens.
void TdlgConversationEditor::FillSpeakerTags(TfraConversationTree* frame) {
    TGITFile* file = conversationhost::GetViewedInstanceFile();
    if (frame == nullptr || file == nullptr) return;
    // A tag already listed is reused and not added twice. Its portrait is filled only while still
    // empty, so among objects sharing a tag the first to supply one wins, creatures before doors
    // before placeables.
    auto contribute = [frame](const CExoString& tag, int32_t portraitId) {
        TConversationSpeaker* found = nullptr;
        for (TConversationSpeaker& speaker : frame->SpeakerList)
            if (SameText(speaker.Tag, tag)) found = &speaker;
        if (found == nullptr) {
            frame->SpeakerList.push_back({tag, CResRef()});
            // The pointer is taken after the push, since growing the vector can move its elements.
            found = &frame->SpeakerList.back();
        }
        if (found->Portrait.IsEmpty())
            found->Portrait = CResRef(GetPortraitResRef(static_cast<uint16_t>(portraitId), '\0'));
    };
    for (const auto& object : file->CreatureList)
        if (TKRCreatureInstance* creature = object->AsCreature()) contribute(creature->Tag, creature->PortraitId);
    for (const auto& object : file->DoorList)
        if (TKRDoorInstance* door = object->AsDoor()) contribute(door->Tag, door->PortraitId);
    for (const auto& object : file->PlaceableList)
        if (TKRPlaceableInstance* placeable = object->AsPlaceable()) contribute(placeable->Tag, placeable->PortraitId);
}

// Stores the condition script of the current line and carries the change over to the links that
// shared it.
void TdlgConversationEditor::actUpdateCondtionScriptExecute(TObject*) {
    TTreeLink* node = currentNode_;
    if (currentFrame_ == nullptr || node == nullptr) return;
    const CExoString text = Ansi(cbCondition->Text());
    if (SameText(text, node->Dialogue->Active.CopyToString())) return;
    // The old script is kept because the links are compared with it below, after the line itself
    // has already changed.
    const CResRef old = node->Dialogue->Active;
    // A resource name holds at most 16 characters, so the typed text is cut to that length before
    // it is stored.
    node->Dialogue->Active = CResRef(text.Left(16));
    ScriptPreview(mConditionScript, node->Dialogue->Active.CopyToString());
    if (!IsLink(node)) {
        std::vector<TTreeNode*> links;
        currentFrame_->CollectLinksToData(node, &links, false);
        // Only links that still had the old script follow. If the line goes from "a" to "b", a
        // link with "a" becomes "b", while a link with its own "c" stays as it is.
        for (TTreeNode* linkNode : links)
            if (TTreeLink* link = TfraConversationTree::DataOf(linkNode); link != nullptr && link->Dialogue->Active == old)
                link->Dialogue->Active = node->Dialogue->Active;
    } else if (!(node->Dialogue->Active == TargetOf(node)->Dialogue->Active)) {
        lUnique->SetVisible(true);
    }
    currentFrame_->RefreshNode(node);
    actSetModified->Execute();
}

// The answer only unlocks the condition controls. The link keeps sharing the script until
// actUpdateCondtionScriptExecute stores a different one, which is also when the unique label
// appears.
void TdlgConversationEditor::miUniqueScriptClick(TObject*) {
    const CExoString text = GetTlkString(kStrRefUniqueQuestion);
    const CExoString caption = FormatTlkString(kStrRefQuestion);
    if (ShowMessageBoxHidePreview(this, text.Text(), caption.Text(), MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    EnableConditionControls(true);
}

// One handler for three script combos. The sender is either the combo itself or
// actUpdateActionScript, which stands for cbActionScript; any other sender is ignored.
void TdlgConversationEditor::actUpdateScriptExecute(TObject* sender) {
    if (!ControlsLive || currentFrame_ == nullptr) return;
    TComboBox* combo = dynamic_cast<TComboBox*>(sender);
    if (sender == actUpdateActionScript) combo = cbActionScript;
    if (combo == nullptr) return;
    const CExoString text = Ansi(combo->Text());
    TMemo* preview = nullptr;
    if (combo == cbEndConvScript) {
        // The two end scripts belong to the file, so they need no selected node, and both use the
        // same preview.
        currentFrame_->EndConversationScript = text;
        preview = mFileScriptPreview;
    } else if (combo == cbEndConvAbortScript) {
        currentFrame_->EndConverAbortScript = text;
        preview = mFileScriptPreview;
    } else if (combo == cbActionScript) {
        if (currentNode_ == nullptr) return;
        currentNode_->Dialogue->Script = CResRef(text.Left(16));
        preview = mActionScriptPreview;
        // The tree needs redrawing for the script only while the action filter is pressed. The
        // animation, sound, quest and comment handlers follow the same rule with their own
        // buttons.
        if (tbFilterAction->Down()) currentFrame_->RefreshNode(currentNode_);
    } else {
        return;
    }
    ScriptPreview(preview, ScriptNameOf(combo));
    actSetModified->Execute();
}

void TdlgConversationEditor::xbFileZoomInClick(TObject*) {
    if (!ControlsLive || currentFrame_ == nullptr) return;
    currentFrame_->PreventZoomIn = xbFileZoomIn->Checked();
    actSetModified->Execute();
}

void TdlgConversationEditor::cbAnimationClick(TObject*) {
    if (!ControlsLive) return;
    if (currentNode_ == nullptr) {
        cbAnimation->SetItemIndex(0);
        cbAnimation->SetEnabled(false);
        return;
    }
    const int index = cbAnimation->ItemIndex();
    if (index < 0) return;
    // The number stored with the item is written, not its position in the list.
    currentNode_->Dialogue->Animation = static_cast<int32_t>(ObjectNumber(cbAnimation->Items(), index));
    actSetModified->Execute();
    if (tbFilterAnimation->Down() && currentFrame_ != nullptr) currentFrame_->RefreshNode(currentNode_);
}

void TdlgConversationEditor::cbSoundChange(TObject*) {
    if (!ControlsLive) return;
    // Without a node the sound has no place to go, and showing null clears and disables the
    // controls.
    if (currentNode_ == nullptr) {
        ShowNode(nullptr);
        return;
    }
    currentNode_->Dialogue->Sound = CResRef(Ansi(cbSound->Text()).Left(16));
    actSetModified->Execute();
    if (tbFilterSound->Down() && currentFrame_ != nullptr) currentFrame_->RefreshNode(currentNode_);
}

// Plays the named wave if there is a sound system and the resource exists; otherwise nothing
// happens. SoundSystemPresent and MakePreviewSound are hooks that may be unset, so each is tested
// before it is called.
void TdlgConversationEditor::bSoundPlayClick(TObject*) {
    const CExoString name = Ansi(cbSound->Text());
    if (!SoundSystemPresent || !SoundSystemPresent() || name.IsEmpty() || g_pExoResMan == nullptr ||
        !g_pExoResMan->Exists(CResRef(name), kResTypeWave))
        return;
    const int channels = GetWaveChannelCount(name.Text());
    if (channels <= 0) return;  // a header that does not parse is not played
    // More than one channel brings a warning only; the sound is played after the message is
    // closed.
    if (channels > 1) {
        const CExoString text = GetTlkString(kStrRefMultiChannel);
        const CExoString caption = FormatTlkString(kStrRefWarning);
        ShowMessageBoxHidePreview(this, text.Text(), caption.Text(), MB_ICONWARNING);
    }
    if (!previewSound_) {
        if (!MakePreviewSound) return;
        previewSound_ = MakePreviewSound(CResRef(name));
        if (!previewSound_) return;
    } else {
        // The preview object is made once and reused. It is stopped before it gets the new name,
        // so that two previews do not run into each other.
        previewSound_->Stop();
        previewSound_->SetResRef(CResRef(name));
    }
    previewSound_->Play();
}

// Rebuilds the quest list from the journal and tries to keep the selection. The shown texts are
// saved first, because clearing the items loses them, and are then searched for in the new list.
void TdlgConversationEditor::FillQuestList() {
    const UString questText = cbQuest->Text();
    const UString entryText = cbQuestEntry->Text();
    // The items go before questCategories_, since they hold bare pointers to the categories that
    // vector owns.
    cbQuest->Items().Clear();
    questCategories_.clear();
    TJournalFile journal;
    journal.Load();
    cbQuest->Items().AddObject(u"", nullptr);
    for (int32_t i = 0; i < journal.GetCategoryCount(); ++i) {
        const TJournalCategory* category = journal.GetCategory(i);
        // A category without entries offers nothing to refer to, so it is left out of the list.
        if (category == nullptr || category->GetEntryCount() == 0) continue;
        // The journal is local and ends with this method, so the items need copies that outlive
        // it. Moving the unique_ptr into the vector does not move the category, and the pointer
        // given to the item stays valid.
        auto copy = std::make_unique<TJournalCategory>();
        copy->Assign(category);
        CExoString name;
        copy->Name.GetText(EditingLanguage, name, 0);
        cbQuest->Items().AddObject(Wide(name), copy.get());
        questCategories_.push_back(std::move(copy));
    }
    const int index = questText.empty() ? -1 : cbQuest->Items().IndexOf(questText);
    // -1 means the quest is gone or none was shown, and 0 is the blank item; neither has entries
    // to list.
    if (index <= 0) {
        cbQuestEntry->Items().Clear();
        cbQuestEntry->SetEnabled(false);
        return;
    }
    cbQuest->SetItemIndex(index);
    FillQuestEntries();
    cbQuestEntry->SetItemIndex(cbQuestEntry->Items().IndexOf(entryText));
}

// Lists the entry IDs of the selected quest and selects the one stored in the current line. With
// entries 10, 20 and 30, a line holding 20 selects the second; a line holding 25 matches none, so
// the first is selected and 10 is written into the line.
void TdlgConversationEditor::FillQuestEntries() {
    cbQuestEntry->Items().Clear();
    const int index = cbQuest->ItemIndex();
    const auto* category =
        index > 0 ? static_cast<const TJournalCategory*>(cbQuest->Items().Objects(index)) : nullptr;
    if (category == nullptr) {
        cbQuestEntry->SetItemIndex(-1);
        cbQuestEntry->SetEnabled(false);
        return;
    }
    for (int32_t i = 0; i < category->GetEntryCount(); ++i) {
        const int32_t id = category->GetEntry(i)->ID;
        char text[16];
        std::snprintf(text, sizeof text, "%i", id);
        cbQuestEntry->Items().AddObject(Wide(CExoString(text)), reinterpret_cast<void*>(static_cast<intptr_t>(id)));
    }
    cbQuestEntry->SetEnabled(true);
    if (cbQuestEntry->Items().Count() == 0) return;
    const int selected = currentNode_ != nullptr ? cbQuestEntry->Items().IndexOfObject(reinterpret_cast<void*>(
                                                       static_cast<intptr_t>(currentNode_->Dialogue->QuestEntry)))
                                                 : -1;
    if (selected >= 0) {
        cbQuestEntry->SetItemIndex(selected);
        return;
    }
    cbQuestEntry->SetItemIndex(0);
    // Written without marking the file: it reaches the file with the next save.
    if (currentNode_ != nullptr)
        currentNode_->Dialogue->QuestEntry = static_cast<int32_t>(ObjectNumber(cbQuestEntry->Items(), 0));
}

// The line stores the category's tag, and the blank item stores an empty one. FillQuestEntries
// then selects an entry of the new quest, and may change the line's entry, before the node is
// redrawn.
void TdlgConversationEditor::actQuestChangeExecute(TObject*) {
    if (!ControlsLive || currentNode_ == nullptr) return;
    const int index = cbQuest->ItemIndex();
    const auto* category =
        index > 0 ? static_cast<const TJournalCategory*>(cbQuest->Items().Objects(index)) : nullptr;
    currentNode_->Dialogue->Quest = category != nullptr ? category->Tag : CExoString();
    FillQuestEntries();
    if (tbFilterQuest->Down() && currentFrame_ != nullptr) currentFrame_->RefreshNode(currentNode_);
    cbQuest->SetHint(cbQuest->Text());
    actSetModified->Execute();
}

void TdlgConversationEditor::cbQuestEntryClick(TObject*) {
    if (!ControlsLive) return;
    actSetModified->Execute();
    if (currentNode_ == nullptr) return;
    try {
        currentNode_->Dialogue->QuestEntry = plat::rtl::StrToInt(cbQuestEntry->Text());
    } catch (const plat::rtl::Exception&) {
        // A text that is no number leaves the entry as it was.
    }
}

void TdlgConversationEditor::bJournalEditorClick(TObject*) {
    auto* editor = new TdlgJournalEditor(this);
    const bool ok = editor->ShowModal() == mrOk;
    editor->Free();
    // The listed categories are copies, so they have to be rebuilt to show what was changed in the
    // journal.
    if (ok) FillQuestList();
}

void TdlgConversationEditor::mCommentChange(TObject*) {
    if (!ControlsLive || currentNode_ == nullptr) return;
    const CExoString text = MemoText(mComment);
    // Text equal to the stored comment neither marks the file nor redraws the node.
    if (SameText(text, currentNode_->Dialogue->Comment)) return;
    currentNode_->Dialogue->Comment = text;
    if (tbFilterComment->Down() && currentFrame_ != nullptr) currentFrame_->RefreshNode(currentNode_);
    actSetModified->Execute();
}

void TdlgConversationEditor::ApplyDisplayFilter() {
    if (currentFrame_ == nullptr) return;
    uint32_t mask = 0;
    if (tbFilterComment->Down()) mask += kMaskComment;
    if (tbFilterAction->Down()) mask += kMaskAction;
    if (tbFilterQuest->Down()) mask += kMaskQuest;
    if (tbFilterSound->Down()) mask += kMaskSound;
    if (tbFilterAnimation->Down()) mask += kMaskAnimation;
    currentFrame_->SetHighlightMask(mask);
}

// Shows the characters and words of one line in the first two panels, with zeros when there is
// none. The other two panels are filled by RefreshStatusPanels.
void TdlgConversationEditor::RefreshNodeCounts(TTreeLink* data) {
    const CExoString text = data != nullptr ? GetDialogueText(data->Dialogue.get()) : CExoString();
    RightViewStatusBar->Panels(0)->SetText(PanelText(kStrRefCharacters, data != nullptr ? text.GetLength() : 0));
    RightViewStatusBar->Panels(1)->SetText(PanelText(kStrRefWords, data != nullptr ? CountTextWords(text) : 0));
}

void TdlgConversationEditor::RefreshStatusPanels() {
    RightViewStatusBar->Panels(2)->SetText(PanelText(kStrRefFileWords, fileWords_));
    RightViewStatusBar->Panels(3)->SetText(PanelText(kStrRefModuleWords, moduleWords_));
}

// A frame reports a change in its words here, with TotalWords already brought up to date. If a
// file in the background loses 3 words, a module count of 100 becomes 97 and the count shown for
// the current file stays.
void TdlgConversationEditor::WordsChanged(TfraConversationTree* frame, int32_t delta) {
    // Every line added, edited, pasted or deleted in a file counts for the module at once.
    moduleWords_ += delta;
    if (frame == currentFrame_) fileWords_ = frame->TotalWords;
    RefreshStatusPanels();
}

// Words of one conversation, taken from the first source that applies: the open tab, a fresh count
// of the work folder's file if recount is set, or else the NumWords field stored in the file. A
// bad name or a file that cannot be read counts as 0.
int32_t TdlgConversationEditor::FileWordCount(const CExoString& name, bool recount) {
    if (name.IsEmpty() || !IsNormalisedResRef(name)) return 0;
    // An open file is answered from its frame, so unsaved edits are included, and a recount does
    // not rewrite it on disk.
    if (TConversationTabSheet* tab = FindTab(name))
        if (TfraConversationTree* frame = FrameOf(tab)) return frame->TotalWords;
    if (recount) {
        // Only the work folder's own file is read and written back; one that cannot be read stays.
        TDataFile file;
        if (!ReadWorkFolderConversationFile(&file, name)) return 0;
        const int32_t words = file.CountWords();
        WriteConversationFile(&file, name);
        return words;
    }
    if (g_pExoResMan == nullptr || !g_pExoResMan->Exists(CResRef(name), kResTypeDlg)) return 0;
    CResGFF gff(kResTypeDlg, "DLG ", CResRef(name));
    if (!gff.IsLoaded()) return 0;
    CResStruct top;
    if (!gff.GetTopLevelStruct(&top)) return 0;
    bool found = false;
    const uint32_t words = gff.GetDword(&top, "NumWords", found);
    // A file without the field counts as 0 until a count is stored in it.
    return found ? static_cast<int32_t>(words) : 0;
}

// The names, without extension, of the conversation files of the module folder.
std::vector<CExoString> TdlgConversationEditor::ModuleConversationNames(const CExoString& folder) {
    std::vector<CExoString> names;
    if (folder.IsEmpty()) return names;
    plat::rtl::TStringList files;
    FindFilesRecursive(folder, CExoString("*.DLG"), files, false, 511);
    for (int i = 0; i < files.Count(); ++i) {
        std::string path = plat::rtl::ToAnsi(files[i]);
        const size_t slash = path.find_last_of("\\/");
        // The folder is removed before the last dot is searched, so a dot in a folder name cannot
        // cut the name short: "C:\my.mod\talk.dlg" becomes "talk".
        if (slash != std::string::npos) path.erase(0, slash + 1);
        const size_t dot = path.find_last_of('.');
        if (dot != std::string::npos) path.resize(dot);
        names.emplace_back(path.c_str());
    }
    return names;
}

// Adds up the stored or open counts without counting any text again, so it is the quicker way and
// leaves the files alone.
int32_t TdlgConversationEditor::ModuleWordCount() {
    int32_t total = 0;
    for (const CExoString& name : ModuleConversationNames(ModuleFolder)) total += FileWordCount(name, false);
    return total;
}

// Counts the module's conversations afresh after asking, since this rewrites files in the work
// folder.
void TdlgConversationEditor::Recount() {
    const CExoString text = FormatTlkString(kStrRefRecountQuestion);
    const CExoString caption = FormatTlkString(kStrRefQuestion);
    if (ShowMessageBoxHidePreview(this, text.Text(), caption.Text(), MB_ICONQUESTION | MB_YESNO) != IDYES) return;
    TMousePtr hourglass;
    int32_t total = 0;
    for (const CExoString& name : ModuleConversationNames(ModuleFolder)) total += FileWordCount(name, true);
    // The new total replaces the running one that WordsChanged keeps by adding differences, so any
    // drift between the two ends here.
    moduleWords_ = total;
    RefreshStatusPanels();
}
