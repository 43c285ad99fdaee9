/*
 * Hands page ink from the main thread to one worker thread and brings the outcomes back. Save
 * queues a job in the shared State, Run takes it and lets Execute write it with the mutex
 * released, and the outcome waits in `finished` until Deliver passes it to its callback. Deliver
 * is reached from the main queue or from Wait; whichever comes later finds that outcome already
 * taken.
 */
#include "app/scribble/BackgroundSaver.h"

#include "app/scribble/CalcDatabase.h"
#include "app/scribble/ScribblePadPage.h"
#include "platform/core/MainQueue.h"
#include "platform/store/Container.h"

namespace scribble {

BackgroundSaver::BackgroundSaver(store::Container& container) : container_(container) {
    thread_ = std::thread([this] { Run(); });
}

BackgroundSaver::~BackgroundSaver() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    // One notification is enough, since the worker is the only thread that waits on `wake`. The
    // join lets it empty the queue while the members it uses still exist.
    state_->wake.notify_one();
    thread_.join();
}

void BackgroundSaver::Save(int64_t row, ink::Drawing drawing, std::optional<std::string> stored,
                           Done done) {
    Job job{row, std::move(drawing), std::move(stored), std::move(done),
            core::MainQueue::Main().BeginBackgroundWork()};
    {
        std::lock_guard lock(state_->mutex);
        bool replaced = false;
        // The replacement takes the old job's place in the queue, so a page saved again and again
        // neither moves back nor has more than one job waiting.
        for (Job& queued : state_->jobs) {
            if (queued.row != row) continue;
            queued = std::move(job);
            replaced = true;
            break;
        }
        if (!replaced) state_->jobs.push_back(std::move(job));
    }
    state_->wake.notify_one();
}

void BackgroundSaver::Wait() {
    {
        std::unique_lock lock(state_->mutex);
        state_->idle.wait(lock, [this] { return state_->jobs.empty() && !state_->running; });
    }
    Deliver(*state_);
}

bool BackgroundSaver::Saving() const {
    std::lock_guard lock(state_->mutex);
    return state_->running;
}

void BackgroundSaver::Deliver(State& state) {
    std::vector<std::pair<Done, Outcome>> finished;
    {
        std::lock_guard lock(state.mutex);
        finished.swap(state.finished);
    }
    // Callbacks run with the mutex released, because one may call Save, which locks it again.
    for (auto& [done, outcome] : finished) done(outcome);
}

void BackgroundSaver::Run() {
    std::unique_lock lock(state_->mutex);
    for (;;) {
        state_->wake.wait(lock, [this] { return !state_->jobs.empty() || state_->stopping; });
        // What was asked for is saved before the thread ends: it is the user's ink.
        if (state_->jobs.empty()) break;
        Job job = std::move(state_->jobs.front());
        state_->jobs.pop_front();
        // Set under the same lock as the pop: otherwise Wait could see an empty queue and return
        // while this job is still being written.
        state_->running = true;
        lock.unlock();
        Outcome outcome = Execute(job);
        lock.lock();
        state_->finished.emplace_back(std::move(job.done), std::move(outcome));
        state_->running = false;
        state_->idle.notify_all();
        lock.unlock();
        // Posted before the hold ends, so a host waiting for background work finds it queued.
        core::MainQueue::Main().Async([weak = std::weak_ptr<State>(state_)] {
            if (auto state = weak.lock()) Deliver(*state);
        });
        job.work.reset();
        lock.lock();
    }
}

BackgroundSaver::Outcome BackgroundSaver::Execute(Job& job) {
    Outcome outcome;
    // A context for each save: nothing of a save that failed stays pending for the next one,
    // which starts from what the store holds.
    auto context = container_.OpenContext(&outcome.error);
    if (!context) return outcome;
    CalcDatabase db(*context);
    auto page = std::static_pointer_cast<ScribblePadPage>(
        context->ObjectAt(ScribblePadPage::kEntity, job.row, &outcome.error));
    if (!page) {
        // No page and no error means that the row is gone. With an error the result stays
        // kPending, so a failed read is not taken for a deletion.
        if (outcome.error.empty()) outcome.result = PageRepository::DrawingSave::kGone;
        return outcome;
    }
    outcome.drawing = std::move(job.drawing);
    outcome.stored = std::move(job.stored);
    outcome.result =
        PageRepository(db).SaveInk(*page, outcome.drawing, outcome.stored, &outcome.error);
    return outcome;
}

}  // namespace scribble
