/*
 * Serves scripted HTTP/1.1 answers on the loopback interface, with one thread that accepts and one
 * more per connection. The constructor binds and listens before it starts the accept thread, so
 * the port and URL are known as soon as it returns. Each connection thread reads a request, asks
 * the script for an answer, records the request and then writes the answer's chunks. One mutex
 * guards the request and thread lists, and a condition variable wakes waiting callers. The threads
 * poll in short slices and check a stop flag and a deadline, which lets the destructor join them.
 */
#include "tests/support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace test {
namespace {

using Clock = std::chrono::steady_clock;

// Strips blanks and carriage returns at the end but only blanks at the front; tabs stay. A text of
// blanks alone comes back empty.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

const char* ReasonFor(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 401:
            return "Unauthorized";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

struct LoopbackServer::Tls {
    SSL_CTX* ctx = nullptr;
    Tls() {
        ctx = SSL_CTX_new(TLS_server_method());
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // A start 60 seconds in the past tolerates a small clock difference at the first
        // handshake.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name and the key signs its own certificate, which makes
        // it self-signed. Signing comes last because the signature covers the fields set above.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
        SSL_CTX_use_certificate(ctx, cert);
        SSL_CTX_use_PrivateKey(ctx, key);
        // The context took its own references in the two calls above, so these calls drop only the
        // local ones.
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    ~Tls() { SSL_CTX_free(ctx); }
};

// The first of several equal names wins. The pointer leads into this request's own list, so it
// must not outlive the request; it is null when the header is absent.
const std::string* LoopbackServer::Request::Header(const std::string& name) const {
    for (const auto& [n, v] : headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return &v;
    return nullptr;
}

// Puts head and body into a single chunk, so callers can delay the whole answer through chunks[0].
// The length counts bytes: a body of "{}" gives 2.
LoopbackServer::Answer LoopbackServer::Reply(
    int status, std::string body, std::vector<std::pair<std::string, std::string>> headers) {
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + ReasonFor(status) + "\r\n";
    for (const auto& [n, v] : headers) head += n + ": " + v + "\r\n";
    head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    Answer answer;
    answer.chunks.push_back({head + body, 0});
    return answer;
}

LoopbackServer::LoopbackServer(Script script) : LoopbackServer(std::move(script), Options{}) {}

LoopbackServer::LoopbackServer(Script script, Options options)
    : script_(std::move(script)), options_(options) {
    if (options_.tls) tls_ = new Tls;
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never anything but loopback
    addr.sin_port = htons(static_cast<uint16_t>(options_.port));
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(listenFd_, 16) != 0) {
        // No destructor runs for a constructor that throws, so the socket and the TLS state are
        // released here.
        close(listenFd_);
        delete tls_;
        throw std::runtime_error("loopback server: cannot listen");
    }
    // With port 0 the system picks a free port at bind, and only the socket can tell which one.
    socklen_t len = sizeof addr;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last because the thread uses the socket, the options and the TLS state set up above.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    // The accept thread is joined first since it alone adds connection threads. Socket and TLS
    // state go last, when no thread can use them.
    stop_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    for (auto& t : connectionThreads_) t.join();
    close(listenFd_);
    delete tls_;
}

std::string LoopbackServer::Url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LoopbackServer::Request> LoopbackServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool LoopbackServer::WaitForRequests(std::size_t count, double seconds) const {
    // The condition is tested before the first wait, so requests that arrived earlier count too.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return requests_.size() >= count; });
}

bool LoopbackServer::WaitForClosedEarly(std::size_t count, double seconds) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::duration<double>(seconds),
                             [&] { return closedEarly_.load() >= count; });
}

void LoopbackServer::Wait() {
    if (acceptThread_.joinable()) acceptThread_.join();
}

void LoopbackServer::AcceptLoop() {
    auto deadline = Clock::now() + std::chrono::duration<double>(options_.lifetimeSeconds);
    while (!stop_ && Clock::now() < deadline) {
        if (options_.maxRequests) {
            std::lock_guard lock(mutex_);
            // The limit counts recorded requests, not connections: with a limit of 1, a second
            // connection accepted before the first request is recorded is still served.
            if (requests_.size() >= options_.maxRequests) break;
        }
        pollfd p{listenFd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++connections_;
        std::lock_guard lock(mutex_);
        connectionThreads_.emplace_back([this, fd] { Serve(fd); });
    }
    // Stopping by itself: the answers under way are finished first (each within the lifetime).
    std::vector<std::thread> running;
    {
        std::lock_guard lock(mutex_);
        // The threads are moved out under the lock but joined without it. Serve takes the same
        // mutex to record its request, so joining while holding it would deadlock.
        running.swap(connectionThreads_);
    }
    for (auto& t : running) t.join();
    finished_ = true;
    std::lock_guard lock(mutex_);
    changed_.notify_all();
}

void LoopbackServer::Serve(int fd) {
    SSL* ssl = nullptr;
    // The time runs from the start of this connection, so one accepted near the end of the
    // server's lifetime still gets a full lifetime of its own.
    auto deadline = Clock::now() + std::chrono::duration<double>(options_.lifetimeSeconds);
    auto stopped = [&] { return stop_.load() || Clock::now() >= deadline; };
    // Waits for input in short slices so that stopping is prompt; false on stop.
    auto waitReadable = [&] {
        for (;;) {
            // Bytes that OpenSSL has already decrypted no longer make the socket readable, so poll
            // alone would wait for data that is already here.
            if (ssl && SSL_pending(ssl) > 0) return true;
            if (stopped()) return false;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) > 0) return true;
        }
    };
    auto readSome = [&](char* buf, int size) -> int {
        // Gives -1 on stop and 0 when the peer has closed; callers treat both as the end of input.
        if (!waitReadable()) return -1;
        return ssl ? SSL_read(ssl, buf, size) : static_cast<int>(recv(fd, buf, size, 0));
    };
    auto writeAll = [&](const char* data, std::size_t size) {
        while (size > 0) {
            // A send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to
            // a closed peer into an error instead of a signal that ends the process.
            int n = ssl ? SSL_write(ssl, data, static_cast<int>(size))
                        : static_cast<int>(send(fd, data, size, MSG_NOSIGNAL));
            if (n <= 0) return false;
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    };

    if (tls_) {
        // The handshake reads the socket without waitReadable, so this timeout keeps a silent
        // client from blocking the thread for good.
        timeval tv{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ssl = SSL_new(tls_->ctx);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {
            ++failedHandshakes_;
            SSL_free(ssl);
            ERR_clear_error();
            close(fd);
            return;
        }
    }

    std::string in;
    char buf[16384];
    bool open = true;
    while (open && !stopped()) {
        // The head.
        std::size_t headEnd;
        while ((headEnd = in.find("\r\n\r\n")) == std::string::npos) {
            int n = readSome(buf, sizeof buf);
            if (n <= 0 || in.size() > (1u << 20)) {
                open = false;
                break;
            }
            in.append(buf, static_cast<std::size_t>(n));
        }
        if (!open) break;
        Request request;
        std::string head = in.substr(0, headEnd);
        // Bytes read past the blank line stay in the buffer and become the start of the body.
        in.erase(0, headEnd + 4);
        std::size_t lineEnd = head.find("\r\n");
        request.requestLine = head.substr(0, lineEnd);
        request.method = request.requestLine.substr(0, request.requestLine.find(' '));
        // For "POST /v3/text HTTP/1.1" the first space is at 4, so t0 is 5; the next is at 13,
        // which leaves the 8 characters "/v3/text".
        std::size_t t0 = request.requestLine.find(' ') + 1;
        request.target = request.requestLine.substr(t0, request.requestLine.find(' ', t0) - t0);
        std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            std::size_t e = head.find("\r\n", pos);
            if (e == std::string::npos) e = head.size();
            std::string line = head.substr(pos, e - pos);
            std::size_t colon = line.find(':');
            if (colon != std::string::npos)
                request.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
            pos = e + 2;
        }
        // The body (requests with a Content-Length only).
        std::size_t length = 0;
        if (const auto* cl = request.Header("Content-Length")) length = std::stoul(*cl);
        while (in.size() < length) {
            int n = readSome(buf, sizeof buf);
            if (n <= 0) {
                open = false;
                break;
            }
            in.append(buf, static_cast<std::size_t>(n));
        }
        if (!open) break;
        request.body = in.substr(0, length);
        in.erase(0, length);

        // The script runs without the mutex, so it may call Requests(), which does not yet hold
        // this request. Parallel connections can run it at the same time.
        Answer answer = script_(request);
        {
            std::lock_guard lock(mutex_);
            // Recorded before the first byte is written, so a client that has its answer finds its
            // request in the list.
            requests_.push_back(std::move(request));
            changed_.notify_all();
        }
        if (answer.neverAnswer) {
            // Silent until the client gives up or the server stops.
            while (readSome(buf, sizeof buf) > 0) {
            }
            break;
        }
        // The budget spans all chunks: with closeAfter 15 and chunks of 10 and 20 bytes, 10 and
        // then 5 are sent.
        std::size_t budget = answer.closeAfter.value_or(SIZE_MAX);
        for (const Chunk& chunk : answer.chunks) {
            if (chunk.pauseMsBefore > 0) {
                auto until = Clock::now() + std::chrono::milliseconds(chunk.pauseMsBefore);
                // Sleeping in 5 ms steps lets a stop cut the pause short.
                while (!stopped() && Clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            std::size_t n = std::min(budget, chunk.bytes.size());
            if (!writeAll(chunk.bytes.data(), n)) {
                // The counter rises before the lock is taken, so a waiter either sees the new
                // count or is already waiting when the notification comes.
                ++closedEarly_;
                std::lock_guard lock(mutex_);
                changed_.notify_all();
                break;
            }
            budget -= n;
            if (budget == 0) break;
        }
        open = false;  // every answer closes its connection
    }
    if (ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    close(fd);
}

}  // namespace test
