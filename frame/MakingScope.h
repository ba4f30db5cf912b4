// A thread's current maker of objects (a pool, a store): named by a scope
// for as long as it lives, and put back as it was when the scope ends, so
// that scopes nest.
#pragma once

template <class T>
class TMakingScope {
public:
    TMakingScope(T*& Current, T& Maker) : FCurrent(Current), FOuter(Current) { Current = &Maker; }
    ~TMakingScope() { FCurrent = FOuter; }
    TMakingScope(const TMakingScope&) = delete;
    TMakingScope& operator=(const TMakingScope&) = delete;

private:
    T*& FCurrent;
    T* FOuter;
};
