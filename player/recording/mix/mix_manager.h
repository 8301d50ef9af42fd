// The mix queue (CMixManager): render jobs run in queue order on one worker thread,
// started when a job is queued and stopped by its starter once the job is done.
#pragma once

#include <atomic>
#include <list>
#include <memory>

namespace karvo {
class WorkerThread;
}

// One job of the queue.
class IMix {
public:
    // Does the whole job; true whatever it reached.
    virtual bool Run() = 0;
    // Percent done, 0 to 100; read from another thread while the job runs.
    virtual double GetProgress() = 0;
    // Reserved; 0.
    virtual int GetReserved() = 0;
    virtual ~IMix() = default;
    // True once Run returned, whether or not the job reached 100 percent.
    virtual bool HasEnded() const = 0;
};

class CMixManager {
public:
    // Becomes the process's one queue (Instance) until it is deleted.
    CMixManager();
    // Stops the worker (waiting for the job that runs) and deletes the jobs.
    virtual ~CMixManager();
    CMixManager(const CMixManager&) = delete;
    CMixManager& operator=(const CMixManager&) = delete;

    static CMixManager* Instance();

    // The worker's body: each job in order until the stop flag is seen between jobs. 0.
    virtual int Run();

    // Appends the job; starts the worker when none exists. False when no thread could be
    // made (the job stays queued).
    bool Queue(std::unique_ptr<IMix> job);
    // Sets the stop flag, takes the worker and waits for its end without limit, answering
    // the sends to the waiting thread meanwhile (the lobby's, during a long render).
    void StopWorker();
    // Deletes every job; only while no worker runs.
    void ClearJobs();
    bool HasWorker() const { return m_worker.load() != nullptr; }

private:
    std::list<std::unique_ptr<IMix>> m_jobs;   // appended while no worker runs, read by it
    std::atomic<bool> m_stop{false};
    std::atomic<karvo::WorkerThread*> m_worker{nullptr};   // owned; taken by one atomic exchange
};
