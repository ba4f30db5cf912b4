// The one background thread of all trees: it builds the position caches of
// the trees queued to it, handing every state change to the UI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>

class TBaseVirtualTree;

// A spin lock, for std::lock_guard: the queue is locked a few times on
// every change of a large tree's structure, each time for a few steps, and
// a lock that nobody else holds costs one atomic step here, where a
// critical section costs two and calls into the system's library, the
// threads library's mutex calls of its own, and the system's slim lock
// wakes waiting threads on every release. A thread that finds it held
// gives up its time slice until it is free.
class TQueueLock {
public:
    TQueueLock() = default;
    TQueueLock(const TQueueLock&) = delete;
    TQueueLock& operator=(const TQueueLock&) = delete;

    void lock() {
        while (FHeld.exchange(true, std::memory_order_acquire))
            while (FHeld.load(std::memory_order_relaxed)) SwitchToThread();
    }
    void unlock() { FHeld.store(false, std::memory_order_release); }

private:
    std::atomic<bool> FHeld = false;
};

class TWorkerThread {
public:
    // Each tree holds a reference from its construction; the last stops the
    // thread (waiting for it to end only with ACanBlock) if a queued tree
    // started it.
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
    void StartThread();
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
