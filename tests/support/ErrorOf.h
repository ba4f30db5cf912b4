// The message of the Exception an action raises.
#pragma once

#include "frame/SysUtils.h"

// L"(no error)" when the action raises nothing.
template <class Fn>
String ErrorOf(Fn Action) {
    try {
        Action();
    } catch (const Exception& E) {
        return E.Message;
    }
    return L"(no error)";
}
