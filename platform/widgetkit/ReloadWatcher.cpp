/*
 * Reports changes of a reload stamp on the main queue. With inotify, a reader thread blocks in
 * poll and hands hits to Notify, which queues the callback. Without it, a repeating main-queue
 * timer compares the stamp's time with the last one seen. Both ways share one State, and queued
 * work holds it only weakly, so it does nothing once the watcher is gone.
 */
#include "platform/widgetkit/ReloadWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/core/MainQueue.h"
#include "platform/widgetkit/WidgetCenter.h"

namespace wk {

struct ReloadWatcher::State {
    std::filesystem::path stamp;
    std::function<void()> changed;
    std::atomic<bool> alive{true};
    std::atomic<bool> pending{false};
    int inotify = -1;
    int stop = -1;
    std::thread reader;
    // Timer fallback.
    struct timespec seen {};
    bool seenExists = false;
    core::MainQueue::TimerId timer = 0;
};

namespace {

using State = ReloadWatcher::State;

// From any thread: one main-queue call however many changes come before it runs.
void Notify(const std::shared_ptr<State>& s) {
    // The thread that turns pending from false to true queues the call; others return, since that
    // call is still to come.
    if (s->pending.exchange(true)) return;
    std::weak_ptr<State> weak = s;
    core::MainQueue::Main().Async([weak] {
        auto state = weak.lock();
        if (!state || !state->alive) return;
        // Cleared before the callback, so a change that arrives while it runs queues another call.
        state->pending = false;
        state->changed();
    });
}

void ReadEvents(const std::shared_ptr<State>& s) {
    const std::string name = WidgetCenter::kReloadStampName;
    alignas(inotify_event) char buf[16 * 1024];
    for (;;) {
        // The second descriptor is an eventfd that the destructor writes to, which wakes this
        // otherwise endless wait.
        pollfd fds[2] = {{s->inotify, POLLIN, 0}, {s->stop, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        ssize_t n = ::read(s->inotify, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            return;
        }
        bool hit = false;
        // One read can return several events of different lengths. Each is a header followed by
        // len bytes of name, so the step adds both.
        for (ssize_t at = 0; at < n;) {
            auto* e = reinterpret_cast<inotify_event*>(buf + at);
            // The name is padded with NULs, and comparing it as a C string stops at the first one.
            if (e->len > 0 && name == e->name) hit = true;
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
        if (hit) Notify(s);
    }
}

bool StampTime(const std::filesystem::path& p, struct timespec* t) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return false;
    *t = st.st_mtim;
    return true;
}

void Poll(const std::shared_ptr<State>& s) {
    std::weak_ptr<State> weak = s;
    s->timer = core::MainQueue::Main().AsyncAfter(ReloadWatcher::kPollInterval, [weak] {
        auto state = weak.lock();
        if (!state || !state->alive) return;
        struct timespec now {};
        bool exists = StampTime(state->stamp, &now);
        bool moved =
            exists != state->seenExists ||
            (exists && (now.tv_sec != state->seen.tv_sec || now.tv_nsec != state->seen.tv_nsec));
        state->seen = now;
        state->seenExists = exists;
        // Rearmed before the callback, so if the callback destroys the watcher, the destructor
        // finds the new timer's id and cancels it.
        Poll(state);
        if (moved) state->changed();
    });
}

}  // namespace

ReloadWatcher::ReloadWatcher(std::filesystem::path folder, std::function<void()> changed,
                             bool useInotify)
    : state_(std::make_shared<State>()) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    state_->stamp = folder / WidgetCenter::kReloadStampName;
    state_->changed = std::move(changed);
    if (useInotify) {
        state_->inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        state_->stop = ::eventfd(0, EFD_CLOEXEC);
        if (state_->inotify >= 0 && state_->stop >= 0 &&
            ::inotify_add_watch(state_->inotify, folder.c_str(),
                                IN_CREATE | IN_ATTRIB | IN_MOVED_TO | IN_CLOSE_WRITE) >= 0) {
            // The thread gets its own shared_ptr to the state.
            state_->reader = std::thread(ReadEvents, state_);
            return;
        }
        // A partial setup is undone and both descriptors return to -1, which UsesInotify and the
        // destructor read as not in use.
        if (state_->inotify >= 0) ::close(state_->inotify);
        if (state_->stop >= 0) ::close(state_->stop);
        state_->inotify = state_->stop = -1;
    }
    // The stamp's present time is the baseline, so a stamp that already exists is not reported as
    // a change.
    state_->seenExists = StampTime(state_->stamp, &state_->seen);
    Poll(state_);
}

ReloadWatcher::~ReloadWatcher() {
    // Cleared first, so a call already queued on the main queue skips the callback. The
    // descriptors are closed only after the join, because the reader uses them until it ends.
    state_->alive = false;
    if (state_->reader.joinable()) {
        uint64_t one = 1;
        ssize_t unused = ::write(state_->stop, &one, sizeof one);
        (void)unused;
        state_->reader.join();
    }
    if (state_->inotify >= 0) ::close(state_->inotify);
    if (state_->stop >= 0) ::close(state_->stop);
    if (state_->timer) core::MainQueue::Main().Cancel(state_->timer);
}

bool ReloadWatcher::UsesInotify() const {
    return state_->inotify >= 0;
}

}  // namespace wk
