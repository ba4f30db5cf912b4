#include "vtree/WorkerThread.h"

#include <algorithm>
#include <exception>
#include <mutex>

#include "frame/Forms.h"
#include "vtree/BaseTree.h"

namespace {

// The process's worker, nil while no tree exists.
TWorkerThread* Worker = nullptr;

// Diagnostic tools show the thread under this name where the system can name threads.
void NameThisThread() {
    using TSetThreadDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    const auto SetDescription = reinterpret_cast<TSetThreadDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (SetDescription) SetDescription(GetCurrentThread(), L"VTree.TWorkerThread");
}

// An error of a build is handled on the UI thread, where the application reports it.
void ReportOnUIThread(std::exception_ptr Error) {
    Synchronize([Error] {
        try {
            std::rethrow_exception(Error);
        } catch (...) {
            if (Application) Application->HandleException(nullptr);
        }
    });
}

}  // namespace

TWorkerThread::TWorkerThread() {
    FWorkEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!FWorkEvent) RaiseLastOSError();
}

TWorkerThread::~TWorkerThread() {
    if (FThread) CloseHandle(FThread);
    CloseHandle(FWorkEvent);
}

// Started with the first tree queued, not with the first tree: most trees
// never have a cache built in the background, and an idle thread still
// holds its stack.
void TWorkerThread::StartThread() {
    if (FThread) return;
    FThread = CreateThread(nullptr, 0, ThreadProc, this, 0, nullptr);
    if (!FThread) RaiseLastOSError();
}

TWorkerThread* TWorkerThread::EnsureWorkerThread() {
    if (!Worker) Worker = new TWorkerThread();
    return Worker;
}

// Without CanBlock the thread frees itself when its loop ends.
void TWorkerThread::StopWorkerThread(bool CanBlock) {
    TWorkerThread* Stopping = std::exchange(Worker, nullptr);
    if (!Stopping->FThread) {
        delete Stopping;
        return;
    }
    Stopping->FFreeOnTerminate = !CanBlock;
    Stopping->FTerminated = true;
    SetEvent(Stopping->FWorkEvent);
    if (!CanBlock) return;
    WaitForSingleObject(Stopping->FThread, INFINITE);
    delete Stopping;
}

void TWorkerThread::AddThreadReference() { ++EnsureWorkerThread()->FRefCount; }

void TWorkerThread::ReleaseThreadReference(bool ACanBlock) {
    if (Worker && --Worker->FRefCount == 0) StopWorkerThread(ACanBlock);
}

void TWorkerThread::AddTree(TBaseVirtualTree* Tree) {
    VTAssert(Tree, L"Tree must not be nil.");
    TWorkerThread* Thread = EnsureWorkerThread();
    Thread->StartThread();
    Tree->DoStateChange({}, {tsStopValidation});
    Tree->FCacheBuildAwaited = true;
    {
        std::lock_guard<TQueueLock> Lock(Thread->FWaiterLock);
        auto& Waiting = Thread->FWaiterList;
        if (std::find(Waiting.begin(), Waiting.end(), Tree) == Waiting.end()) Waiting.push_back(Tree);
        Thread->FHoldsTrees.store(true, std::memory_order_relaxed);
    }
    // One wake-up until the thread looks at the queue again: a tree queued
    // on every change of a large tree costs no call to the system each.
    if (!Thread->FWakePending.load(std::memory_order_relaxed) && !Thread->FWakePending.exchange(true))
        SetEvent(Thread->FWorkEvent);
}

// Running the handed-over calls while waiting is what lets the thread finish
// its steps on this tree, so the wait cannot lock up.
void TWorkerThread::RemoveTree(TBaseVirtualTree* pTree, bool pWaitForValidationTermination) {
    if (!Worker) return;
    VTAssert(pTree, L"pTree must not be nil.");
    pTree->FCacheBuildAwaited = false;
    if (Worker->FHoldsTrees.load(std::memory_order_relaxed)) {
        std::lock_guard<TQueueLock> Lock(Worker->FWaiterLock);
        auto& Waiting = Worker->FWaiterList;
        Waiting.erase(std::remove(Waiting.begin(), Waiting.end(), pTree), Waiting.end());
        // Taken but not started: the thread lets it go untouched.
        if (Worker->FTakenTree == pTree) Worker->FTakenTree = nullptr;
        Worker->NoteHeldTrees();
    }
    if (!pWaitForValidationTermination) return;
    while (Worker->FCurrentTree == pTree) CheckSynchronize(1);
}

TBaseVirtualTree* TWorkerThread::CurrentTree() { return Worker ? Worker->FCurrentTree.load() : nullptr; }

DWORD WINAPI TWorkerThread::ThreadProc(LPVOID Parameter) {
    auto Thread = static_cast<TWorkerThread*>(Parameter);
    Thread->Execute();
    if (Thread->FFreeOnTerminate) delete Thread;
    return 0;
}

void TWorkerThread::Execute() {
    NameThisThread();
    while (!FTerminated) {
        try {
            WaitForSingleObject(FWorkEvent, INFINITE);
            if (FTerminated) break;
            FWakePending = false;
            while (TBaseVirtualTree* Tree = TakeNextTree()) ValidateTree(Tree);
        } catch (...) {
            ReportOnUIThread(std::current_exception());
        }
    }
}

// The first tree of the queue, nil when it is empty.
TBaseVirtualTree* TWorkerThread::TakeNextTree() {
    if (FTerminated) return nullptr;
    std::lock_guard<TQueueLock> Lock(FWaiterLock);
    if (FWaiterList.empty()) return nullptr;
    TBaseVirtualTree* Tree = FWaiterList.front();
    FWaiterList.pop_front();
    FTakenTree = Tree;
    return Tree;
}

// The build starts on the UI thread, unless the tree was taken back (and
// maybe freed) since this thread took it; from then on the tree is current
// until its closing state change has run, so that a tree that waits for
// the thread to leave it is never freed with that change still to come.
void TWorkerThread::ValidateTree(TBaseVirtualTree* Tree) {
    bool Started = false;
    Synchronize([this, Tree, &Started] {
        {
            std::lock_guard<TQueueLock> Lock(FWaiterLock);
            Started = FTakenTree == Tree;
            if (Started) FTakenTree = nullptr;
            NoteHeldTrees();
        }
        if (!Started) return;
        Tree->FCacheBuildAwaited = false;
        FCurrentTree = Tree;
        Tree->DoStateChange({tsValidating}, {tsUseCache, tsValidationNeeded});
    });
    if (!Started) return;
    struct TLeave {
        std::atomic<TBaseVirtualTree*>& Current;
        ~TLeave() { Current = nullptr; }
    } Leave{FCurrentTree};
    bool Built = false;
    try {
        Built = !Tree->ValidationStopRequested() && Tree->DoValidateCache();
    } catch (...) {
        Tree->ChangeTreeStatesAsync({}, {tsStopValidation, tsValidating});
        throw;
    }
    Tree->ChangeTreeStatesAsync(Built ? TVirtualTreeStates{tsUseCache} : TVirtualTreeStates{},
                                {tsStopValidation, tsValidating});
    if (Built && Tree->TreeOptions()->MiscOptions().Contains(toVariableNodeHeight))
        Tree->QueueMeasuredCacheFollowUp();
}
