// A skin of one class, made as the skin manager makes one from its class.
#pragma once

#include <memory>

#include "skins/Skins.h"

template <class T>
std::unique_ptr<T> MakeSkinOf() {
    return std::unique_ptr<T>(static_cast<T*>(CreateSkinOf<T>()));
}
