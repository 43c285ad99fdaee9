/*
 * Runs a loader's transfers on one thread around a libcurl multi handle. Start and Cancel only
 * queue work under mutex_ and wake the loop. Run takes the queues, applies cancels, sets up new
 * transfers, lets libcurl work, reports finished transfers, ends those out of time and sleeps
 * until the next event or deadline. The transfers belong to that thread alone, so the libcurl
 * callbacks change them without a lock. Results leave through UrlTask::PostOutcome; cancelled
 * transfers and those left at shutdown post nothing from here.
 */
#include "platform/core/UrlWorker.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <list>
#include <string>
#include <utility>

#include "platform/core/CurlLibrary.h"
#include "platform/core/UrlResponse.h"
#include "platform/core/UrlTask.h"

namespace core {

namespace {

// Loaded: a task reaches the worker only once UrlLoader::CheckUrl has used it.
const CurlLibrary& Curl() {
    return *CurlLibrary::Get();
}

// Steady time, so a change of the wall clock neither triggers nor delays a timeout.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool AnyNetworkInterfaceUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;  // unknown: do not claim the network is down
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // An interface without an address has a null ifa_addr, so this is tested before sa_family
        // is read.
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
        up = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return up;
}

// The environment's no-proxy list with the loopback hosts added, so local servers are never
// reached through a proxy.
std::string NoProxyList() {
    std::string list;
    for (const char* name : {"no_proxy", "NO_PROXY"})
        if (const char* v = std::getenv(name); v && *v) {
            list = v;
            break;
        }
    // libcurl takes "*" as every host only when it is the whole list, so nothing may be appended
    // to it.
    if (list == "*") return list;
    if (!list.empty()) list += ',';
    return list + "localhost,127.0.0.0/8,::1";
}

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// One task's request in flight. Its address goes to libcurl as callback data and as
// CURLOPT_PRIVATE, so it must not move; Run keeps the transfers in a std::list for that reason. It
// also keeps the task alive, and with it the request body that libcurl reads in place.
struct UrlWorker::Transfer {
    std::shared_ptr<UrlTask> task;
    CURL* easy = nullptr;
    CURLU* url = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    UrlResponse response;
    std::int64_t startMs = 0;
    std::int64_t lastActivityMs = 0;
    curl_off_t lastDown = 0;
    curl_off_t lastUp = 0;
    // Set by OnBody so that Finish can tell an oversized answer from other write errors.
    bool overCap = false;

    // The easy handle goes first because it still refers to the URL handle and the header list. If
    // it was added to the multi handle, it must have been removed by now; drop sees to that.
    ~Transfer() {
        if (easy) Curl().easyCleanup(easy);
        if (url) Curl().urlCleanup(url);
        if (headers) Curl().slistFreeAll(headers);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        t->lastActivityMs = NowMs();
        // Checked before appending: with a cap of 10 and 8 bytes held, a chunk of 2 is taken,
        // while one of 3 ends the transfer with the body still at 8.
        if (t->body.size() + n > t->task->Request().maxResponseBytes) {
            t->overCap = true;
            return 0;  // stops the transfer with a write error
        }
        t->body.append(data, n);
        return n;
    }

    // libcurl passes one complete header line at a time. "Content-Type: text/plain" is split at
    // its first colon, so later colons stay in the value; the closing blank line has no colon and
    // is ignored.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        t->lastActivityMs = NowMs();
        std::string_view line(data, n);
        if (line.starts_with("HTTP/")) {
            t->response.headers.clear();  // a new status line (after an interim 1xx answer)
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            t->response.headers.emplace_back(Trim(line.substr(0, colon)),
                                             Trim(line.substr(colon + 1)));
        }
        return n;
    }

    // libcurl also calls this while nothing moves, so only a changed byte count is activity.
    // Uploads hold off the idle timeout this way. Returning 0 lets the transfer continue.
    static int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        auto* t = static_cast<Transfer*>(user);
        if (down != t->lastDown || up != t->lastUp) {
            t->lastDown = down;
            t->lastUp = up;
            t->lastActivityMs = NowMs();
        }
        return 0;
    }

    // Returns false when a handle cannot be made or the URL does not parse; the destructor frees
    // whatever was made. Called once, on the worker thread, before the easy handle is added to the
    // multi handle.
    bool Setup() {
        const UrlRequest& r = task->Request();
        easy = Curl().easyInit();
        url = Curl().url();
        if (!easy || !url) return false;
        if (Curl().urlSet(url, CURLUPART_URL, r.url.c_str(), 0) != CURLUE_OK) return false;
        Curl().easySetopt(easy, CURLOPT_CURLU, url);
        // Keeps libcurl from using signals, which would affect the whole multithreaded process.
        Curl().easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
        Curl().easySetopt(easy, CURLOPT_VERBOSE, 0L);
        Curl().easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        Curl().easySetopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        Curl().easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        Curl().easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        Curl().easySetopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
        Curl().easySetopt(easy, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
        Curl().easySetopt(easy, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
        std::string noProxy = NoProxyList();
        Curl().easySetopt(easy, CURLOPT_NOPROXY, noProxy.c_str());  // copied by libcurl

        for (const auto& [name, value] : r.headers) {
            // "Name;" is libcurl's spelling of a header sent with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            headers = Curl().slistAppend(headers, line.c_str());
        }
        // A large body is sent at once instead of waiting for "100 Continue".
        headers = Curl().slistAppend(headers, "Expect:");
        Curl().easySetopt(easy, CURLOPT_HTTPHEADER, headers);

        // HEAD needs CURLOPT_NOBODY, or libcurl would wait for a body that never comes. A GET
        // without a body is libcurl's default. The rest is set up as a POST, with the method name
        // replaced where it differs: a PUT, or a GET with a body, gets both POSTFIELDS and
        // CUSTOMREQUEST.
        if (r.method == "HEAD") {
            Curl().easySetopt(easy, CURLOPT_NOBODY, 1L);
        } else if (r.method != "GET" || !r.body.empty()) {
            // The explicit size lets the body contain zero bytes, where libcurl would otherwise
            // stop. CURLOPT_POSTFIELDS keeps only the pointer, valid because the request is const
            // and this transfer holds its task.
            Curl().easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                              static_cast<curl_off_t>(r.body.size()));
            Curl().easySetopt(easy, CURLOPT_POSTFIELDS, r.body.data());
            if (r.method != "POST")
                Curl().easySetopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
        }

        Curl().easySetopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
        Curl().easySetopt(easy, CURLOPT_WRITEDATA, this);
        Curl().easySetopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        Curl().easySetopt(easy, CURLOPT_HEADERDATA, this);
        Curl().easySetopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
        Curl().easySetopt(easy, CURLOPT_XFERINFODATA, this);
        // Without this libcurl never calls OnProgress.
        Curl().easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
        Curl().easySetopt(easy, CURLOPT_PRIVATE, this);
        startMs = lastActivityMs = NowMs();
        return true;
    }

    // A zero, negative or NaN timeout gives 0, so the transfer times out in its first round unless
    // it finishes in that round.
    std::int64_t IdleLimitMs() const {
        double t = task->Request().timeoutSeconds;
        return t > 0 ? static_cast<std::int64_t>(t * 1000.0) : 0;
    }

    // Milliseconds until this transfer times out (<= 0: it has).
    std::int64_t MsLeft(std::int64_t now) const {
        // The nearer of two deadlines. With a 60 s timeout, a start at 0 and the last byte at 250
        // s, at 280 s the idle limit leaves 30 s and the total limit 20 s, so the result is 20 s.
        std::int64_t idle = IdleLimitMs();
        return std::min(lastActivityMs + idle - now, startMs + 5 * idle - now);
    }

    // An HTTP status such as 404 arrives as CURLE_OK and is reported as a response; a UrlError
    // means that the transfer itself failed.
    void Finish(CURLcode result) {
        if (result == CURLE_OK) {
            long status = 0;
            Curl().easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            response.status = static_cast<int>(status);
            response.url = task->Request().url;
            task->PostOutcome(std::move(body), std::move(response), std::nullopt);
            return;
        }
        int code;
        if (overCap) {
            code = UrlError::kDataLengthExceedsMaximum;
        } else {
            long osErrno = 0;
            Curl().easyGetinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
            bool lookupFailed =
                result == CURLE_COULDNT_RESOLVE_HOST || result == CURLE_COULDNT_RESOLVE_PROXY;
            // The interfaces are examined only after a failed name lookup; other failures pass
            // true.
            code = UrlError::CodeForTransfer(result, static_cast<int>(osErrno),
                                             lookupFailed ? AnyNetworkInterfaceUp() : true);
        }
        task->PostOutcome({}, std::nullopt, UrlError::FromCode(code));
    }
};

UrlWorker::UrlWorker() = default;

// The mutex is released before the join, because Run takes it again to see stop_ and to clear
// multi_.
UrlWorker::~UrlWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        if (multi_) Curl().multiWakeup(static_cast<CURLM*>(multi_));
    }
    if (thread_.joinable()) thread_.join();
}

void UrlWorker::Start(std::shared_ptr<UrlTask> task) {
    std::unique_lock lock(mutex_);
    incoming_.push_back(std::move(task));
    // The first task creates the thread, then waits until Run has set multi_, so the wakeup below
    // has a handle. The wait releases the mutex, which Run needs for that.
    if (!thread_.joinable()) {
        thread_ = std::thread([this] { Run(); });
        started_.wait(lock, [this] { return multi_ != nullptr; });
    }
    // Unlike other multi calls, multiWakeup may come from another thread. Sent while Run is not
    // polling, it makes the next multiPoll return at once, so the new task is not left waiting.
    Curl().multiWakeup(static_cast<CURLM*>(multi_));
}

void UrlWorker::Cancel(std::uint64_t identifier) {
    std::lock_guard lock(mutex_);
    if (!multi_) return;  // nothing ever started
    cancels_.push_back(identifier);
    Curl().multiWakeup(static_cast<CURLM*>(multi_));
}

void UrlWorker::Run() {
    CURLM* multi = Curl().multiInit();
    {
        std::lock_guard lock(mutex_);
        multi_ = multi;
    }
    started_.notify_all();
    std::list<Transfer> transfers;
    // The handle must leave the multi handle before erase, which frees it.
    auto drop = [&](std::list<Transfer>::iterator it) {
        Curl().multiRemoveHandle(multi, it->easy);
        return transfers.erase(it);
    };

    for (;;) {
        std::vector<std::shared_ptr<UrlTask>> incoming;
        std::vector<std::uint64_t> cancels;
        {
            std::lock_guard lock(mutex_);
            if (stop_) break;
            // Swapped out so that Start and Cancel do not wait on the mutex while libcurl works.
            incoming.swap(incoming_);
            cancels.swap(cancels_);
        }
        // Cancels also search the fresh batch, so a task started and cancelled between two rounds
        // never gets a transfer. An identifier found nowhere, such as that of a finished task, has
        // no effect.
        for (auto id : cancels) {
            std::erase_if(incoming, [id](const auto& t) { return t->Identifier() == id; });
            for (auto it = transfers.begin(); it != transfers.end();)
                it = it->task->Identifier() == id ? drop(it) : std::next(it);
        }
        for (auto& task : incoming) {
            // Placed in the list before Setup, which hands its address to libcurl.
            Transfer& t = transfers.emplace_back();
            t.task = std::move(task);
            if (!t.Setup()) {
                t.task->PostOutcome({}, std::nullopt, UrlError::FromCode(UrlError::kUnknown));
                transfers.pop_back();
                continue;
            }
            Curl().multiAddHandle(multi, t.easy);
        }

        int running = 0;
        Curl().multiPerform(multi, &running);
        while (CURLMsg* msg = Curl().multiInfoRead(multi, &running)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* done = nullptr;
            Curl().easyGetinfo(msg->easy_handle, CURLINFO_PRIVATE, &done);
            // Copied now, since removing the handle in drop invalidates msg.
            CURLcode result = msg->data.result;
            for (auto it = transfers.begin(); it != transfers.end(); ++it)
                if (&*it == done) {
                    it->Finish(result);
                    drop(it);
                    break;
                }
        }

        // Our own timeouts, in milliseconds: idle (connecting included) and five times that in all.
        std::int64_t now = NowMs();
        // The longest sleep, shortened by the nearest deadline and by libcurl's own timer: with
        // 400 ms left on a transfer and 150 ms from libcurl, the poll waits at most 150 ms.
        long waitMs = 1000;
        for (auto it = transfers.begin(); it != transfers.end();) {
            std::int64_t left = it->MsLeft(now);
            if (left <= 0) {
                it->task->PostOutcome({}, std::nullopt, UrlError::FromCode(UrlError::kTimedOut));
                it = drop(it);
                continue;
            }
            waitMs = std::min<long>(waitMs, static_cast<long>(left));
            ++it;
        }
        long curlMs = -1;
        Curl().multiTimeout(multi, &curlMs);
        // -1 means libcurl has no timer set; 0 asks for multiPerform at once, so the poll is
        // skipped.
        if (curlMs >= 0) waitMs = std::min(waitMs, curlMs);
        if (waitMs > 0) Curl().multiPoll(multi, nullptr, 0, static_cast<int>(waitMs), nullptr);
    }

    while (!transfers.empty()) drop(transfers.begin());
    {
        // Cleared under the mutex before multiCleanup, so that no wakeup reaches a freed handle.
        std::lock_guard lock(mutex_);
        multi_ = nullptr;
    }
    Curl().multiCleanup(multi);
}

}  // namespace core
