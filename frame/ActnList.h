// Actions: commands that controls perform and whose state they show, joined
// to each client through an action link.
#pragma once

#include <vector>

#include "Classes.h"

class TBasicActionLink;
class TCustomActionList;
class TCustomImageList;

class TBasicAction : public TComponent {
public:
    explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
    ~TBasicAction() override;

    // Runs OnExecute; true when there was one to run.
    virtual bool Execute();
    // Runs OnUpdate, which brings the action's state up to date; true when
    // there was one to run.
    virtual bool Update();
    // The client that executes the action, while it does.
    TComponent* ActionComponent() const { return FActionComponent; }

    // Replaces OnExecute and passes it on to the clients that follow it.
    void SetOnExecute(const TNotifyHandler& Value);

    TNotifyHandler OnExecute;
    TNotifyEvent OnUpdate;

protected:
    // Tells every client link that the action changed.
    void Change();
    template <class Fn>
    void ForEachLink(Fn Call) {
        for (TBasicActionLink* Link : std::vector<TBasicActionLink*>(FClients)) Call(Link);
    }

private:
    friend class TBasicActionLink;
    std::vector<TBasicActionLink*> FClients;
    TComponent* FActionComponent = nullptr;
};

// Joins one client to an action: the client executes the action through it,
// and the action's changes reach the client through OnChange.
class TBasicActionLink : public TObject {
public:
    ~TBasicActionLink() override { SetAction(nullptr); }

    TBasicAction* Action() const { return FAction; }
    void SetAction(TBasicAction* Value);
    virtual bool Execute(TComponent* AComponent);
    // Lets the action bring its state up to date; true when it had a handler.
    virtual bool Update() { return FAction && FAction->Update(); }
    // Whether the client runs the action's OnExecute as its own, and takes a
    // new one.
    virtual bool IsOnExecuteLinked() { return true; }
    virtual void SetOnExecute(const TNotifyHandler&) {}

    TNotifyEvent OnChange;  // Sender: the action

protected:
    friend class TBasicAction;
    virtual void Change() {
        if (OnChange) OnChange(FAction);
    }
    TBasicAction* FAction = nullptr;
};

// Lets a handler change the hint of an action's client, or hide it.
using THintEvent = std::function<void(String& HintStr, bool& CanShow)>;

// An action with the state a client shows: every setter first lets the
// client links follow the new value, then stores it and reports the change.
class TCustomAction : public TBasicAction {
public:
    using TBasicAction::TBasicAction;

    // OnHint's answer whether the hint shows; true without a handler.
    virtual bool DoHint(String& HintStr);
    THintEvent OnHint;

    // A disabled action does not run; an enabled one with AutoCheck turns
    // its check mark over first. Either is decided after Update.
    bool Execute() override;

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    // Executing turns Checked over.
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value);
    // The help topic of the clients; 0 for none.
    int32_t HelpContext() const { return FHelpContext; }
    void SetHelpContext(int32_t Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // An image of the action list's Images, -1 for none.
    int32_t ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int32_t Value);
    // The image by name, for image lists that name their images.
    const String& ImageName() const { return FImageName; }
    void SetImageName(const String& Value);
    TCustomActionList* ActionList() const { return FActionList; }
    void SetActionList(TCustomActionList* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    template <class T, class LinkSetter>
    void SetState(T& Field, const T& Value, LinkSetter Setter);

    String FCaption;
    bool FChecked = false;
    bool FAutoCheck = false;
    bool FEnabled = true;
    int32_t FHelpContext = 0;
    String FHint;
    TShortCut FShortCut = 0;
    bool FVisible = true;
    int32_t FImageIndex = -1;
    String FImageName;
    TCustomActionList* FActionList = nullptr;
};

class TAction : public TCustomAction {
public:
    using TCustomAction::TCustomAction;
};

// The standard edit commands, carried out by the control they are given to
// (ExecuteAction).
class TEditAction : public TAction {
public:
    using TAction::TAction;
};
class TEditCut : public TEditAction {
public:
    using TEditAction::TEditAction;
};
class TEditCopy : public TEditAction {
public:
    using TEditAction::TEditAction;
};
class TEditPaste : public TEditAction {
public:
    using TEditAction::TEditAction;
};
class TEditSelectAll : public TEditAction {
public:
    using TEditAction::TEditAction;
};
class TEditDelete : public TEditAction {
public:
    using TEditAction::TEditAction;
};

// The actions' shared images.
class TCustomActionList : public TComponent {
public:
    using TComponent::TComponent;

    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TCustomImageList* FImages = nullptr;
};

class TActionList : public TCustomActionList {
public:
    using TCustomActionList::TCustomActionList;
};

// The link of a client that shows an action's state: each Is..Linked answers
// whether the client follows that property, each Set.. passes a new value on.
class TActionLink : public TBasicActionLink {
public:
    virtual bool IsCaptionLinked() { return IsStateLinked(); }
    virtual bool IsCheckedLinked() { return IsStateLinked(); }
    virtual bool IsEnabledLinked() { return IsStateLinked(); }
    virtual bool IsHelpContextLinked() { return IsStateLinked(); }
    virtual bool IsHintLinked() { return IsStateLinked(); }
    virtual bool IsVisibleLinked() { return IsStateLinked(); }
    virtual bool IsImageIndexLinked() { return IsStateLinked(); }
    virtual bool IsImageNameLinked() { return IsStateLinked(); }
    virtual bool IsShortCutLinked() { return IsStateLinked(); }
    virtual void SetAutoCheck(bool) {}
    virtual void SetCaption(const String&) {}
    virtual void SetChecked(bool) {}
    virtual void SetEnabled(bool) {}
    virtual void SetHelpContext(int32_t) {}
    virtual void SetHint(const String&) {}
    virtual void SetVisible(bool) {}
    virtual void SetImageIndex(int32_t) {}
    virtual void SetImageName(const String&) {}
    virtual void SetShortCut(TShortCut) {}

protected:
    TCustomAction* CustomAction() const { return dynamic_cast<TCustomAction*>(FAction); }

private:
    bool IsStateLinked() const { return CustomAction() != nullptr; }
};
