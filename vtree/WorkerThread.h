// The one background thread of all trees: it builds the position caches of
// the trees queued to it, handing every state change to the UI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>

class TBaseVirtualTree;

// A critical section, for std::lock_guard: the queue is locked a few times
// on every change of a large tree's structure, and a critical section that
// nobody else holds costs two atomic steps, where the threads library's
// mutex costs calls of its own and the system's slim lock wakes waiting
// threads on every release.
class TQueueLock {
public:
    TQueueLock() { InitializeCriticalSection(&FSection); }
    TQueueLock(const TQueueLock&) = delete;
    TQueueLock& operator=(const TQueueLock&) = delete;
    ~TQueueLock() { DeleteCriticalSection(&FSection); }

    void lock() { EnterCriticalSection(&FSection); }
    void unlock() { LeaveCriticalSection(&FSection); }

private:
    CRITICAL_SECTION FSection;
};

class TWorkerThread {
public:
    // Each tree holds a reference from its construction: the first starts the
    // thread, the last stops it (waiting for it to end only with ACanBlock).
    static void AddThreadReference();
    static void ReleaseThreadReference(bool ACanBlock);
    // Queues Tree for a cache build, once, and wakes the thread.
    static void AddTree(TBaseVirtualTree* Tree);
    // Takes pTree out of the queue; with waiting, runs the calls the thread
    // hands over until the thread has left pTree.
    static void RemoveTree(TBaseVirtualTree* pTree, bool pWaitForValidationTermination);
    // The tree being built right now, or nil.
    static TBaseVirtualTree* CurrentTree();

private:
    TWorkerThread();
    ~TWorkerThread();
    static TWorkerThread* EnsureWorkerThread();
    static void StopWorkerThread(bool CanBlock);
    static DWORD WINAPI ThreadProc(LPVOID Parameter);
    void Execute();
    TBaseVirtualTree* TakeNextTree();
    // Under the lock, after trees left the queue or the taken one went.
    void NoteHeldTrees() { FHoldsTrees.store(!FWaiterList.empty() || FTakenTree, std::memory_order_relaxed); }
    void ValidateTree(TBaseVirtualTree* Tree);

    HANDLE FThread = nullptr;
    HANDLE FWorkEvent = nullptr;
    TQueueLock FWaiterLock;
    std::deque<TBaseVirtualTree*> FWaiterList;
    std::atomic<TBaseVirtualTree*> FCurrentTree = nullptr;
    // Taken from the queue, its build not started yet (guarded by FWaiterLock).
    TBaseVirtualTree* FTakenTree = nullptr;
    // Whether a tree waits or is taken, so that taking back a tree costs no
    // lock while none is (a tree is taken back twice and queued once on each
    // change of a large tree's structure). Written and read on the UI thread
    // only: it queues the trees, and the thread taking one keeps it held.
    std::atomic<bool> FHoldsTrees = false;
    std::atomic<bool> FTerminated = false;
    // The event was set and the thread has not looked at the queue since.
    std::atomic<bool> FWakePending = false;
    std::atomic<bool> FFreeOnTerminate = true;
    std::atomic<int32_t> FRefCount = 0;
};
