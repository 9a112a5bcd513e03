/*
 * Keeps the controls and menu items that share a command in step with it, and runs the command for
 * them. A setter that really changes a property calls Changed, which reaches the registered
 * clients through ActionChanged. Execution and refresh offer the action to its list's OnExecute or
 * OnUpdate first, and go on to the action's own handler if that leaves `handled` false. An action
 * and its list hold plain pointers to each other, cleared from both sides, so either may be
 * destroyed first.
 */
#include "plat/ui/actnlist.h"

#include <algorithm>

#include "plat/ui/controls.h"

namespace plat::ui {

TBasicAction::~TBasicAction() {
    // Iterates over a copy, so that a client unregistering itself from within SetAction does not
    // disturb the loop.
    auto controls = controlClients_;
    for (TControl* c : controls) c->SetAction(nullptr);
    auto items = menuClients_;
    for (TMenuItem* m : items) m->SetAction(nullptr);
}

// The result tells whether a handler was there to run, not whether it achieved anything.
bool TBasicAction::Execute() {
    if (!OnExecute) return false;
    rtl::Fire(OnExecute, this);
    return true;
}

bool TBasicAction::ExecuteFrom(TComponent* client) {
    actionComponent_ = client;
    return Execute();
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    rtl::Fire(OnUpdate, this);
    return true;
}

void TBasicAction::RegisterClient(TControl* c) {
    if (std::find(controlClients_.begin(), controlClients_.end(), c) == controlClients_.end()) controlClients_.push_back(c);
}

void TBasicAction::RegisterClient(TMenuItem* m) {
    if (std::find(menuClients_.begin(), menuClients_.end(), m) == menuClients_.end()) menuClients_.push_back(m);
}

// The pointer is only compared, never dereferenced, so one call serves both kinds of client.
void TBasicAction::UnregisterClient(void* client) {
    controlClients_.erase(std::remove(controlClients_.begin(), controlClients_.end(), client), controlClients_.end());
    menuClients_.erase(std::remove(menuClients_.begin(), menuClients_.end(), client), menuClients_.end());
}

void TBasicAction::Changed() {
    auto controls = controlClients_;
    for (TControl* c : controls) c->ActionChanged();
    auto items = menuClients_;
    for (TMenuItem* m : items) m->ActionChanged();
}

TContainedAction::~TContainedAction() {
    if (actionList_) actionList_->RemoveAction(this);
}

// The old list is left first because AddAction does not take the action out of another list.
void TContainedAction::SetActionList(TActionList* list) {
    if (list == actionList_) return;
    if (actionList_) actionList_->RemoveAction(this);
    if (list) list->AddAction(this);
}

void TAction::SetCaption(const UString& c) { if (c != caption_) { caption_ = c; Changed(); } }
void TAction::SetHint(const UString& h) { if (h != hint_) { hint_ = h; Changed(); } }
void TAction::SetEnabled(bool e) { if (e != enabled_) { enabled_ = e; Changed(); } }
void TAction::SetDisableIfNoHandler(bool d) { if (d != disableIfNoHandler_) { disableIfNoHandler_ = d; Changed(); } }

void TAction::SetOnExecute(TNotifyEvent handler) {
    OnExecute = std::move(handler);
    FollowHandler();
}

// Notifies when a handler appears or goes, not when one replaces another. Update and Execute call
// this too, which catches an OnExecute assigned without SetOnExecute.
void TAction::FollowHandler() {
    const bool has = static_cast<bool>(OnExecute);
    if (has == hadHandler_) return;
    hadHandler_ = has;
    Changed();
}

bool TAction::Update() {
    const bool ran = TContainedAction::Update();
    FollowHandler();
    return ran;
}
void TAction::SetVisible(bool v) { if (v != visible_) { visible_ = v; Changed(); } }
void TAction::SetShortCut(TShortCut s) { if (s != shortCut_) { shortCut_ = s; Changed(); } }
void TAction::SetImageIndex(int i) { if (i != imageIndex_) { imageIndex_ = i; Changed(); } }

void TAction::SetChecked(bool c) {
    if (c == checked_) return;
    checked_ = c;
    // Checking B while A of the same group is checked unchecks A first, and A's clients hear of it
    // before B's. The nested call passes false, so it does not walk the group again.
    if (c && groupIndex_ > 0 && ActionList())
        for (int i = 0; i < ActionList()->ActionCount(); ++i)
            if (auto* peer = dynamic_cast<TAction*>(ActionList()->Actions(i)); peer && peer != this && peer->groupIndex_ == groupIndex_)
                peer->SetChecked(false);
    Changed();
}

bool TAction::Execute() {
    FollowHandler();
    if (!Enabled()) return false;
    // Toggled before any handler runs, so handlers see the new state.
    if (autoCheck_) SetChecked(!checked_);
    if (ActionList() && ActionList()->OnExecute) {
        bool handled = false;
        // Called through a copy, so a handler may replace the list's OnExecute while it runs.
        auto handler = ActionList()->OnExecute;
        handler(this, handled);
        if (handled) return true;
    }
    return TContainedAction::Execute();
}

TActionList::~TActionList() {
    for (TContainedAction* a : actions_) a->actionList_ = nullptr;
}

void TActionList::AddAction(TContainedAction* action) {
    if (std::find(actions_.begin(), actions_.end(), action) != actions_.end()) return;
    actions_.push_back(action);
    action->actionList_ = this;
}

void TActionList::RemoveAction(TContainedAction* action) {
    actions_.erase(std::remove(actions_.begin(), actions_.end(), action), actions_.end());
    if (action->actionList_ == this) action->actionList_ = nullptr;
}

bool TActionList::IsShortCut(uint16_t key, TShiftState shift) {
    TShortCut s = ShortCut(key, shift);
    auto actions = actions_;
    for (TContainedAction* a : actions)
        if (auto* action = dynamic_cast<TAction*>(a); action && action->ShortCut() == s && s != 0) {
            // The enabled state is otherwise refreshed only when the program goes idle, which it
            // does not between keys that arrive together: the key acts on what the command
            // before it left (a copy that enables Paste), not on the state of the last idle pass.
            UpdateAction(action);
            // The first action with this shortcut decides: if it is disabled, later ones with the
            // same keys are not tried.
            if (!action->Enabled()) return false;
            action->SetActionComponent(nullptr);
            action->Execute();
            return true;
        }
    return false;
}

void TActionList::UpdateActions() {
    auto actions = actions_;
    for (TContainedAction* a : actions) {
        // An earlier handler may have removed or destroyed this action, so its pointer is looked
        // up before it is used.
        if (std::find(actions_.begin(), actions_.end(), a) == actions_.end()) continue;
        UpdateAction(a);
    }
}

void TActionList::UpdateAction(TContainedAction* action) {
    bool handled = false;
    if (OnUpdate) {
        auto handler = OnUpdate;
        handler(action, handled);
    }
    if (!handled) action->Update();
}

}  // namespace plat::ui
