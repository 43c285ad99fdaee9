/*
 * Sends real HTTP requests to servers on the loopback interface and checks what the completion
 * callback receives. A task starts with Resume, its transfer runs in the background, and its
 * completion is delivered only while the test pumps the main queue, so a test that just sleeps
 * sees no callback. The fixture gathers results in one shared Outcome, which must be reset before
 * a second Fetch, or the wait ends at once on the old count. Plain tables cover the error codes,
 * the URL policy and the status texts.
 */
#include "platform/core/UrlLoader.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <regex>
#include <set>
#include <thread>

#include "platform/core/HttpStatus.h"
#include "platform/core/MainQueue.h"
#include "platform/core/Uuid.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PumpUntil.h"

namespace core {
namespace {

using test::LoopbackServer;

// Runs the main queue and its due timers until `done` holds or `seconds` of real time passed.
bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
    // A condition that never holds turns this into a fixed wait, which several tests use to show
    // that no late callback or connection follows.
    return test::PumpUntil(done, seconds, [] {
        MainQueue::Main().RunQueued();
        MainQueue::Main().RunDueTimers();
    });
}

struct Outcome {
    int calls = 0;
    std::string body;
    std::optional<UrlResponse> response;
    std::optional<UrlError> error;
    std::thread::id thread;
};

struct UrlLoaderTest : ::testing::Test {
    UrlLoader loader;
    Outcome outcome;

    std::shared_ptr<UrlTask> Start(UrlRequest request) {
        auto task = loader.DataTask(std::move(request),
                                    [this](std::string body, auto response, auto error) {
                                        ++outcome.calls;
                                        outcome.body = std::move(body);
                                        outcome.response = std::move(response);
                                        outcome.error = std::move(error);
                                        outcome.thread = std::this_thread::get_id();
                                    });
        task->Resume();
        return task;
    }
    // Starts a request and waits for its completion; the error code, or 0 for an answer.
    int Fetch(UrlRequest request) {
        // The task handle is dropped right here, so the request has to finish without its caller
        // keeping it alive.
        Start(std::move(request));
        EXPECT_TRUE(PumpUntil([&] { return outcome.calls > 0; }));
        return outcome.error ? outcome.error->code : 0;
    }
    static UrlRequest Get(std::string url, double timeout = 5) {
        UrlRequest r;
        r.url = std::move(url);
        // The default of 5 s is shorter than the 10 s PumpUntil waits, so a silent server gives a
        // timeout code instead of a failed wait.
        r.timeoutSeconds = timeout;
        return r;
    }
};

TEST_F(UrlLoaderTest, RequestArrivesExactlyAsGivenAndCompletesOnTheMainQueueLater) {
    LoopbackServer server([](const auto&) {
        return LoopbackServer::Reply(201, "made", {{"X-Reply", "1"}});
    });
    UrlRequest r = Get(server.Url("/v3/text?x=1"));
    r.method = "POST";
    r.headers = {
        {"Content-Type", "application/octet-stream"}, {"app_id", "abc_DEF"}, {"app_key", "k"}};
    // Holds a NUL, line break characters and dashes, hence the explicit length of 11; text
    // handling anywhere on the way could cut or alter it.
    r.body = std::string("bin\0ary\r\n--", 11) +
             std::string(200000, 'z');  // past libcurl's Expect threshold
    bool resumed = false;
    bool completedBeforeResumeReturned = false;
    auto task = loader.DataTask(r, [&](std::string body, auto response, auto error) {
        // `resumed` still being false here would mean that the callback ran inside Resume.
        completedBeforeResumeReturned = !resumed;
        ++outcome.calls;
        outcome.body = body;
        outcome.response = response;
        outcome.error = error;
        outcome.thread = std::this_thread::get_id();
    });
    EXPECT_FALSE(core::MainQueue::Main().HasBackgroundWork());
    task->Resume();
    resumed = true;
    // The request counts as background work until its completion is queued.
    EXPECT_TRUE(core::MainQueue::Main().HasBackgroundWork() || core::MainQueue::Main().HasQueued());
    ASSERT_TRUE(PumpUntil([&] { return outcome.calls > 0; }));
    EXPECT_FALSE(core::MainQueue::Main().HasBackgroundWork());
    EXPECT_FALSE(completedBeforeResumeReturned);
    EXPECT_EQ(outcome.thread, std::this_thread::get_id());
    EXPECT_EQ(task->GetState(), UrlTask::State::kCompleted);
    ASSERT_FALSE(outcome.error);
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->status, 201);
    EXPECT_EQ(outcome.body, "made");
    // Sent as X-Reply and found as x-reply: the lookup ignores case.
    ASSERT_NE(outcome.response->Header("x-reply"), nullptr);

    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& got = requests[0];
    EXPECT_EQ(got.requestLine, "POST /v3/text?x=1 HTTP/1.1");
    EXPECT_EQ(got.body, r.body);
    // libcurl adds Expect: 100-continue to large uploads by itself, so its absence has to be
    // arranged by the loader.
    EXPECT_EQ(got.Header("Expect"), nullptr);
    EXPECT_EQ(got.Header("Cookie"), nullptr);
    EXPECT_EQ(got.Header("Accept-Encoding"), nullptr);
    // Our headers, verbatim and in order, among libcurl's own.
    std::vector<std::pair<std::string, std::string>> ours;
    // Walks the received headers in arrival order and keeps those with one of our names, so a
    // swapped, repeated or altered header makes the lists differ.
    for (const auto& h : got.headers)
        for (const auto& want : r.headers)
            if (h.first == want.first) ours.push_back(h);
    EXPECT_EQ(ours, r.headers);
}

// Neither answer carries a Content-Length. The first ends with the zero-size chunk after pieces of
// 5 and 6 bytes, "hello" and " world"; the second ends when the server closes the connection,
// which must count as success and not as a lost connection.
TEST_F(UrlLoaderTest, ChunkedAndCloseDelimitedAnswers) {
    struct Case {
        const char* raw;
        const char* body;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n "
         "world\r\n0\r\n\r\n",
         "hello world"},
        {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil the end", "until the end"},
    };
    for (const auto& c : cases) {
        LoopbackServer server([&](const auto&) {
            LoopbackServer::Answer a;
            a.chunks = {{c.raw, 0}};
            return a;
        });
        outcome = {};
        EXPECT_EQ(Fetch(Get(server.Url())), 0) << c.raw;
        EXPECT_EQ(outcome.body, c.body);
    }
}

TEST_F(UrlLoaderTest, TransportFailuresEndToEnd) {
    int closedPort;
    {
        // The port comes from a server that is gone when the block ends, so nothing should be
        // listening there and the connection is refused.
        LoopbackServer gone([](const auto&) { return LoopbackServer::Reply(200, ""); });
        closedPort = gone.Port();
    }
    EXPECT_EQ(Fetch(Get("http://127.0.0.1:" + std::to_string(closedPort) + "/")),
              UrlError::kCannotConnectToHost);
    EXPECT_EQ(outcome.error->description, "Could not connect to the server.");

    {
        outcome = {};
        LoopbackServer silent([](const auto&) {
            LoopbackServer::Answer a;
            a.neverAnswer = true;
            return a;
        });
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Fetch(Get(silent.Url(), 0.3)), UrlError::kTimedOut);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    }
    {
        // A byte every 100 ms never trips the 300 ms idle limit; the 1.5 s total limit stops it.
        outcome = {};
        LoopbackServer trickle([](const auto&) {
            LoopbackServer::Answer a;
            a.chunks.push_back({"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", 0});
            // 60 bytes at 100 ms each last 6 s and still fall short of the promised 100, so the
            // transfer can't end by itself before the total limit.
            for (int i = 0; i < 60; ++i) a.chunks.push_back({"x", 100});
            return a;
        });
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Fetch(Get(trickle.Url(), 0.3)), UrlError::kTimedOut);
        auto took = std::chrono::steady_clock::now() - start;
        // More than 1.4 s rules out the idle limit, and less than 4 s rules out the server running
        // out of bytes.
        EXPECT_GT(took, std::chrono::milliseconds(1400));
        EXPECT_LT(took, std::chrono::seconds(4));
    }
    {
        outcome = {};
        LoopbackServer cut([](const auto&) {
            LoopbackServer::Answer a = LoopbackServer::Reply(200, std::string(100, 'b'));
            // Closing 50 bytes before the end of the chunk must be reported as a lost connection,
            // not as a shorter answer that succeeded.
            a.closeAfter = a.chunks[0].bytes.size() - 50;
            return a;
        });
        EXPECT_EQ(Fetch(Get(cut.Url())), UrlError::kNetworkConnectionLost);
    }
    {
        outcome = {};
        LoopbackServer huge(
            [](const auto&) { return LoopbackServer::Reply(200, std::string(16 << 20, 'h')); });
        UrlRequest r = Get(huge.Url());
        // With a 16 MiB body on offer against a limit of 1000 bytes, the loader has to hang up
        // midway: no partial body is handed out, and the server sees the connection close early.
        r.maxResponseBytes = 1000;
        EXPECT_EQ(Fetch(r), UrlError::kDataLengthExceedsMaximum);
        EXPECT_EQ(outcome.error->description, "The answer was larger than allowed.");
        EXPECT_TRUE(outcome.body.empty());
        EXPECT_TRUE(huge.WaitForClosedEarly(1, 5));
    }
    {
        outcome = {};
        LoopbackServer::Options tls;
        tls.tls = true;
        LoopbackServer selfSigned([](const auto&) { return LoopbackServer::Reply(200, "secret"); },
                                  tls);
        EXPECT_EQ(Fetch(Get(selfSigned.Url())), UrlError::kServerCertificateUntrusted);
        // The certificate is refused during the handshake, so the server never gets to see a
        // request.
        EXPECT_TRUE(selfSigned.Requests().empty());
    }
}

// Maps libcurl results to error codes. The OS error and the network state refine only a few rows:
// a failed lookup means no connection when the network is down and an unknown host when it is up,
// while ENETUNREACH on connect means no connection even with the network reported up. A result
// without a closer match, such as CURLE_OUT_OF_MEMORY, gives kUnknown.
TEST(UrlErrorTest, CodeForTransferTable) {
    struct Case {
        CURLcode result;
        int osErrno;
        bool networkUp;
        int code;
    } cases[] = {
        {CURLE_COULDNT_RESOLVE_HOST, 0, true, UrlError::kCannotFindHost},
        {CURLE_COULDNT_RESOLVE_HOST, 0, false, UrlError::kNotConnectedToInternet},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, true, UrlError::kNotConnectedToInternet},
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, true, UrlError::kCannotConnectToHost},
        {CURLE_COULDNT_CONNECT, 0, true, UrlError::kCannotConnectToHost},
        {CURLE_OPERATION_TIMEDOUT, 0, true, UrlError::kTimedOut},
        {CURLE_PARTIAL_FILE, 0, true, UrlError::kNetworkConnectionLost},
        {CURLE_GOT_NOTHING, 0, true, UrlError::kNetworkConnectionLost},
        {CURLE_RECV_ERROR, ECONNRESET, true, UrlError::kNetworkConnectionLost},
        {CURLE_SSL_CONNECT_ERROR, 0, true, UrlError::kSecureConnectionFailed},
        {CURLE_PEER_FAILED_VERIFICATION, 0, true, UrlError::kServerCertificateUntrusted},
        {CURLE_UNSUPPORTED_PROTOCOL, 0, true, UrlError::kSecureConnectionRequired},
        {CURLE_OUT_OF_MEMORY, 0, true, UrlError::kUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UrlError::CodeForTransfer(c.result, c.osErrno, c.networkUp), c.code) << c.result;
    EXPECT_EQ(UrlError::FromCode(UrlError::kNotConnectedToInternet).description,
              "No Internet connection.");
    EXPECT_EQ(UrlError::FromCode(12345).description, "The request failed.");
}

// Cancelling at three different moments must give the same end: one callback, kCancelled and no
// response.
TEST_F(UrlLoaderTest, CancelAlwaysCompletesOnceWithCancelled) {
    LoopbackServer server([](const auto& r) {
        if (r.target == "/wait") {
            LoopbackServer::Answer a;
            a.neverAnswer = true;
            return a;
        }
        return LoopbackServer::Reply(200, "answer");
    });
    auto expectCancelledOnce = [&] {
        ASSERT_TRUE(PumpUntil([&] { return outcome.calls > 0; }));
        // Keeps pumping after the first callback, since a second one could still be on its way.
        PumpUntil([] { return false; }, 0.2);
        EXPECT_EQ(outcome.calls, 1);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, UrlError::kCancelled);
        EXPECT_FALSE(outcome.response);
    };
    // Before the worker even connected.
    Start(Get(server.Url("/")))->Cancel();
    expectCancelledOnce();

    // While waiting for the answer.
    outcome = {};
    std::size_t seen = server.Requests().size();  // the first may never have reached it
    auto task = Start(Get(server.Url("/wait")));
    ASSERT_TRUE(server.WaitForRequests(seen + 1, 5));
    task->Cancel();
    task->Cancel();
    expectCancelledOnce();

    // After the answer was already queued for the main thread.
    outcome = {};
    task = Start(Get(server.Url("/")));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Sleeps instead of pumping, because a pump would deliver the answer. Left in the queue, it
    // must give way to the cancel: the callback gets kCancelled and no response, although the
    // server answered 200.
    while (!MainQueue::Main().HasQueued() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(MainQueue::Main().HasQueued());
    task->Cancel();
    expectCancelledOnce();
    task->Cancel();  // completed: nothing more
    PumpUntil([] { return false; }, 0.1);
    EXPECT_EQ(outcome.calls, 1);
}

// Uses its own loader rather than the fixture's, because the loader has to die with two requests
// still open. Their callbacks are dropped, not completed with kCancelled.
TEST(UrlLoaderLifetimeTest, DestroyedLoaderCallsNothingAndJoinsItsWorker) {
    LoopbackServer server([](const auto&) {
        LoopbackServer::Answer a;
        a.neverAnswer = true;
        return a;
    });
    int calls = 0;
    auto loader = std::make_unique<UrlLoader>();
    UrlRequest r;
    r.url = server.Url();
    auto first = loader->DataTask(r, [&](auto, auto, auto) { ++calls; });
    auto second = loader->DataTask(r, [&](auto, auto, auto) { ++calls; });
    first->Resume();
    second->Resume();
    ASSERT_TRUE(server.WaitForRequests(2, 5));
    loader.reset();
    first->Cancel();  // the tasks outlive their loader harmlessly
    PumpUntil([] { return false; }, 0.3);
    EXPECT_EQ(calls, 0);
}

TEST_F(UrlLoaderTest, RedirectComesBackAndIsNotFollowed) {
    LoopbackServer elsewhere([](const auto&) { return LoopbackServer::Reply(200, "elsewhere"); });
    LoopbackServer server([&](const auto&) {
        return LoopbackServer::Reply(302, "", {{"Location", elsewhere.Url("/steal")}});
    });
    UrlRequest r = Get(server.Url());
    r.headers = {{"app_key", "do-not-forward"}};
    // A 302 counts as an answer, so there is no error and the caller decides what to do with
    // Location. Following it could carry the app_key header to another server.
    EXPECT_EQ(Fetch(r), 0);
    EXPECT_EQ(outcome.response->status, 302);
    PumpUntil([] { return false; }, 0.2);
    EXPECT_EQ(elsewhere.Connections(), 0u);
}

TEST_F(UrlLoaderTest, LoopbackBypassesProxiesFromTheEnvironment) {
    int closedPort;
    {
        LoopbackServer gone([](const auto&) { return LoopbackServer::Reply(200, ""); });
        closedPort = gone.Port();
    }
    std::string proxy = "http://127.0.0.1:" + std::to_string(closedPort);
    // The proxy address has no listener, so a request routed through it fails to connect. libcurl
    // reads the http variable in lower case only, so it has no upper-case twin here.
    const char* names[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"};
    for (const char* n : names) setenv(n, proxy.c_str(), 1);
    // An inherited exception for localhost would let the requests skip the proxy without the
    // loader's doing.
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    LoopbackServer server([](const auto&) { return LoopbackServer::Reply(200, "direct"); });
    int code = Fetch(Get(server.Url()));
    outcome = {};
    int viaName = Fetch(Get("http://localhost:" + std::to_string(server.Port()) + "/"));
    // Cleared before the checks, so that later tests in this process don't inherit the dead proxy.
    for (const char* n : names) unsetenv(n);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(viaName, 0);
    EXPECT_EQ(outcome.body, "direct");
}

TEST(UrlPolicyTest, OnlyVerifiedOrLoopbackUrlsWithoutUserInformation) {
    struct Case {
        const char* url;
        std::optional<int> refusal;
    } cases[] = {
        {"https://ocr.example.com/v3/text", std::nullopt},
        {"https://203.0.113.9:8443/", std::nullopt},
        {"http://127.0.0.1:8765/v3/text", std::nullopt},
        {"http://127.8.9.10/", std::nullopt},
        {"http://localhost:1/", std::nullopt},
        {"http://[::1]:9/", std::nullopt},
        {"http://ocr.example.com/v3/text", UrlError::kSecureConnectionRequired},
        {"http://10.0.0.1/", UrlError::kSecureConnectionRequired},
        {"http://localhost.example.com/", UrlError::kSecureConnectionRequired},
        {"http://[::2]/", UrlError::kSecureConnectionRequired},
        {"https://user:pw@ocr.example.com/", UrlError::kSecureConnectionRequired},
        {"https://user@ocr.example.com/", UrlError::kSecureConnectionRequired},
        {"http://user@127.0.0.1/", UrlError::kSecureConnectionRequired},
        {"ftp://127.0.0.1/", UrlError::kUnknown},
        {"file:///etc/passwd", UrlError::kUnknown},
        {"not a url", UrlError::kUnknown},
    };
    for (const auto& c : cases) {
        auto refusal = UrlLoader::CheckUrl(c.url);
        EXPECT_EQ(refusal ? std::optional<int>(refusal->code) : std::nullopt, c.refusal) << c.url;
    }
}

TEST_F(UrlLoaderTest, RefusedUrlCompletesWithItsOwnErrorWithoutConnecting) {
    EXPECT_EQ(Fetch(Get("http://ocr.example.com/v3/text")), UrlError::kSecureConnectionRequired);
    EXPECT_EQ(outcome.error->description, "A secure connection is required.");
}

TEST(UuidTest, VersionFourUpperCaseAndRandom) {
    // The third group starts with the version, 4; the fourth starts with 8, 9, A or B because its
    // top two bits are fixed to 10. That leaves 122 random bits, so a repeat among 1000 draws
    // points to a broken generator.
    std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string text = Uuid::Random().Text();
        ASSERT_TRUE(std::regex_match(text, shape)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

// Codes without a text of their own fall back to their class: 499 gives "client error", while 404
// has "not found".
TEST(HttpStatusTest, ReasonTextsAndClassFallback) {
    struct Case {
        int status;
        const char* text;
    } cases[] = {
        {400, "bad request"},
        {401, "unauthorized"},
        {403, "forbidden"},
        {404, "not found"},
        {408, "request timed out"},
        {413, "request too large"},
        {429, "too many requests"},
        {500, "internal server error"},
        {502, "bad gateway"},
        {503, "service unavailable"},
        {504, "gateway timeout"},
        {301, "moved permanently"},
        {302, "found"},
        {199, "informational"},
        {299, "success"},
        {399, "redirected"},
        {499, "client error"},
        {599, "server error"},
    };
    for (const auto& c : cases) EXPECT_EQ(HttpStatus::LocalizedText(c.status), c.text) << c.status;
}

}  // namespace
}  // namespace core
