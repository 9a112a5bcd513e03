// Actions and action lists with linked clients.
#pragma once
#include <cstdint>
#include <vector>

#include "plat/ui/menus.h"

namespace plat::ui {

class TActionList;

class TBasicAction : public rtl::TComponent {
    PLAT_CLASS(TBasicAction, rtl::TComponent)
public:
    explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
    ~TBasicAction() override;
    // ActionComponent := the client, then OnExecute. False when nothing ran.
    virtual bool Execute();
    bool ExecuteFrom(TComponent* client);
    // Runs OnUpdate; true when a handler ran.
    virtual bool Update();
    TComponent* ActionComponent() const { return actionComponent_; }
    void SetActionComponent(TComponent* c) { actionComponent_ = c; }
    void RegisterClient(TControl* control);
    void RegisterClient(TMenuItem* item);
    void UnregisterClient(void* client);
    TNotifyEvent OnExecute, OnUpdate;

protected:
    void Changed();
    TComponent* actionComponent_ = nullptr;  // not owned
    std::vector<TControl*> controlClients_;   // not owned
    std::vector<TMenuItem*> menuClients_;     // not owned
};

class TContainedAction : public TBasicAction {
    PLAT_CLASS(TContainedAction, TBasicAction)
public:
    explicit TContainedAction(TComponent* owner) : TBasicAction(owner) {}
    ~TContainedAction() override;
    TActionList* ActionList() const { return actionList_; }
    void SetActionList(TActionList* list);
    UString Category() const { return category_; }
    void SetCategory(const UString& c) { category_ = c; }

private:
    friend class TActionList;
    TActionList* actionList_ = nullptr;  // not owned
    UString category_;
};

class TAction : public TContainedAction {
    PLAT_CLASS(TAction, TContainedAction)
public:
    explicit TAction(TComponent* owner) : TContainedAction(owner) {}
    UString Caption() const { return caption_; }
    void SetCaption(const UString& c);
    UString Hint() const { return hint_; }
    void SetHint(const UString& h);
    // False while DisableIfNoHandler is set and there is no OnExecute handler,
    // whatever SetEnabled was given; the given state returns with a handler.
    bool Enabled() const { return enabled_ && (!disableIfNoHandler_ || OnExecute); }
    void SetEnabled(bool e);
    // On by default.
    bool DisableIfNoHandler() const { return disableIfNoHandler_; }
    void SetDisableIfNoHandler(bool d);
    // Installs (or, with an empty handler, removes) OnExecute and updates the clients.
    void SetOnExecute(TNotifyEvent handler);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool Checked() const { return checked_; }
    void SetChecked(bool c);
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool a) { autoCheck_ = a; }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g) { groupIndex_ = g; }
    // May change at run time.
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut s);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int h) { helpContext_ = h; }
    // Disabled actions do nothing.
    bool Execute() override;
    // OnUpdate, then the clients follow a handler assigned to OnExecute directly.
    bool Update() override;

private:
    void FollowHandler();
    UString caption_, hint_;
    bool disableIfNoHandler_ = true, hadHandler_ = false;
    bool enabled_ = true, visible_ = true, checked_ = false, autoCheck_ = false;
    int groupIndex_ = 0;
    TShortCut shortCut_ = 0;
    int imageIndex_ = -1;
    int helpContext_ = 0;
};

class TImageList;

class TActionList : public rtl::TComponent {
    PLAT_CLASS(TActionList, rtl::TComponent)
public:
    explicit TActionList(TComponent* owner) : TComponent(owner) {}
    ~TActionList() override;
    int ActionCount() const { return static_cast<int>(actions_.size()); }
    TContainedAction* Actions(int index) const { return actions_.at(static_cast<size_t>(index)); }
    void AddAction(TContainedAction* action);
    void RemoveAction(TContainedAction* action);
    // Executes the action that has the shortcut if, brought up to date, it is enabled.
    bool IsShortCut(uint16_t key, TShiftState shift);
    // OnUpdate of the list, else of each action.
    void UpdateActions();
    // The same for one action of the list.
    void UpdateAction(TContainedAction* action);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images) { images_ = images; }
    std::function<void(TBasicAction* action, bool& handled)> OnExecute, OnUpdate;

private:
    std::vector<TContainedAction*> actions_;  // not owned
    TImageList* images_ = nullptr;           // not owned
};

}  // namespace plat::ui
