/*
 * Runs actions and carries their state to the links of their clients. An action and its links
 * point at each other, and TBasicActionLink::SetAction keeps both sides in step. A state change
 * goes to the links first, then into the action's field, and last out as a general Change.
 */
#include "ActnList.h"

#include <algorithm>

#include "ImgList.h"

// ---- TBasicAction -----------------------------------------------------------

TBasicAction::~TBasicAction() {
    while (!FClients.empty()) FClients.back()->SetAction(nullptr);
}

bool TBasicAction::Execute() {
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::SetOnExecute(const TNotifyHandler& Value) {
    if (OnExecute == Value) return;
    ForEachLink([&](TBasicActionLink* Link) { Link->SetOnExecute(Value); });
    OnExecute = Value;
    Change();
}

void TBasicAction::Change() {
    ForEachLink([](TBasicActionLink* Link) { Link->Change(); });
}

// ---- TBasicActionLink -------------------------------------------------------

void TBasicActionLink::SetAction(TBasicAction* Value) {
    if (FAction == Value) return;
    // A link is in FClients exactly while its FAction points to that action, so the search
    // succeeds. The action's destructor relies on the removal, since its loop ends when the list
    // is empty.
    if (FAction) {
        auto& Clients = FAction->FClients;
        Clients.erase(std::find(Clients.begin(), Clients.end(), this));
    }
    FAction = Value;
    if (FAction) FAction->FClients.push_back(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
    if (!FAction) return false;
    // Kept in a local because the handler may give this link another action; FActionComponent must
    // be cleared on the action that ran, whether it returns or throws.
    TBasicAction* Action = FAction;
    Action->FActionComponent = AComponent;
    try {
        const bool Result = Action->Execute();
        Action->FActionComponent = nullptr;
        return Result;
    } catch (...) {
        Action->FActionComponent = nullptr;
        throw;
    }
}

// ---- TCustomAction ----------------------------------------------------------

bool TCustomAction::Execute() {
    // OnUpdate may change FEnabled or FAutoCheck, so it runs before they are read. The check mark
    // turns before OnExecute, whose handler thus sees the new state. The mark turns even without a
    // handler, though the result is then false.
    Update();
    if (FEnabled && FAutoCheck) SetChecked(!FChecked);
    return FEnabled && TBasicAction::Execute();
}

bool TCustomAction::DoHint(String& HintStr) {
    bool CanShow = true;
    if (OnHint) OnHint(HintStr, CanShow);
    return CanShow;
}

template <class T, class LinkSetter>
void TCustomAction::SetState(T& Field, const T& Value, LinkSetter Setter) {
    if (Field == Value) return;
    // With SetChecked(true), each link gets true while Checked() still answers false; handlers run
    // by Change() already read true. Links that are not a TActionLink are passed over here but
    // still get Change().
    ForEachLink([&](TBasicActionLink* Link) {
        if (auto* StateLink = dynamic_cast<TActionLink*>(Link)) (StateLink->*Setter)(Value);
    });
    Field = Value;
    Change();
}

void TCustomAction::SetCaption(const String& Value) { SetState(FCaption, Value, &TActionLink::SetCaption); }
void TCustomAction::SetChecked(bool Value) { SetState(FChecked, Value, &TActionLink::SetChecked); }
void TCustomAction::SetEnabled(bool Value) { SetState(FEnabled, Value, &TActionLink::SetEnabled); }
void TCustomAction::SetHint(const String& Value) { SetState(FHint, Value, &TActionLink::SetHint); }
void TCustomAction::SetVisible(bool Value) { SetState(FVisible, Value, &TActionLink::SetVisible); }
void TCustomAction::SetImageIndex(int32_t Value) { SetState(FImageIndex, Value, &TActionLink::SetImageIndex); }
void TCustomAction::SetImageName(const String& Value) { SetState(FImageName, Value, &TActionLink::SetImageName); }
void TCustomAction::SetAutoCheck(bool Value) { SetState(FAutoCheck, Value, &TActionLink::SetAutoCheck); }
void TCustomAction::SetHelpContext(int32_t Value) { SetState(FHelpContext, Value, &TActionLink::SetHelpContext); }
void TCustomAction::SetShortCut(TShortCut Value) { SetState(FShortCut, Value, &TActionLink::SetShortCut); }

void TCustomAction::SetActionList(TCustomActionList* Value) {
    if (ReferTo(FActionList, Value)) Change();
}

void TCustomAction::Notification(TComponent* AComponent, TOperation Operation) {
    TBasicAction::Notification(AComponent, Operation);
    // Drops the pointer when the list goes away, so that it does not dangle.
    if (Operation == opRemove && AComponent == FActionList) FActionList = nullptr;
}

// ---- TCustomActionList --------------------------------------------------------

void TCustomActionList::SetImages(TCustomImageList* Value) {
    ReferTo(FImages, Value);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}
