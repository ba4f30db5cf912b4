// The one background thread of all trees: it builds the position caches of
// the trees queued to it, handing every state change to the UI thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>

class TBaseVirtualTree;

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
    void ValidateTree(TBaseVirtualTree* Tree);

    HANDLE FThread = nullptr;
    HANDLE FWorkEvent = nullptr;
    std::mutex FWaiterLock;
    std::deque<TBaseVirtualTree*> FWaiterList;
    std::atomic<TBaseVirtualTree*> FCurrentTree = nullptr;
    // Taken from the queue, its build not started yet (guarded by FWaiterLock).
    TBaseVirtualTree* FTakenTree = nullptr;
    std::atomic<bool> FTerminated = false;
    // The event was set and the thread has not looked at the queue since.
    std::atomic<bool> FWakePending = false;
    std::atomic<bool> FFreeOnTerminate = true;
    std::atomic<int32_t> FRefCount = 0;
};
