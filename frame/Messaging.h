// Messages between objects that do not know each other: senders hand a
// message to a manager, which passes it to whoever subscribed to its class.
#pragma once

#include <functional>
#include <typeinfo>
#include <vector>

#include "System.h"

// A message sent through a message manager; its class is what listeners
// subscribe to.
class TMessageBase {
public:
    virtual ~TMessageBase() = default;
};

// Delivers each message to the listeners subscribed to its exact class.
class TMessageManager {
public:
    using TListener = std::function<void(TObject* Sender, const TMessageBase& Message)>;

    // The manager of the process.
    static TMessageManager& DefaultManager();

    // The subscription's id, for Unsubscribe.
    template <class TMsg>
    int32_t SubscribeToMessage(TListener Listener) {
        return Subscribe(typeid(TMsg), std::move(Listener));
    }
    void Unsubscribe(int32_t Id);
    void Send(TObject* Sender, const TMessageBase& Message);

private:
    struct TSubscription {
        int32_t Id;
        const std::type_info* MessageClass;
        TListener Listener;
    };
    int32_t Subscribe(const std::type_info& MessageClass, TListener Listener);

    std::vector<TSubscription> FSubscriptions;
    int32_t FLastId = 0;
};
