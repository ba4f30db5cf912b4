/*
 * Carries the base layer for the controls: calls handed from other threads to the user interface
 * thread, collections, owned components, pointer and string lists, and byte streams. Threads put
 * calls into SyncQueue and CheckSynchronize runs them. Components form ownership trees and
 * announce through Notification that one is going, so that plain pointers to it can be cleared in
 * time. ReadBuffer and WriteBuffer turn short transfers into exceptions, and the string lists load
 * and save through them. TStrings builds its operations on calls that TStringList implements, with
 * Changing before a change and Changed after it.
 */
#include "Classes.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <iterator>
#include <mutex>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Made while the program starts, on the thread that runs the user interface.
const std::thread::id UIThreadId = std::this_thread::get_id();

}  // namespace

bool IsUIThread() { return std::this_thread::get_id() == UIThreadId; }

// ---- Synchronised calls -----------------------------------------------------

namespace {

// One entry of SyncQueue. For Synchronize it lies on the waiting thread's stack and Method points
// to the caller's function; for Queue it lies on the heap and Method points to its own
// QueuedMethod.
struct TSyncCall {
    const std::function<void()>* Method = nullptr;
    // What the method threw, kept so that it can be thrown again elsewhere.
    std::exception_ptr Error = nullptr;
    // Set under SyncLock. Once it is true the waiting thread may return and take the object with
    // it, so the call must not be touched after that.
    bool Done = false;
    // A queued call owns its method and itself; nobody waits for it.
    std::function<void()> QueuedMethod;
    bool Queued = false;
};

// Guards SyncQueue and the Done flags. It is not held while a method runs.
std::mutex SyncLock;
std::condition_variable SyncQueued;  // a call was queued
std::condition_variable SyncDone;    // a call ran
std::deque<TSyncCall*> SyncQueue;

}  // namespace

// Called with SyncLock held, right after a call was queued. The hook must therefore only signal
// the other thread; calling CheckSynchronize from inside it would wait for the lock its own thread
// holds.
void (*WakeMainThread)() = nullptr;

// Returns when Method has finished on the user interface thread, and an exception from Method
// comes out here. From another thread it blocks until CheckSynchronize takes the call, so the
// caller must hold no lock that the user interface thread needs to get that far.
void Synchronize(const std::function<void()>& Method) {
    if (IsUIThread()) {
        Method();
        return;
    }
    TSyncCall Call;
    Call.Method = &Method;
    std::unique_lock<std::mutex> Lock(SyncLock);
    SyncQueue.push_back(&Call);
    SyncQueued.notify_all();
    if (WakeMainThread) WakeMainThread();
    // Waiting releases SyncLock, without which CheckSynchronize could not reach the queue.
    // SyncDone is shared by the waiting threads, so each one looks at its own Done flag.
    SyncDone.wait(Lock, [&Call] { return Call.Done; });
    if (Call.Error) std::rethrow_exception(Call.Error);
}

// From another thread it returns without waiting, and CheckSynchronize deletes the call after
// running it. On the user interface thread Method runs at once, ahead of calls already in the
// queue.
void Queue(std::function<void()> Method) {
    if (IsUIThread()) {
        Method();
        return;
    }
    auto Call = new TSyncCall;
    Call->QueuedMethod = std::move(Method);
    Call->Method = &Call->QueuedMethod;
    Call->Queued = true;
    std::lock_guard<std::mutex> Lock(SyncLock);
    SyncQueue.push_back(Call);
    SyncQueued.notify_all();
    if (WakeMainThread) WakeMainThread();
}

// Runs the queued calls on the calling thread, oldest first, until the queue is empty, including
// those that arrive meanwhile. A Timeout above 0 waits up to that many milliseconds for a first
// call; the result is false when there was none.
bool CheckSynchronize(int32_t Timeout) {
    std::unique_lock<std::mutex> Lock(SyncLock);
    if (SyncQueue.empty() && Timeout > 0)
        SyncQueued.wait_for(Lock, std::chrono::milliseconds(Timeout), [] { return !SyncQueue.empty(); });
    if (SyncQueue.empty()) return false;
    std::exception_ptr QueuedError;
    while (!SyncQueue.empty()) {
        TSyncCall* Call = SyncQueue.front();
        SyncQueue.pop_front();
        // Unlocked so that other threads can queue calls meanwhile and the method may itself call
        // CheckSynchronize. The entry has already left the queue, so such a nested run does not
        // take it a second time.
        Lock.unlock();
        try {
            (*Call->Method)();
        } catch (...) {
            Call->Error = std::current_exception();
        }
        Lock.lock();
        if (Call->Queued) {
            // Nobody waits for a queued call, so its error goes to the caller of this function
            // after the queue is drained. Of several such errors the first is kept.
            if (!QueuedError) QueuedError = Call->Error;
            delete Call;
        } else {
            Call->Done = true;
        }
    }
    // Has to come before the rethrow, or threads whose calls have run would sleep on.
    SyncDone.notify_all();
    Lock.unlock();
    if (QueuedError) std::rethrow_exception(QueuedError);
    return true;
}

// Always throws, so the index checks that call it need no return after it.
void ListIndexError(int32_t Index) { throw EListError(Format(L"List index out of bounds (%d)", Index)); }

// ---- TCollection ------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* Collection) : FCollection(Collection) {
    // An item enters the list by itself and its destructor takes it out again. The loops that
    // delete the last item until the list is empty depend on this.
    FCollection->FItems.push_back(this);
}

TCollectionItem::~TCollectionItem() {
    auto& Items = FCollection->FItems;
    Items.erase(std::find(Items.begin(), Items.end(), this));
    FCollection->Changed();
}

int32_t TCollectionItem::Index() const {
    const auto& Items = FCollection->FItems;
    return static_cast<int32_t>(std::find(Items.begin(), Items.end(), this) - Items.begin());
}

// Value is the item's place after the move: taking A from A, B, C leaves B, C, and inserting at 2
// gives B, C, A. An index out of range is ignored without an error.
void TCollectionItem::SetIndex(int32_t Value) {
    const int32_t Current = Index();
    if (Value < 0 || Value >= FCollection->Count() || Value == Current) return;
    auto& Items = FCollection->FItems;
    Items.erase(Items.begin() + Current);
    Items.insert(Items.begin() + Value, this);
    Changed(true);
}

// Update gets the changed item, or null when the whole collection is concerned. Inside an update
// nothing is reported.
void TCollectionItem::Changed(bool AllItems) {
    if (FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

TCollection::~TCollection() {
    // Nothing is reported while the items go with the collection.
    ++FUpdateCount;
    while (!FItems.empty()) delete FItems.back();
}

TCollectionItem* TCollection::Items(int32_t Index) const {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    return FItems[static_cast<size_t>(Index)];
}

void TCollection::Clear() {
    if (FItems.empty()) return;
    // Each deleted item calls Changed; the raised count holds those reports back, and EndUpdate
    // makes a single one.
    BeginUpdate();
    while (!FItems.empty()) delete FItems.back();
    EndUpdate();
}

TCollectionItem* TCollection::Add() {
    // The item's constructor has already put it into FItems, so just the report is left to do.
    TCollectionItem* Item = FItemClass(this);
    Changed();
    return Item;
}

// Must pair with BeginUpdate. The outermost call reports whether or not anything changed.
void TCollection::EndUpdate() {
    if (--FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Assign(TPersistent* Source) {
    auto* Other = dynamic_cast<TCollection*>(Source);
    // Null or a source of another kind goes to the base version, which asks the source to do the
    // copying or throws.
    if (!Other) return TPersistent::Assign(Source);
    BeginUpdate();
    // Runs on an exception too; a count left raised would silence the collection from then on.
    TFinally Done([this] { EndUpdate(); });
    Clear();
    for (TCollectionItem* Item : Other->FItems) Add()->Assign(Item);
}

namespace {

// ASCII letters and the underscore, whatever the locale.
bool IsIdentStart(Char C) { return (C >= L'A' && C <= L'Z') || (C >= L'a' && C <= L'z') || C == L'_'; }
bool IsIdentChar(Char C) { return IsIdentStart(C) || (C >= L'0' && C <= L'9'); }

bool IsValidIdent(const String& Ident) {
    return !Ident.empty() && IsIdentStart(Ident[0]) && std::all_of(Ident.begin(), Ident.end(), IsIdentChar);
}

// Removes at most one entry, and an item that is not in the list is no error.
void EraseFirst(std::vector<TComponent*>& List, TComponent* Item) {
    const auto It = std::find(List.begin(), List.end(), Item);
    if (It != List.end()) List.erase(It);
}

}  // namespace

// ---- TPersistent ----------------------------------------------------------

void TPersistent::Assign(TPersistent* Source) {
    // A class that cannot read Source itself ends up here and lets the source try through
    // AssignTo. The base AssignTo throws, so when neither side knows the other the error names
    // both classes.
    if (Source)
        Source->AssignTo(this);
    else
        throw EConvertError(Format(L"Cannot assign a %s to a %s", String(L"nil"), ClassName()));
}

void TPersistent::AssignTo(TPersistent* Dest) {
    throw EConvertError(Format(L"Cannot assign a %s to a %s", ClassName(), Dest->ClassName()));
}

// ---- TComponent -----------------------------------------------------------

TComponent::TComponent(TComponent* AOwner) {
    // FName is still empty, so no name can clash. The owner's notification reaches this object
    // too, while it is no more than a TComponent, so a derived class's override does not see its
    // own insertion.
    if (AOwner) AOwner->InsertComponent(this);
}

void TComponent::BeforeDestruction() { Destroying(); }

TComponent::~TComponent() {
    // Returns at once when BeforeDestruction has already set the flag.
    Destroying();
    // Tell everyone who asked to be told, then free what this owns.
    SendFreeNotifications();
    DestroyComponents();
    if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::SendFreeNotifications() {
    // Each entry is popped before its handler runs, so the handler may change the list. The entry
    // on the other side is erased as well, even if an override of Notification left it there;
    // otherwise that component would later notify a freed object.
    while (!FFreeNotifies.empty()) {
        TComponent* Other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        Other->Notification(this, opRemove);
        EraseFirst(Other->FFreeNotifies, this);
    }
}

void TComponent::Destroying() {
    // The flag also ends the walk: a component that has it is not visited again.
    if (FComponentState.Contains(csDestroying)) return;
    FComponentState.Include(csDestroying);
    for (TComponent* Owned : FComponents) Owned->Destroying();
}

void TComponent::SetComponentState(TComponentStateEnum Flag, bool On) {
    if (On)
        FComponentState.Include(Flag);
    else
        FComponentState.Exclude(Flag);
}

// An empty name is allowed, and several components may have it. Another name must be an identifier
// and, under an owner, differ from its siblings' names; both tests come before FName changes, so a
// refused name leaves the old one.
void TComponent::SetName(const String& NewName) {
    if (NewName == FName) return;
    if (!NewName.empty() && !IsValidIdent(NewName))
        throw EComponentError(Format(L"Component name \"%s\" is not a valid identifier", NewName));
    if (!NewName.empty() && FOwner) {
        TComponent* Existing = FOwner->FindComponent(NewName);
        // The search ignores case, so renaming ok1 to OK1 finds this very component, which is no
        // clash.
        if (Existing && Existing != this)
            throw EComponentError(Format(L"A component named %s already exists", NewName));
    }
    FName = NewName;
}

TComponent* TComponent::Components(int32_t Index) const {
    if (Index < 0 || Index >= ComponentCount()) ListIndexError(Index);
    return FComponents[static_cast<size_t>(Index)];
}

int32_t TComponent::ComponentIndex() const {
    if (!FOwner) return -1;
    const auto& Siblings = FOwner->FComponents;
    return static_cast<int32_t>(std::find(Siblings.begin(), Siblings.end(), this) - Siblings.begin());
}

TComponent* TComponent::FindComponent(const String& AName) const {
    // Unnamed components have an empty FName, which an empty search would otherwise match.
    if (AName.empty()) return nullptr;
    for (TComponent* C : FComponents)
        if (SameText(C->FName, AName)) return C;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    // Tested before anything is unlinked, so a clash leaves the component with its former owner.
    if (!AComponent->FName.empty() && FindComponent(AComponent->FName))
        throw EComponentError(Format(L"A component named %s already exists", AComponent->FName));
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    InsertOwned(AComponent);
    // Sent after linking, so the new component is among those that hear it.
    Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
    // Sent while the component is still linked, so it and its siblings hear of the removal before
    // FOwner becomes null.
    Notification(AComponent, opRemove);
    RemoveOwned(AComponent);
}

void TComponent::InsertOwned(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::RemoveOwned(TComponent* AComponent) {
    EraseFirst(FComponents, AComponent);
    AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    // Last first, each unlinked from this owner before it is freed.
    while (!FComponents.empty()) {
        TComponent* Last = FComponents.back();
        // Clears the child's FOwner first, so its destructor does not call RemoveComponent on an
        // owner that is itself being destroyed.
        RemoveOwned(Last);
        FreeAndNil(Last);
    }
}

// Links the two in both directions, each at most once. Whichever is freed first then notifies the
// other and disappears from its list.
void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
    if (std::find(AComponent->FFreeNotifies.begin(), AComponent->FFreeNotifies.end(), this) ==
        AComponent->FFreeNotifies.end())
        AComponent->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    RemoveNotification(AComponent);
    AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) { EraseFirst(FFreeNotifies, AComponent); }

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::ReadState(const std::function<void()>& ReadValues) {
    FComponentState.Include(csReading);
    // Clears csReading when ReadValues throws as well.
    TFinally Done([this] { FComponentState.Exclude(csReading); });
    ReadValues();
}

// Drops the links to a component that is going, then passes the news down the tree of owned
// components. An override that does not call this version cuts off the components below it. If a
// handler at index 4 frees three of five, the next index is min(3, 1) = 1.
void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
    // Last to first; a handler may free owned components, so clamp the index.
    for (int32_t I = ComponentCount() - 1; I >= 0; I = std::min(I - 1, ComponentCount() - 1))
        FComponents[static_cast<size_t>(I)]->Notification(AComponent, Operation);
}

// ---- TList ----------------------------------------------------------------

namespace {

// Quicksort of the positions L..R through Compare(I, J) (<0, 0, >0) and
// Exchange(I, J). The scans stay inside L..R even when Compare is not a
// consistent order, and the recursion takes the smaller part.
template <class CompareFn, class ExchangeFn>
void QuickSort(int32_t L, int32_t R, const CompareFn& Compare, const ExchangeFn& Exchange) {
    while (L < R) {
        // The pivot is known by its position P, because Compare is given positions, not values. An
        // exchange that moves the pivot must therefore move P with it. For 3, 1, 2 the pivot is
        // the 1 at position 1; exchanging positions 0 and 1 gives 1, 3, 2 and P becomes 0.
        int32_t I = L, J = R, P = L + (R - L) / 2;
        while (I <= J) {
            while (I < R && Compare(I, P) < 0) ++I;
            while (J > L && Compare(J, P) > 0) --J;
            if (I <= J) {
                if (I != J) {
                    Exchange(I, J);
                    if (P == I)
                        P = J;
                    else if (P == J)
                        P = I;
                }
                ++I;
                --J;
            }
        }
        // The larger part goes on in this loop, which keeps the recursion to about log2 of the
        // count, some 20 levels for a million entries. Equal entries may change their order.
        if (J - L < R - I) {
            QuickSort(L, J, Compare, Exchange);
            L = I;
        } else {
            QuickSort(I, R, Compare, Exchange);
            R = J;
        }
    }
}

}  // namespace

void TList::CheckIndex(int32_t Index) const {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
}

int32_t TList::Add(void* Item) {
    FList.push_back(Item);
    return Count() - 1;
}

void TList::Insert(int32_t Index, void* Item) {
    // An index equal to Count is allowed and appends.
    if (Index < 0 || Index > Count()) ListIndexError(Index);
    FList.insert(FList.begin() + Index, Item);
}

void TList::Delete(int32_t Index) {
    CheckIndex(Index);
    FList.erase(FList.begin() + Index);
}

// Takes out the first match and returns the index it had, or -1 when there is none.
int32_t TList::Remove(void* Item) {
    const int32_t Index = IndexOf(Item);
    if (Index >= 0) Delete(Index);
    return Index;
}

void* TList::Extract(void* Item) { return Remove(Item) >= 0 ? Item : nullptr; }

int32_t TList::IndexOf(void* Item) const {
    const auto It = std::find(FList.begin(), FList.end(), Item);
    return It == FList.end() ? -1 : static_cast<int32_t>(It - FList.begin());
}

void* TList::Items(int32_t Index) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)];
}

void TList::SetItems(int32_t Index, void* Item) {
    CheckIndex(Index);
    FList[static_cast<size_t>(Index)] = Item;
}

void TList::Move(int32_t CurIndex, int32_t NewIndex) {
    if (CurIndex == NewIndex) return;
    // Both indexes are tested before the erase, CurIndex by Items, so a bad one cannot lose the
    // entry. NewIndex is the place after the move: 0 to 2 turns A, B, C, D into B, C, A, D.
    CheckIndex(NewIndex);
    void* const Item = Items(CurIndex);
    FList.erase(FList.begin() + CurIndex);
    FList.insert(FList.begin() + NewIndex, Item);
}

void TList::Exchange(int32_t Index1, int32_t Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

void TList::Sort(const TListSortCompare& Compare) {
    QuickSort(
        0, Count() - 1, [&](int32_t I, int32_t J) { return Compare(FList[I], FList[J]); },
        [&](int32_t I, int32_t J) { std::swap(FList[I], FList[J]); });
}

// ---- Streams --------------------------------------------------------------

namespace {

// The seek origins are passed on to the system's seek functions unchanged.
static_assert(soBeginning == SEEK_SET && soCurrent == SEEK_CUR && soEnd == SEEK_END);

String SysErrorText(int Error) { return UTF8Decode(std::generic_category().message(Error)); }

#ifdef _WIN32
constexpr int OsReadOnly = _O_RDONLY, OsWriteOnly = _O_WRONLY, OsReadWrite = _O_RDWR, OsCreate = _O_CREAT | _O_TRUNC;

// Share: the share bits of a TFileStream mode, which Windows enforces.
int OsOpen(const String& FileName, int Flags, uint16_t Share) {
    // A Share that is neither of these two denies nothing to others who open the file.
    const int Deny = Share == fmShareExclusive ? _SH_DENYRW : Share == fmShareDenyWrite ? _SH_DENYWR : _SH_DENYNO;
    // Without _O_BINARY the runtime would translate line ends, and byte counts and positions would
    // no longer match the file. _O_NOINHERIT keeps the handle out of child processes, as O_CLOEXEC
    // does across exec in the other branch.
    return _wsopen(FileName.c_str(), Flags | _O_BINARY | _O_NOINHERIT, Deny, _S_IREAD | _S_IWRITE);
}
int32_t OsRead(int Handle, void* Buffer, int32_t Count) { return _read(Handle, Buffer, static_cast<unsigned>(Count)); }
int32_t OsWrite(int Handle, const void* Buffer, int32_t Count) {
    return _write(Handle, Buffer, static_cast<unsigned>(Count));
}
int64_t OsSeek(int Handle, int64_t Offset, int Origin) { return _lseeki64(Handle, Offset, Origin); }
int OsTruncate(int Handle, int64_t Size) { return _chsize_s(Handle, Size); }  // 0 or the error
void OsClose(int Handle) { _close(Handle); }
#else
constexpr int OsReadOnly = O_RDONLY, OsWriteOnly = O_WRONLY, OsReadWrite = O_RDWR, OsCreate = O_CREAT | O_TRUNC;

int OsOpen(const String& FileName, int Flags, uint16_t /*Share*/) {
    const int Handle = open(UTF8Encode(FileName).c_str(), Flags | O_CLOEXEC, 0666);
    // Windows opens no folder as a file; neither does this.
    struct stat Info;
    // POSIX lets a folder be opened for reading, so the handle is examined afterwards. errno is
    // set after close, which might overwrite it, because TFileStream builds its message from it.
    if (Handle >= 0 && fstat(Handle, &Info) == 0 && S_ISDIR(Info.st_mode)) {
        close(Handle);
        errno = EISDIR;
        return -1;
    }
    return Handle;
}
int32_t OsRead(int Handle, void* Buffer, int32_t Count) {
    return static_cast<int32_t>(read(Handle, Buffer, static_cast<size_t>(Count)));
}
int32_t OsWrite(int Handle, const void* Buffer, int32_t Count) {
    return static_cast<int32_t>(write(Handle, Buffer, static_cast<size_t>(Count)));
}
int64_t OsSeek(int Handle, int64_t Offset, int Origin) { return lseek(Handle, Offset, Origin); }
// Returns the error number itself, so that both platforms report alike.
int OsTruncate(int Handle, int64_t Size) { return ftruncate(Handle, Size) == 0 ? 0 : errno; }
void OsClose(int Handle) { close(Handle); }
#endif

}  // namespace

// Finds the size by seeking to the end, so the former position has to be restored.
int64_t TStream::Size() {
    const int64_t Pos = Seek(0, soCurrent);
    const int64_t Result = Seek(0, soEnd);
    Seek(Pos, soBeginning);
    return Result;
}

// Delivers Count bytes or throws. One short Read is enough to throw, and Buffer may by then hold
// part of the data. A Count of 0 or less reads nothing.
void TStream::ReadBuffer(void* Buffer, int64_t Count) {
    auto* P = static_cast<Byte*>(Buffer);
    // Read takes at most INT32_MAX bytes at a time.
    for (int64_t Left = Count; Left > 0;) {
        // For example 3221225472 bytes are read as 2147483647 and then 1073741825.
        const auto N = static_cast<int32_t>(std::min<int64_t>(Left, INT32_MAX));
        if (Read(P, N) != N) throw EReadError(L"Stream read error");
        P += N;
        Left -= N;
    }
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
    const auto* P = static_cast<const Byte*>(Buffer);
    for (int64_t Left = Count; Left > 0;) {
        const auto N = static_cast<int32_t>(std::min<int64_t>(Left, INT32_MAX));
        if (Write(P, N) != N) throw EWriteError(L"Stream write error");
        P += N;
        Left -= N;
    }
}

// A Count of 0 or less means the whole source from its start; a positive one copies from the
// source's present position. A source that ends too early throws, with the blocks before that
// already written. The result is the number of bytes copied.
int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
    if (Count <= 0) {
        Source->SetPosition(0);
        Count = Source->Size();
    }
    // Blocks of at most 61440 bytes: 150000 are copied as 61440, 61440 and 27120.
    std::vector<Byte> Buffer(static_cast<size_t>(std::min<int64_t>(Count, 0xF000)));
    for (int64_t Left = Count; Left > 0;) {
        const auto N = static_cast<int32_t>(std::min<int64_t>(Left, static_cast<int64_t>(Buffer.size())));
        Source->ReadBuffer(Buffer.data(), N);
        WriteBuffer(Buffer.data(), N);
        Left -= N;
    }
    return Count;
}

int32_t TMemoryStream::Read(void* Buffer, int32_t Count) {
    // Seek can leave FPosition before the start or past the end. Both give 0 bytes here instead of
    // an access outside FMemory.
    const int64_t Available = static_cast<int64_t>(FMemory.size()) - FPosition;
    if (FPosition < 0 || Count <= 0 || Available <= 0) return 0;
    const auto N = static_cast<int32_t>(std::min<int64_t>(Count, Available));
    std::memcpy(Buffer, FMemory.data() + FPosition, static_cast<size_t>(N));
    FPosition += N;
    return N;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count) {
    if (FPosition < 0 || Count <= 0) return 0;
    const int64_t End = FPosition + Count;
    // Writing past the end fills the gap with zeros: with 4 bytes stored and FPosition at 10,
    // writing 2 makes 12, and bytes 4 to 9 are 0.
    if (End > static_cast<int64_t>(FMemory.size())) FMemory.resize(static_cast<size_t>(End));
    std::memcpy(FMemory.data() + FPosition, Buffer, static_cast<size_t>(Count));
    FPosition = End;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
    // The new position is not held within the data; Read and Write do the testing.
    switch (Origin) {
    case soBeginning:
        FPosition = Offset;
        break;
    case soCurrent:
        FPosition += Offset;
        break;
    case soEnd:
        FPosition = static_cast<int64_t>(FMemory.size()) + Offset;
        break;
    }
    return FPosition;
}

void TMemoryStream::SetSize(int64_t NewSize) {
    FMemory.resize(static_cast<size_t>(std::max<int64_t>(NewSize, 0)));
    // Shrinking pulls the position back to the new end.
    FPosition = std::min(FPosition, static_cast<int64_t>(FMemory.size()));
}

void TMemoryStream::Clear() {
    FMemory = std::vector<Byte>();  // gives the memory back
    FPosition = 0;
}

// Takes the whole source from its start, whatever its position was. FPosition is not rewound,
// merely kept within the new size.
void TMemoryStream::LoadFromStream(TStream* Stream) {
    Stream->SetPosition(0);
    const int64_t Count = Stream->Size();
    SetSize(Count);
    Stream->ReadBuffer(FMemory.data(), Count);
}

void TMemoryStream::LoadFromFile(const String& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

// Writes the whole contents whatever FPosition is, starting at the target's present position.
void TMemoryStream::SaveToStream(TStream* Stream) {
    Stream->WriteBuffer(FMemory.data(), static_cast<int64_t>(FMemory.size()));
}

void TMemoryStream::SaveToFile(const String& FileName) {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

TFileStream::TFileStream(const String& FileName, uint16_t Mode) {
    // fmCreate counts only with all its bits set. Creating opens for reading and writing and
    // ignores the access and share bits; otherwise the low two bits choose the access and those
    // under 0xF0 the sharing.
    const bool Create = (Mode & fmCreate) == fmCreate;
    const int Access = Mode & 3;
    FHandle = OsOpen(FileName, Create                      ? OsReadWrite | OsCreate
                               : Access == fmOpenWrite     ? OsWriteOnly
                               : Access == fmOpenReadWrite ? OsReadWrite
                                                           : OsReadOnly,
                     static_cast<uint16_t>(Create ? 0 : Mode & 0xF0));
    if (FHandle >= 0) return;
    // Taken at once, before another call can change errno.
    const String Reason = SysErrorText(errno);
    if (Create) throw EFCreateError(Format(L"Cannot create file \"%s\". %s", FileName, Reason));
    throw EFOpenError(Format(L"Cannot open file \"%s\". %s", FileName, Reason));
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) OsClose(FHandle);
}

// A system error arrives as -1 and becomes 0, the same as the end of the file. ReadBuffer turns
// either into EReadError.
int32_t TFileStream::Read(void* Buffer, int32_t Count) {
    return Count > 0 ? std::max(OsRead(FHandle, Buffer, Count), 0) : 0;
}

int32_t TFileStream::Write(const void* Buffer, int32_t Count) {
    return Count > 0 ? std::max(OsWrite(FHandle, Buffer, Count), 0) : 0;
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin) { return OsSeek(FHandle, Offset, Origin); }

void TFileStream::SetSize(int64_t NewSize) {
    // Changing the length does not move the file position, so this puts it at the new end.
    Seek(NewSize, soBeginning);
    if (const int Error = OsTruncate(FHandle, NewSize)) throw EStreamError(SysErrorText(Error));
}

// ---- TStrings -------------------------------------------------------------

namespace {

constexpr char UTF8Bom[] = "\xEF\xBB\xBF";

// UTF-16 code units as String holds them: unchanged where Char has 16 bits;
// where it has 32, pairs become code points and unpaired surrogates U+FFFD.
String DecodeUTF16(const std::vector<Byte>& Bytes, bool BigEndian) {
    const auto IsSurrogate = [](Char C, Char First) { return C >= First && C < First + 0x400; };
    String Result;
    // Starts behind the two bytes of the mark; a single byte left over at the end is dropped.
    for (size_t I = 2; I + 1 < Bytes.size(); I += 2) {
        const auto Unit = static_cast<Char>(BigEndian ? Bytes[I] << 8 | Bytes[I + 1] : Bytes[I + 1] << 8 | Bytes[I]);
        if constexpr (sizeof(Char) == 4) {
            if (IsSurrogate(Unit, 0xDC00) && !Result.empty() && IsSurrogate(Result.back(), 0xD800)) {
                // Joins a pair: D83D and DE00 give 10000 + (3D << 10) + 200 = 1F600, hexadecimal
                // except for the shift. The result lies above the surrogates, so the next unit
                // cannot join it again.
                Result.back() = static_cast<Char>(0x10000 + ((Result.back() - 0xD800) << 10) + (Unit - 0xDC00));
                continue;
            }
        }
        Result += Unit;
    }
    // Comes last because a high surrogate is known to be unpaired only once the unit after it has
    // been read.
    if constexpr (sizeof(Char) == 4)
        std::replace_if(
            Result.begin(), Result.end(), [&](Char C) { return IsSurrogate(C, 0xD800) || IsSurrogate(C, 0xDC00); },
            static_cast<Char>(0xFFFD));
    return Result;
}

// The mark at the start chooses the encoding, and text without one is read as UTF-8.
String DecodeText(const std::vector<Byte>& Bytes) {
    const auto StartsWith = [&](std::initializer_list<Byte> Mark) {
        return Bytes.size() >= Mark.size() && std::equal(Mark.begin(), Mark.end(), Bytes.begin());
    };
    if (StartsWith({0xFF, 0xFE})) return DecodeUTF16(Bytes, false);
    if (StartsWith({0xFE, 0xFF})) return DecodeUTF16(Bytes, true);
    const size_t Skip = StartsWith({0xEF, 0xBB, 0xBF}) ? 3 : 0;
    return UTF8Decode(UTF8String(Bytes.begin() + static_cast<ptrdiff_t>(Skip), Bytes.end()));
}

}  // namespace

// Inserting first shifts the old entry when it lies behind the new one, so the index to delete
// depends on the direction. In A, B, C a move from 0 to 2 inserts at 3 and deletes 0, giving B, C,
// A; a move from 2 to 0 inserts at 0 and deletes 3, giving C, A, B.
void TStrings::Move(int32_t CurIndex, int32_t NewIndex) {
    if (CurIndex == NewIndex) return;
    if (NewIndex < 0 || NewIndex >= Count()) ListIndexError(NewIndex);
    const String S = Get(CurIndex);
    TObject* const AObject = Objects(CurIndex);
    TUpdateGuard Guard(*this);
    // Insert first, so that a list which refuses the insertion keeps the string.
    InsertObject(NewIndex > CurIndex ? NewIndex + 1 : NewIndex, S, AObject);
    Delete(NewIndex > CurIndex ? CurIndex : CurIndex + 1);
}

int32_t TStrings::IndexOf(const String& S) const {
    String Buffer;
    for (int32_t I = 0; I < Count(); ++I)
        if (CompareStrings(Line(I, Buffer), S) == 0) return I;
    return -1;
}

// The name ends at the first separator: with = as separator, a=b=c has the name a and the value
// b=c. Strings without a separator have no name and are passed over.
int32_t TStrings::IndexOfName(const String& Name) const {
    String Buffer;
    for (int32_t I = 0; I < Count(); ++I) {
        const String& S = Line(I, Buffer);
        const size_t P = S.find(FNameValueSeparator);
        if (P != String::npos && CompareStrings(S.substr(0, P), Name) == 0) return I;
    }
    return -1;
}

String TStrings::Names(int32_t Index) const {
    String Buffer;
    const String& S = Line(Index, Buffer);
    const size_t P = S.find(FNameValueSeparator);
    return P == String::npos ? String() : S.substr(0, P);
}

String TStrings::ValueFromIndex(int32_t Index) const {
    String Buffer;
    const String& S = Line(Index, Buffer);
    const size_t P = S.find(FNameValueSeparator);
    return P == String::npos ? String() : S.substr(P + 1);
}

// Gives an empty string both for a missing name and for one with nothing after the separator;
// IndexOfName tells the two apart.
String TStrings::Values(const String& Name) const {
    const int32_t Index = IndexOfName(Name);
    return Index < 0 ? String() : ValueFromIndex(Index);
}

// An empty Value removes the entry instead of storing a bare name. If several entries share the
// name, the first one is changed.
void TStrings::SetValues(const String& Name, const String& Value) {
    const int32_t Index = IndexOfName(Name);
    if (Value.empty()) {
        if (Index >= 0) Delete(Index);
    } else if (Index < 0) {
        Add(Name + FNameValueSeparator + Value);
    } else {
        Put(Index, Name + FNameValueSeparator + Value);
    }
}

namespace {

constexpr Char CommaQuote = L'"';

bool IsCommaTextBlank(Char C) { return C >= 1 && C <= L' '; }

String QuotedCommaItem(const String& S) {
    String Result(1, CommaQuote);
    for (Char C : S) {
        if (C == CommaQuote) Result += CommaQuote;
        Result += C;
    }
    return Result + CommaQuote;
}

// The quoted item at Value[P] (a quote), doubled quotes made single; P moves
// past the closing quote, or to the end when there is none.
String ExtractQuotedItem(std::wstring_view Value, size_t& P) {
    String Result;
    // For "a""b",c with P at 0 the result is a"b, and P ends at 6, on the comma.
    for (++P; P < Value.size(); ++P) {
        if (Value[P] != CommaQuote) {
            Result += Value[P];
        } else if (P + 1 < Value.size() && Value[P + 1] == CommaQuote) {
            Result += CommaQuote;
            ++P;
        } else {
            ++P;
            break;
        }
    }
    return Result;
}

}  // namespace

String TStrings::CommaText() const {
    // A single empty string is written as two quotes, since an empty result already stands for an
    // empty list.
    if (Count() == 1 && Get(0).empty()) return String(2, CommaQuote);
    String Result;
    for (int32_t I = 0; I < Count(); ++I) {
        const String S = Get(I);
        // Unquoted, these characters would split the string or be lost when SetCommaText reads it.
        // The strings a b, then c"d, then e become "a b","c""d",e.
        const bool Quoted = std::any_of(S.begin(), S.end(),
                                        [](Char C) { return C <= L' ' || C == L',' || C == CommaQuote; });
        if (I > 0) Result += L',';
        Result += Quoted ? QuotedCommaItem(S) : S;
    }
    return Result;
}

// Blanks outside quotes separate items just as commas do, so a b gives two items. Two commas in a
// row enclose an empty item: a,,b gives a, an empty string and b.
void TStrings::SetCommaText(const String& Value) {
    TUpdateGuard Guard(*this);
    Clear();
    const std::wstring_view Text(Value.c_str());  // up to the first NUL
    auto SkipBlanks = [&](size_t& P) {
        while (P < Text.size() && IsCommaTextBlank(Text[P])) ++P;
    };
    size_t P = 0;
    SkipBlanks(P);
    while (P < Text.size()) {
        if (Text[P] == CommaQuote) {
            Add(ExtractQuotedItem(Text, P));
        } else {
            const size_t Start = P;
            while (P < Text.size() && Text[P] > L' ' && Text[P] != L',') ++P;
            Add(String(Text.substr(Start, P - Start)));
        }
        SkipBlanks(P);
        if (P < Text.size() && Text[P] == L',') {
            // A comma as the last character is followed by one more, empty item, which the loop
            // would not reach: a, gives a and an empty string.
            if (P + 1 == Text.size()) Add(String());
            ++P;
            SkipBlanks(P);
        }
    }
}

// The last string gets a line break too, so a list of one empty string differs from an empty list.
String TStrings::Text() const {
    String Result;
    for (int32_t I = 0; I < Count(); ++I) Result += Get(I) + L"\r\n";
    return Result;
}

// Takes CR, LF or CR LF as one line break. A break at the very end adds no empty string, which
// makes this the counterpart of Text(): a, CR LF, LF, b gives a, an empty string and b.
void TStrings::SetText(const String& Value) {
    TUpdateGuard Guard(*this);
    Clear();
    for (size_t I = 0; I < Value.size();) {
        const size_t End = std::min(Value.find_first_of(L"\r\n", I), Value.size());
        Add(Value.substr(I, End - I));
        I = End;
        if (I < Value.size() && Value[I] == L'\r') ++I;
        if (I < Value.size() && Value[I] == L'\n') ++I;
    }
}

// Updates may be nested; the outermost pair alone calls SetUpdateState.
void TStrings::BeginUpdate() {
    if (FUpdateCount++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // The count is already 0 when SetUpdateState runs, which lets TStringList::Changed call
    // OnChange.
    if (--FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::LoadFromStream(TStream* Stream) {
    // Reads from the present position to the end, not from the start. The bytes are read and
    // decoded before SetText clears the list, so a read error leaves the old strings in place.
    const int64_t Start = Stream->Position();
    std::vector<Byte> Bytes(static_cast<size_t>(std::max<int64_t>(Stream->Size() - Start, 0)));
    Stream->ReadBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
    SetText(DecodeText(Bytes));
}

void TStrings::LoadFromFile(const String& FileName) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&Stream);
}

void TStrings::SaveToStream(TStream* Stream) const {
    // The mark is written for an empty list as well; DecodeText skips it on loading.
    const UTF8String Bytes = UTF8Bom + UTF8Encode(Text());
    Stream->WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
}

void TStrings::SaveToFile(const String& FileName) const {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(&Stream);
}

// ---- TStringList ----------------------------------------------------------

void TStringList::CheckIndex(int32_t Index) const {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
}

void TStringList::CheckUnsorted() const {
    // Find depends on the order, so a sorted list accepts no string at a place the caller chooses.
    if (FSorted) throw EListError(L"Operation not allowed on sorted list");
}

// Called before the list is touched, so an exception from OnChanging leaves the strings as they
// were. Inside an update it also notes that something changed, for SetUpdateState to act on.
void TStringList::Changing() {
    // Inside an update only the first change is announced.
    if (UpdateCount() > 0) {
        if (FChangedInUpdate) return;
        FChangedInUpdate = true;
    }
    if (OnChanging) OnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::SetUpdateState(bool Updating) {
    // An update in which nothing changed ends without OnChange.
    if (Updating || !FChangedInUpdate) return;
    // Reset before OnChange runs, so an update begun in the handler starts afresh.
    FChangedInUpdate = false;
    Changed();
}

String TStringList::Get(int32_t Index) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)].FString;
}

// Returns the stored string and leaves the buffer unused, so the searches in TStrings copy
// nothing. The reference must not be kept beyond the next change of the list.
const String& TStringList::Line(int32_t Index, String&) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)].FString;
}

void TStringList::Put(int32_t Index, const String& S) {
    CheckUnsorted();
    CheckIndex(Index);
    Changing();
    FList[static_cast<size_t>(Index)].FString = S;
    Changed();
}

TObject* TStringList::Objects(int32_t Index) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)].FObject;
}

void TStringList::PutObject(int32_t Index, TObject* AObject) {
    CheckIndex(Index);
    Changing();
    FList[static_cast<size_t>(Index)].FObject = AObject;
    Changed();
}

int32_t TStringList::AddObject(const String& S, TObject* AObject) {
    // Unsorted lists append and do not look at FDuplicates. In a sorted list Find sets Index to
    // the insertion place even when it finds nothing. With dupIgnore the index of the string
    // already there is returned and AObject is not stored.
    int32_t Index = Count();
    if (FSorted && Find(S, Index)) {
        if (FDuplicates == dupIgnore) return Index;
        if (FDuplicates == dupError) throw EListError(L"String list does not allow duplicates");
    }
    InsertItem(Index, S, AObject);
    return Index;
}

void TStringList::InsertObject(int32_t Index, const String& S, TObject* AObject) {
    CheckUnsorted();
    if (Index < 0 || Index > Count()) ListIndexError(Index);
    InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(int32_t Index, const String& S, TObject* AObject) {
    Changing();
    FList.insert(FList.begin() + Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::Delete(int32_t Index) {
    CheckIndex(Index);
    Changing();
    FList.erase(FList.begin() + Index);
    Changed();
}

void TStringList::Clear() {
    // Clearing an empty list fires no events.
    if (FList.empty()) return;
    Changing();
    FList.clear();
    Changed();
}

void TStringList::Exchange(int32_t Index1, int32_t Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
    Changed();
}

int32_t TStringList::IndexOf(const String& S) const {
    if (!FSorted) return TStrings::IndexOf(S);
    int32_t Index;
    return Find(S, Index) ? Index : -1;
}

// Needs a list sorted by the present CompareStrings. The search goes on to the left after a match,
// so Index is the first of equal strings: for b in a, b, b, c it tries position 1, then 0, and
// ends with 1. Without a match Index is where S belongs, Count at most.
bool TStringList::Find(const String& S, int32_t& Index) const {
    // The first position whose string is not below S.
    int32_t L = 0, H = Count() - 1;
    bool Found = false;
    while (L <= H) {
        const int32_t I = L + (H - L) / 2;
        const int32_t C = CompareStrings(FList[static_cast<size_t>(I)].FString, S);
        if (C < 0) {
            L = I + 1;
        } else {
            H = I - 1;
            if (C == 0) Found = true;
        }
    }
    Index = L;
    return Found;
}

// Items must already be in CompareStrings order, because the merge does not sort them. Merging
// passes once over both lists and fires one pair of events, where single insertions would shift
// the tail each time. Adding b, c to a, c, c gives a, b, c, c, c with the new c first. Unsorted
// lists and those that restrict duplicates go through AddObject one by one. Items is empty
// afterwards.
void TStringList::AddSortedObjects(std::vector<std::pair<String, TObject*>>& Items) {
    if (!FSorted || FDuplicates != dupAccept) {
        for (auto& [S, Object] : Items) TStringList::AddObject(S, Object);
    } else if (!Items.empty()) {
        Changing();
        std::vector<TStringItem> Merged;
        Merged.reserve(FList.size() + Items.size());
        auto Old = FList.begin();
        for (auto& [S, Object] : Items) {
            // AddObject puts a string before those equal to it.
            for (; Old != FList.end() && CompareStrings(Old->FString, S) < 0; ++Old) Merged.push_back(std::move(*Old));
            Merged.push_back({std::move(S), Object});
        }
        std::move(Old, FList.end(), std::back_inserter(Merged));
        FList = std::move(Merged);
        Changed();
    }
    Items.clear();
}

void TStringList::Sort() {
    CustomSort([](TStringList* List, int32_t Index1, int32_t Index2) {
        return List->CompareStrings(List->FList[static_cast<size_t>(Index1)].FString,
                                    List->FList[static_cast<size_t>(Index2)].FString);
    });
}

// Does nothing on a sorted list, where another order would break Find. Compare gets positions in
// the list as it stands in the middle of the sort, so it must read the strings through them and
// not remember earlier positions.
void TStringList::CustomSort(const TStringListSortCompare& Compare) {
    if (FSorted || Count() < 2) return;
    Changing();
    QuickSort(
        0, Count() - 1, [&](int32_t I, int32_t J) { return Compare(this, I, J); },
        [&](int32_t I, int32_t J) { std::swap(FList[static_cast<size_t>(I)], FList[static_cast<size_t>(J)]); });
    Changed();
}

void TStringList::SetSorted(bool Value) {
    if (Value == FSorted) return;
    // Sorts before the flag is set, because CustomSort returns at once on a sorted list. Switching
    // the flag off keeps the present order.
    if (Value) Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (Value == FCaseSensitive) return;
    FCaseSensitive = Value;
    if (FSorted) {  // the order depends on the comparison
        // Without this SetSorted would see no change and CustomSort would refuse to run. The new
        // FCaseSensitive is already in force, so the sort uses it.
        FSorted = false;
        SetSorted(true);
    }
}

// The one comparison behind Sort, Find, IndexOf and the name searches, so they agree on which
// strings are equal.
int32_t TStringList::CompareStrings(const String& S1, const String& S2) const {
    return FCaseSensitive ? CompareStr(S1, S2) : CompareText(S1, S2);
}
