// The windowed controls a page holds. Each takes USER objects of the
// process, which has 10,000 of them for all its windows; a page with more
// form elements or embedded controls than MaxWindowedControls gets no
// windowed control for the rest, so that the program's own windows can
// still be made.
#pragma once

#include <cstdint>
#include <utility>

class TWindowedControlCount;

// One windowed control counted against its page; the place is given back
// when the claim goes. An empty claim counts nothing.
class TWindowedControlClaim {
public:
    TWindowedControlClaim() = default;
    TWindowedControlClaim(TWindowedControlClaim&& Other) noexcept : FCount(std::exchange(Other.FCount, nullptr)) {}
    TWindowedControlClaim& operator=(TWindowedControlClaim&& Other) noexcept {
        if (this != &Other) {
            Release();
            FCount = std::exchange(Other.FCount, nullptr);
        }
        return *this;
    }
    ~TWindowedControlClaim() { Release(); }

private:
    friend class TWindowedControlCount;
    explicit TWindowedControlClaim(TWindowedControlCount* Count) : FCount(Count) {}
    void Release();

    TWindowedControlCount* FCount = nullptr;
};

class TWindowedControlCount {
public:
    static constexpr int32_t MaxWindowedControls = 1000;

    // The page holds as many windowed controls as it may: elements that
    // would make another are stepped over.
    bool Full() const { return FCount >= MaxWindowedControls; }
    int32_t Count() const { return FCount; }
    // Counts one more control for as long as the claim lasts. A kind that
    // makes two controls for one element (a file input's edit and button)
    // may go one above the limit.
    TWindowedControlClaim Claim() {
        ++FCount;
        return TWindowedControlClaim(this);
    }

private:
    friend class TWindowedControlClaim;
    int32_t FCount = 0;
};

inline void TWindowedControlClaim::Release() {
    if (FCount) --FCount->FCount;
    FCount = nullptr;
}
