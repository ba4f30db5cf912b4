// Ordered lists of the document's objects: a list owns what it holds and
// frees it on removal, unless it was made as not owning, when it only
// refers to objects that others own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "frame/Classes.h"

template <class T>
class THtmlObjectList : public TObject {
public:
    explicit THtmlObjectList(bool AOwnsObjects = true) : FOwnsObjects(AOwnsObjects) {}
    ~THtmlObjectList() override { Clear(); }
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
    void Reserve(int32_t N) { FItems.reserve(static_cast<size_t>(N)); }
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
    // Items being freed no longer find themselves in the list.
    void Clear() {
        std::vector<T*> Old;
        Old.swap(FItems);
        if (FOwnsObjects)
            for (T* Item : Old) delete Item;
    }
    bool OwnsObjects() const { return FOwnsObjects; }

protected:
    std::vector<T*> FItems;

private:
    bool FOwnsObjects;
};
