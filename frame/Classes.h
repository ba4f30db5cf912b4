// Persistent objects, components, lists, string lists and streams.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "SysUtils.h"

// ---- Threads ---------------------------------------------------------------

// True on the thread that started the program, which runs the user interface.
bool IsUIThread();
// Runs Method on the UI thread: at once there; from another thread it is
// queued and the caller waits until CheckSynchronize ran it, receiving any
// exception it raised.
void Synchronize(const std::function<void()>& Method);
// Queues Method for the UI thread without waiting for it (at once on the UI
// thread); an error it raises comes out of the CheckSynchronize that ran it.
void Queue(std::function<void()> Method);
// On the UI thread: runs the queued calls, waiting up to Timeout ms for one
// when none is queued; true when any ran.
bool CheckSynchronize(int32_t Timeout = 0);
// Called when a call is queued, so that a UI thread waiting for messages
// wakes up to run it.
extern void (*WakeMainThread)();

// ---- Persistent objects and components ------------------------------------

class TPersistent : public TObject {
public:
    // Copies Source into this object; the base class raises EConvertError.
    virtual void Assign(TPersistent* Source);

protected:
    virtual void AssignTo(TPersistent* Dest);
};

enum TOperation { opInsert, opRemove };

enum TComponentStateEnum { csLoading, csReading, csWriting, csDestroying, csDesigning, csUpdating };
using TComponentState = TSet<TComponentStateEnum>;

// The keys and mouse buttons held during an input event.
enum TShiftStateEnum { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateEnum>;

// A component belongs to its owner, which frees it; components that refer to
// each other without ownership ask for FreeNotification and clear their
// reference in Notification(.., opRemove).
class TBasicAction;

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;
    void BeforeDestruction() override;

    TComponent* Owner() const { return FOwner; }
    const String& Name() const { return FName; }
    virtual void SetName(const String& NewName);
    intptr_t Tag() const { return FTag; }
    void SetTag(intptr_t Value) { FTag = Value; }
    const TComponentState& ComponentState() const { return FComponentState; }

    int32_t ComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
    TComponent* Components(int32_t Index) const;
    int32_t ComponentIndex() const;
    TComponent* FindComponent(const String& AName) const;  // case-insensitive

    void InsertComponent(TComponent* AComponent);
    void RemoveComponent(TComponent* AComponent);
    void DestroyComponents();

    // Asks for Notification(this, opRemove) on AComponent when this is freed,
    // and the other way round.
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

    // Marks the component as loading; Loaded() ends it.
    void BeginLoading() { FComponentState.Include(csLoading); }
    virtual void Loaded();
    // Reads the component's stored values: ReadValues sets them while the
    // component is marked as reading.
    virtual void ReadState(const std::function<void()>& ReadValues);
    // Carries out a standard action on this component; false when it does
    // not know the action.
    virtual bool ExecuteAction(TBasicAction*) { return false; }

protected:
    // Told of components inserted into or removed from the owner and of
    // components asked for by FreeNotification being freed; the base class
    // passes the news on to every owned component.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    // Marks the component and what it owns as being destroyed, once: from
    // BeforeDestruction, or from the destructor after a plain delete.
    virtual void Destroying();
    // Tells everyone who asked for FreeNotification that this is being freed;
    // the destructor does it, a descendant whose own state those listeners
    // still touch does it earlier.
    void SendFreeNotifications();
    void SetComponentState(TComponentStateEnum Flag, bool On);
    // Points Field at Value, moving the free notification along with it;
    // false when Field pointed at Value already.
    template <class T>
    bool ReferTo(T*& Field, T* Value) {
        if (Field == Value) return false;
        if (Field) Field->RemoveFreeNotification(this);
        Field = Value;
        if (Field) Field->FreeNotification(this);
        return true;
    }

private:
    void InsertOwned(TComponent* AComponent);
    void RemoveOwned(TComponent* AComponent);
    void RemoveNotification(TComponent* AComponent);

    TComponent* FOwner = nullptr;
    String FName;
    intptr_t FTag = 0;
    TComponentState FComponentState;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// An event handler that equals its copies, as the class library's method
// pointers do: a copy shares the handler, a newly assigned one is another.
// Where a handler is compared (an item's OnClick against its action's
// OnExecute), both hold this type.
template <class Signature>
class TSharedHandler;
template <class... Args>
class TSharedHandler<void(Args...)> {
public:
    TSharedHandler() = default;
    TSharedHandler(std::nullptr_t) {}
    template <class Fn, class = std::enable_if_t<!std::is_same_v<std::decay_t<Fn>, TSharedHandler> &&
                                                 std::is_invocable_v<Fn&, Args...>>>
    TSharedHandler(Fn Handler) {
        std::function<void(Args...)> Call(std::move(Handler));
        if (Call) FCall = std::make_shared<const std::function<void(Args...)>>(std::move(Call));
    }

    explicit operator bool() const { return FCall != nullptr; }
    void operator()(Args... Values) const { (*FCall)(std::forward<Args>(Values)...); }
    bool operator==(const TSharedHandler& Other) const { return FCall == Other.FCall; }

private:
    std::shared_ptr<const std::function<void(Args...)>> FCall;
};
using TNotifyHandler = TSharedHandler<void(TObject* Sender)>;

// A virtual-key code in the low byte with the modifier bits above; 0 = none.
using TShortCut = uint16_t;

// ---- Lists -----------------------------------------------------------------

// <0, 0 or >0 as Item1 sorts before, with or after Item2.
using TListSortCompare = std::function<int32_t(void* Item1, void* Item2)>;

// Raises the lists' EListError for an index outside the list.
[[noreturn]] void ListIndexError(int32_t Index);

// A list of untyped pointers; the items are not owned.
class TList : public TObject {
public:
    int32_t Add(void* Item);
    void Insert(int32_t Index, void* Item);
    void Delete(int32_t Index);
    int32_t Remove(void* Item);  // the index the item had, or -1
    void* Extract(void* Item);   // the item when it was in the list, else nullptr
    int32_t IndexOf(void* Item) const;
    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    void* Items(int32_t Index) const;
    void SetItems(int32_t Index, void* Item);
    void* operator[](int32_t Index) const { return Items(Index); }
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }
    void Clear() { FList.clear(); }
    void Move(int32_t CurIndex, int32_t NewIndex);
    void Exchange(int32_t Index1, int32_t Index2);
    void Sort(const TListSortCompare& Compare);

private:
    void CheckIndex(int32_t Index) const;

    std::vector<void*> FList;
};

// A list of objects of one class that owns them: removing an item frees it.
template <class T>
class TObjectList : public TObject {
public:
    int32_t Add(std::unique_ptr<T> Item) {
        FList.push_back(std::move(Item));
        return Count() - 1;
    }
    void Insert(int32_t Index, std::unique_ptr<T> Item) {
        if (Index < 0 || Index > Count()) ListIndexError(Index);
        FList.insert(FList.begin() + Index, std::move(Item));
    }
    void Delete(int32_t Index) {
        CheckIndex(Index);
        FList.erase(FList.begin() + Index);
    }
    void Clear() { FList.clear(); }
    int32_t Count() const { return static_cast<int32_t>(FList.size()); }
    T* Items(int32_t Index) const {
        CheckIndex(Index);
        return FList[static_cast<size_t>(Index)].get();
    }
    T* operator[](int32_t Index) const { return Items(Index); }

private:
    void CheckIndex(int32_t Index) const {
        if (Index < 0 || Index >= Count()) ListIndexError(Index);
    }

    std::vector<std::unique_ptr<T>> FList;
};

// ---- Collections -------------------------------------------------------------

class TCollection;

// An item of a collection, which owns it: the constructor puts it at the
// end (whoever makes it reports the addition), freeing it takes it out.
class TCollectionItem : public TPersistent {
public:
    explicit TCollectionItem(TCollection* Collection);
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    int32_t Index() const;
    // Moves the item to Value in its collection.
    void SetIndex(int32_t Value);
    // The name shown for the item: the class name unless a descendant has one.
    virtual String DisplayName() const { return ClassName(); }

protected:
    // Reports a change of this item (or, with AllItems, of every item).
    void Changed(bool AllItems);

private:
    TCollection* FCollection;
};

// An ordered list of items of one class, made by the factory the collection
// was created with. Changes are reported to Update (Item nullptr: many or all
// items), except between BeginUpdate and EndUpdate, whose end reports once.
class TCollection : public TPersistent {
public:
    using TItemFactory = std::function<TCollectionItem*(TCollection* Collection)>;

    explicit TCollection(TItemFactory ItemClass) : FItemClass(std::move(ItemClass)) {}
    ~TCollection() override;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // EListError outside 0..Count-1.
    TCollectionItem* Items(int32_t Index) const;
    // A new item at the end; reported once it is whole.
    TCollectionItem* Add();
    void Delete(int32_t Index) { delete Items(Index); }
    void Clear();
    void BeginUpdate() { ++FUpdateCount; }
    virtual void EndUpdate();
    int32_t UpdateCount() const { return FUpdateCount; }
    // Another collection's items, each copied into a new item by Assign.
    void Assign(TPersistent* Source) override;

protected:
    friend class TCollectionItem;
    virtual void Update(TCollectionItem*) {}
    void Changed();

private:
    TItemFactory FItemClass;
    std::vector<TCollectionItem*> FItems;
    int32_t FUpdateCount = 0;
};

// ---- Streams ---------------------------------------------------------------

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
public:
    // Read and Write move up to Count bytes and return how many they moved.
    virtual int32_t Read(void* Buffer, int32_t Count) = 0;
    virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;  // the new position

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t Value) { Seek(Value, soBeginning); }
    virtual int64_t Size();
    virtual void SetSize(int64_t NewSize) = 0;

    // All Count bytes or EReadError / EWriteError.
    void ReadBuffer(void* Buffer, int64_t Count);
    void WriteBuffer(const void* Buffer, int64_t Count);
    // Copies Count bytes from Source's position; Count 0 (or less) copies all
    // of Source from its start. Returns the number of bytes copied.
    int64_t CopyFrom(TStream* Source, int64_t Count);
};

class TMemoryStream : public TStream {
public:
    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;

    void* Memory() { return FMemory.data(); }
    void Clear();
    // Loading replaces the content with all of the source; saving writes the
    // content at the destination's position.
    void LoadFromStream(TStream* Stream);
    void LoadFromFile(const String& FileName);
    void SaveToStream(TStream* Stream);
    void SaveToFile(const String& FileName);

private:
    std::vector<Byte> FMemory;
    int64_t FPosition = 0;  // may lie beyond the end, as a seek leaves it
};

// Modes of TFileStream: one access mode, or fmCreate, combined with a share
// mode (which Windows enforces).
constexpr uint16_t fmCreate = 0xFF00;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyNone = 0x0040;

class TFileStream : public TStream {
public:
    // fmCreate creates the file or empties an existing one (EFCreateError);
    // the other modes open an existing file (EFOpenError).
    TFileStream(const String& FileName, uint16_t Mode);
    ~TFileStream() override;

    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;  // leaves the position at NewSize

private:
    int FHandle = -1;
};

// ---- String lists ----------------------------------------------------------

// A list of strings, each with an associated object that it does not own.
// Descendants supply the storage.
class TStrings : public TPersistent {
public:
    int32_t Count() const { return GetCount(); }
    // Const copies, so that an assignment to one does not compile (Put
    // changes a string).
    const String Strings(int32_t Index) const { return Get(Index); }
    const String operator[](int32_t Index) const { return Get(Index); }
    virtual void Put(int32_t Index, const String& S) = 0;
    // Not named GetObject: <windows.h> defines that as a macro.
    virtual TObject* Objects(int32_t Index) const = 0;
    virtual void PutObject(int32_t Index, TObject* AObject) = 0;

    int32_t Add(const String& S) { return AddObject(S, nullptr); }
    virtual int32_t AddObject(const String& S, TObject* AObject) = 0;  // the index of the string
    void Insert(int32_t Index, const String& S) { InsertObject(Index, S, nullptr); }
    virtual void InsertObject(int32_t Index, const String& S, TObject* AObject) = 0;
    virtual void Delete(int32_t Index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int32_t Index1, int32_t Index2) = 0;
    void Move(int32_t CurIndex, int32_t NewIndex);
    virtual int32_t IndexOf(const String& S) const;

    // "Name=Value" lines, split at the first NameValueSeparator.
    Char NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(Char Value) { FNameValueSeparator = Value; }
    int32_t IndexOfName(const String& Name) const;
    String Names(int32_t Index) const;           // empty when the line has no separator
    String ValueFromIndex(int32_t Index) const;  // empty when the line has no separator
    String Values(const String& Name) const;
    void SetValues(const String& Name, const String& Value);  // an empty Value deletes the line

    // The lines joined by commas, each holding a blank, a control character,
    // a comma or a double quote quoted (inner quotes doubled); one empty line
    // is "". Setting splits at commas and blanks, double quotes grouping (an
    // unclosed quote runs to the end); text after a NUL is ignored.
    String CommaText() const;
    void SetCommaText(const String& Value);

    // Every line followed by CR LF; setting splits at CR LF, LF or CR.
    String Text() const;
    void SetText(const String& Value);

    // Change notifications wait for the outermost EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // Saving writes UTF-8 with a byte-order mark; loading reads from the
    // stream's position and recognises the UTF-8 and UTF-16 marks, taking
    // text without one as UTF-8.
    void LoadFromStream(TStream* Stream);
    void LoadFromFile(const String& FileName);
    void SaveToStream(TStream* Stream) const;
    void SaveToFile(const String& FileName) const;

protected:
    // The line at Index: a copy in Buffer, or for a list that holds its lines
    // that line itself, so that searching a list copies nothing.
    virtual const String& Line(int32_t Index, String& Buffer) const { return Buffer = Get(Index); }
    virtual String Get(int32_t Index) const = 0;
    virtual int32_t GetCount() const = 0;
    virtual int32_t CompareStrings(const String& S1, const String& S2) const { return CompareText(S1, S2); }
    virtual void SetUpdateState(bool Updating) = 0;
    int32_t UpdateCount() const { return FUpdateCount; }

private:
    Char FNameValueSeparator = L'=';
    int32_t FUpdateCount = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// BeginUpdate .. EndUpdate around a block, also when it throws.
class TUpdateGuard {
public:
    explicit TUpdateGuard(TStrings& Strings) : FStrings(Strings) { FStrings.BeginUpdate(); }
    // EndUpdate may fire OnChange, whose handler may throw.
    ~TUpdateGuard() noexcept(false) { FStrings.EndUpdate(); }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
    TStrings& FStrings;
};

class TStringList;
using TStringListSortCompare = std::function<int32_t(TStringList* List, int32_t Index1, int32_t Index2)>;

class TStringList : public TStrings {
public:
    void Put(int32_t Index, const String& S) override;
    TObject* Objects(int32_t Index) const override;
    void PutObject(int32_t Index, TObject* AObject) override;
    int32_t AddObject(const String& S, TObject* AObject) override;
    void InsertObject(int32_t Index, const String& S, TObject* AObject) override;
    void Delete(int32_t Index) override;
    void Clear() override;
    void Exchange(int32_t Index1, int32_t Index2) override;
    int32_t IndexOf(const String& S) const override;

    // Binary search of a sorted list: true when found; Index is where S is
    // (its first occurrence) or would be inserted.
    bool Find(const String& S, int32_t& Index) const;
    // Adds many strings with their objects in one pass, each where AddObject
    // would put it: on a sorted list that accepts duplicates Items must be
    // sorted by the list's comparison, no two of them equal; other lists
    // take them one by one. Items is left empty.
    void AddSortedObjects(std::vector<std::pair<String, TObject*>>& Items);
    void Sort();
    void CustomSort(const TStringListSortCompare& Compare);

    // A sorted list keeps its order on every addition and refuses to place
    // a string at a position (Insert, Put, Move).
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }  // of a sorted list
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);

    // Each fires once per change; inside BeginUpdate..EndUpdate OnChanging
    // fires before the first change and OnChange at the outermost EndUpdate.
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    String Get(int32_t Index) const override;
    const String& Line(int32_t Index, String& Buffer) const override;
    int32_t GetCount() const override { return static_cast<int32_t>(FList.size()); }
    int32_t CompareStrings(const String& S1, const String& S2) const override;
    void SetUpdateState(bool Updating) override;
    virtual void Changing();
    virtual void Changed();

private:
    struct TStringItem {
        String FString;
        TObject* FObject;
    };

    void CheckIndex(int32_t Index) const;
    void CheckUnsorted() const;
    void InsertItem(int32_t Index, const String& S, TObject* AObject);

    std::vector<TStringItem> FList;
    bool FSorted = false;
    TDuplicates FDuplicates = dupIgnore;
    bool FCaseSensitive = false;
    bool FChangedInUpdate = false;
};
