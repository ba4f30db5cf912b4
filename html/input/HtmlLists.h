// Ordered lists of the document's objects: a list owns what it holds and
// frees it on removal, unless it was made as not owning, when it only
// refers to objects that others own.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

#include "frame/Classes.h"

// The items of a list: the first InPlace in place, more in a block that
// starts at room for four (or twice InPlace) and doubles. Most of the
// document's lists (a section's runs and source runs, a table cell's
// sections) hold one item, and so take no block. T is copied as bytes are.
// The block comes from TAllocator.
template <class T, size_t InPlace = 1, class TAllocator = std::allocator<T>>
class THtmlItemVector {
public:
    THtmlItemVector() = default;
    THtmlItemVector(const THtmlItemVector&) = delete;
    THtmlItemVector& operator=(const THtmlItemVector&) = delete;
    ~THtmlItemVector() { FreeBlock(); }

    size_t size() const { return FSize; }
    size_t capacity() const { return FCapacity; }
    bool empty() const { return FSize == 0; }
    T& operator[](size_t Index) { return FData[Index]; }
    const T& operator[](size_t Index) const { return FData[Index]; }
    const T& front() const { return FData[0]; }
    T& back() { return FData[FSize - 1]; }
    const T& back() const { return FData[FSize - 1]; }
    T* begin() { return FData; }
    T* end() { return FData + FSize; }
    const T* begin() const { return FData; }
    const T* end() const { return FData + FSize; }
    auto rbegin() { return std::make_reverse_iterator(end()); }
    auto rend() { return std::make_reverse_iterator(begin()); }
    auto rbegin() const { return std::make_reverse_iterator(end()); }
    auto rend() const { return std::make_reverse_iterator(begin()); }

    void reserve(size_t Count) {
        if (Count <= FCapacity) return;
        T* Block = TAllocator().allocate(Count);
        std::copy(begin(), end(), Block);
        FreeBlock();
        FData = Block;
        FCapacity = static_cast<uint32_t>(Count);
    }
    // Items are taken by value: one of this list's own stays valid while
    // the block moves.
    void push_back(T Item) {
        if (FSize == FCapacity) reserve(Grown());
        FData[FSize++] = Item;
    }
    T* insert(const T* Where, T Item) {
        const auto At = static_cast<size_t>(Where - FData);
        if (FSize == FCapacity) reserve(Grown());
        std::move_backward(FData + At, end(), end() + 1);
        FData[At] = Item;
        ++FSize;
        return FData + At;
    }
    T* erase(const T* Where) { return erase(Where, Where + 1); }
    T* erase(const T* First, const T* Last) {
        const auto At = static_cast<size_t>(First - FData), Count = static_cast<size_t>(Last - First);
        std::move(FData + At + Count, end(), FData + At);
        FSize -= static_cast<uint32_t>(Count);
        return FData + At;
    }
    // Count copies of Item after the last item.
    void append(size_t Count, T Item) {
        if (FSize + Count > FCapacity) reserve(std::max(FSize + Count, Grown()));
        std::fill_n(end(), Count, Item);
        FSize += static_cast<uint32_t>(Count);
    }
    // The items from First to Last in place of those held.
    void assign(const T* First, const T* Last) {
        clear();
        reserve(static_cast<size_t>(Last - First));
        FSize = static_cast<uint32_t>(std::copy(First, Last, FData) - FData);
    }
    // Shrinks to the first Count items.
    void resize(size_t Count) { FSize = static_cast<uint32_t>(std::min<size_t>(Count, FSize)); }
    void clear() { FSize = 0; }
    void swap(THtmlItemVector& Other) noexcept {
        std::swap(FData, Other.FData);
        std::swap(FSize, Other.FSize);
        std::swap(FCapacity, Other.FCapacity);
        std::swap(FFirst, Other.FFirst);
        // Items kept in place stay in their own vector's place.
        if (FData == Other.FFirst.data()) FData = FFirst.data();
        if (Other.FData == FFirst.data()) Other.FData = Other.FFirst.data();
    }

private:
    static_assert(std::is_trivially_copyable_v<T>);
    size_t Grown() const { return std::max<size_t>(4, 2 * size_t{FCapacity}); }
    void FreeBlock() {
        if (FData != FFirst.data()) TAllocator().deallocate(FData, FCapacity);
    }

    std::array<T, InPlace> FFirst{};
    T* FData = FFirst.data();
    uint32_t FSize = 0;
    uint32_t FCapacity = InPlace;
};

// The list's block comes from TAllocator.
template <class T, class TAllocator = std::allocator<T*>>
class THtmlObjectList : public TObject {
public:
    using TItems = THtmlItemVector<T*, 1, TAllocator>;

    explicit THtmlObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
    // A list that only refers to its items has nothing to empty.
    ~THtmlObjectList() override {
        if (FOwnsObjects) Clear();
    }
    THtmlObjectList(const THtmlObjectList&) = delete;
    THtmlObjectList& operator=(const THtmlObjectList&) = delete;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    T* Items(int32_t Index) const {
        if (Index < 0 || Index >= Count()) ListIndexError(Index);
        return FItems[static_cast<size_t>(Index)];
    }
    T* operator[](int32_t Index) const { return Items(Index); }
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }
    int32_t Add(T* Item) {
        FItems.push_back(Item);
        return Count() - 1;
    }
    void Insert(int32_t Index, T* Item) {
        if (Index < 0 || Index > Count()) ListIndexError(Index);
        FItems.insert(FItems.begin() + Index, Item);
    }
    int32_t IndexOf(const T* Item) const {
        const auto It = std::find(FItems.begin(), FItems.end(), Item);
        return It == FItems.end() ? -1 : static_cast<int32_t>(It - FItems.begin());
    }
    void Delete(int32_t Index) {
        T* Item = Items(Index);
        FItems.erase(FItems.begin() + Index);
        if (FOwnsObjects) delete Item;
    }
    // The index Item had, or -1 when it was not in the list.
    int32_t Remove(const T* Item) {
        const int32_t Index = IndexOf(Item);
        if (Index >= 0) Delete(Index);
        return Index;
    }
    // Items being freed no longer find themselves in the list, and a block
    // goes back even when its items were deleted one by one: a list whose
    // block comes from its owner's store gives it back while the store lives.
    void Clear() {
        if (FItems.empty() && FItems.capacity() == 1) return;  // most of a document's lists, when it is freed
        TItems Old;
        Old.swap(FItems);
        if (FOwnsObjects)
            for (T* Item : Old) delete Item;
    }
    bool OwnsObjects() const { return FOwnsObjects; }

protected:
    TItems FItems;

private:
    bool FOwnsObjects;
};
