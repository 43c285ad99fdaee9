#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/scribble/PageRepository.h"
#include "platform/ink/Drawing.h"

namespace store {
class Container;
}  // namespace store

namespace scribble {

// Saves pages' ink off the main thread, so that no frame waits on a save's write and flush: one
// thread with a context of its own on the page store runs the pages' own save
// (PageRepository::SaveInk), one page at a time in the order asked. Each outcome comes back to
// the main thread through the main queue, or at once in Wait.
class BackgroundSaver {
  public:
    struct Outcome {
        PageRepository::DrawingSave result = PageRepository::DrawingSave::kPending;
        std::string error;  // why it stayed unsaved (kPending)
        // What was saved: the drawing asked for, and after it the strokes another program had
        // saved to the page meanwhile.
        ink::Drawing drawing;
        std::optional<std::string> stored;  // the bytes stored now (kSaved)
    };
    using Done = std::function<void(Outcome&)>;

    explicit BackgroundSaver(store::Container& container);
    // Finishes what was asked; outcomes not delivered by then are dropped.
    ~BackgroundSaver();
    BackgroundSaver(const BackgroundSaver&) = delete;
    BackgroundSaver& operator=(const BackgroundSaver&) = delete;

    // Asks for a save of the drawing of the page in row `row`; `stored` is the page's drawing
    // as it last read or wrote it. A save of the same row asked for earlier and not begun yet is
    // replaced (its outcome is never delivered). `done` runs on the main thread. A page asks for
    // its next save once this one's outcome came back: `stored` is then what this one wrote.
    void Save(int64_t row, ink::Drawing drawing, std::optional<std::string> stored, Done done);
    // Returns once nothing is asked for or running, after running every outcome not delivered
    // yet. Main thread; not inside a store transaction (the save would wait for it).
    void Wait();
    // Whether a save is being written now (tests hold the store's write lock meanwhile).
    bool Saving() const;

  private:
    struct Job {
        int64_t row;
        ink::Drawing drawing;
        std::optional<std::string> stored;
        Done done;
        std::shared_ptr<const void> work;  // the main queue's hold while the job is out
    };
    // What the thread and the main queue's deliveries share.
    struct State {
        std::mutex mutex;
        std::condition_variable wake, idle;
        std::deque<Job> jobs;
        std::vector<std::pair<Done, Outcome>> finished;
        bool running = false, stopping = false;
    };

    void Run();
    Outcome Execute(Job& job);
    static void Deliver(State& state);

    store::Container& container_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};

}  // namespace scribble
