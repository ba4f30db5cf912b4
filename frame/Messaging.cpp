/*
 * Keeps a list of listeners with ids and calls those whose class matches a message, in the order
 * they subscribed and on the sender's thread, before Send returns.
 */
#include "Messaging.h"

#include <algorithm>

TMessageManager& TMessageManager::DefaultManager() {
    static TMessageManager Manager;
    return Manager;
}

int32_t TMessageManager::Subscribe(const std::type_info& MessageClass, TListener Listener) {
    FSubscriptions.push_back({++FLastId, &MessageClass, std::move(Listener)});
    return FLastId;
}

void TMessageManager::Unsubscribe(int32_t Id) {
    std::erase_if(FSubscriptions, [Id](const TSubscription& S) { return S.Id == Id; });
}

void TMessageManager::Send(TObject* Sender, const TMessageBase& Message) {
    // A listener may subscribe or unsubscribe while it runs: walk a copy,
    // skipping those gone by then.
    const std::vector<TSubscription> Current = FSubscriptions;
    for (const TSubscription& S : Current) {
        // typeid looks at the object behind the reference, so a message of a derived class does
        // not reach listeners of its base.
        if (*S.MessageClass != typeid(Message)) continue;
        const bool Subscribed = std::any_of(FSubscriptions.begin(), FSubscriptions.end(),
                                            [&S](const TSubscription& Other) { return Other.Id == S.Id; });
        if (Subscribed) S.Listener(Sender, Message);
    }
}
