// The viewer's history: the documents and positions the user has been to,
// the newest first.
#pragma once

#include <memory>

#include "html/input/URLSubs.h"
#include "html/layout/Document.h"

class THistoryItem : public TObject {
public:
    String Url;
    String Title;
    int32_t Position = 0;  // the viewer's scroll position
    ThtDocType FileType = HTMLType;
};

// An entry with the values the user had entered in the page's forms.
class ThvHistoryItem : public THistoryItem {
public:
    TFormData* FormData() const { return FFormData.get(); }
    // The entry owns Value; the data it held is freed.
    void SetFormData(std::unique_ptr<TFormData> Value) { FFormData = std::move(Value); }

private:
    std::unique_ptr<TFormData> FFormData;
};

// Entry 0 is the newest; Index is the entry of the current document.
class THistory : public TObject {
public:
    int32_t Count() const { return FHistory.Count(); }
    int32_t Index() const { return FIndex; }
    void SetIndex(int32_t Value) { FIndex = Value; }
    // Index 0, no entries.
    void Clear();
    void Delete(int32_t Index) { FHistory.Delete(Index); }
    // The history owns Item from now on.
    void Insert(int32_t Index, std::unique_ptr<THistoryItem> Item) { FHistory.Insert(Index, std::move(Item)); }
    // nullptr when the history is empty; outside the list EListError.
    THistoryItem* GetItem(int32_t Index) const { return Count() ? FHistory.Items(Index) : nullptr; }
    // The newest entry of the run of entries for Url that ends at Index.
    int32_t FirstOfRun(const String& Url, int32_t Index) const;

private:
    TObjectList<THistoryItem> FHistory;
    int32_t FIndex = 0;
};

class ThvHistory : public THistory {
public:
    ThvHistoryItem* GetItem(int32_t Index) const { return static_cast<ThvHistoryItem*>(THistory::GetItem(Index)); }
};
