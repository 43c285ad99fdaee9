#pragma once

// A scripted HTTP/1.1 server on 127.0.0.1 for tests: it records every request byte for byte and
// answers from a script, with the faults real networks have (stalls, trickles, cut bodies, early
// closes). Optionally TLS with a self-signed certificate made on the spot.
//   test::LoopbackServer server([](const auto&) { return test::LoopbackServer::Reply(200, "{}");
//   }); request.url = server.Url("/v3/text");
// Every wait is bounded and the server stops by itself after its lifetime.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace test {

class LoopbackServer {
  public:
    struct Request {
        std::string requestLine;
        std::string method;
        std::string target;
        std::vector<std::pair<std::string, std::string>> headers;  // in order, as sent
        std::string body;
        const std::string* Header(const std::string& name) const;  // case-insensitive
    };
    struct Chunk {
        std::string bytes;
        int pauseMsBefore = 0;
    };
    struct Answer {
        // Raw bytes in chunks (a status line and headers included), each after its pause.
        std::vector<Chunk> chunks;
        bool neverAnswer = false;               // keep the connection open and silent
        std::optional<std::size_t> closeAfter;  // send only this many bytes, then close
    };
    using Script = std::function<Answer(const Request&)>;

    struct Options {
        bool tls = false;
        int port = 0;                 // 0: any free port
        double lifetimeSeconds = 60;  // stops by itself after this
        std::size_t maxRequests = 0;  // stops after this many requests (0: no limit)
    };

    explicit LoopbackServer(Script script);
    LoopbackServer(Script script, Options options);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // A complete answer with Content-Length.
    static Answer Reply(int status, std::string body,
                        std::vector<std::pair<std::string, std::string>> headers = {});

    int Port() const { return port_; }
    std::string Url(const std::string& path = "/") const;

    std::vector<Request> Requests() const;
    std::size_t Connections() const { return connections_.load(); }
    // Connections the client closed before the whole answer was sent.
    std::size_t ClosedEarly() const { return closedEarly_.load(); }
    // TLS handshakes that failed (the client refused the certificate).
    std::size_t FailedHandshakes() const { return failedHandshakes_.load(); }
    // Waits (bounded) until that many requests arrived.
    bool WaitForRequests(std::size_t count, double seconds) const;
    bool WaitForClosedEarly(std::size_t count, double seconds) const;
    // True once the server stopped by itself (lifetime or request count).
    bool Finished() const { return finished_.load(); }
    // Waits until the server stops by itself (bounded by its lifetime).
    void Wait();

  private:
    struct Tls;
    void AcceptLoop();
    void Serve(int fd);

    Script script_;
    Options options_;
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<bool> finished_{false};
    std::atomic<std::size_t> connections_{0};
    std::atomic<std::size_t> closedEarly_{0};
    std::atomic<std::size_t> failedHandshakes_{0};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Request> requests_;
    std::vector<std::thread> connectionThreads_;
    Tls* tls_ = nullptr;
    std::thread acceptThread_;
};

}  // namespace test
