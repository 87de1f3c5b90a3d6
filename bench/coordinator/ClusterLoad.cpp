// coordinator-load: several zonkards-coordinator processes under a game's
// load, everything on loopback, bounded in count and time.
//
//   coordinator-load COORDINATOR [--store memory|redis] [--coordinators K]
//       [--hosts N] [--seconds S] [--lookups PER_S] [--updates PER_S]
//       [--lists PER_S] [--pairs P] [--no-kill]
//
// It starts a redis-server of its own (--store redis) and K coordinators,
// each with its relay and its metrics on a local port, sharing the store
// through Redis (or each on its own, in memory), then:
//   1. N hosts register, each over a TLS control connection of its own
//      (host j to coordinator j mod K, 50 to a source address), from worker
//      processes of at most kHostsPerWorker connections (a process may hold
//      no more descriptors than its hard limit, 20,000 on the machine this
//      was written on);
//   2. for S seconds the hosts send updates (PER_S in all), joiners look
//      codes up (each a TLS connection of its own, from 4,000 source
//      addresses, on any coordinator with Redis, on the host's without) and
//      list the public games (every 50th host is public), and P relayed
//      pairs exchange a game's messages (100 bytes ten times a second);
//   3. coordinator 0 is killed with -9. Its hosts, as the game's do, connect
//      again 2 s after losing it, to another coordinator (as a load balancer
//      would send them): the time until the last is registered again,
//      whether every code stayed, and whether every code answers.
// Prints "key value" lines: rates, latency percentiles, errors, the memory
// of every process. Certificates are ECDSA P-256, from a CA made here.
#include <fcntl.h>
#include <netinet/tcp.h>
#include <csignal>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <queue>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "HostProcess.h"
#include "TestCa.h"
#include "TestRedis.h"
#include "TlsClient.h"
#include "coordinator/InviteCode.h"

namespace {

using namespace zk;
using namespace zk::test;

constexpr int kHostsPerWorker = 15000;
constexpr int kHostsPerSource = 50;
constexpr int kLookupSources = 4000;
constexpr double kRetryMs = 2000; // what the game waits before it connects again
constexpr int kInFlight = 64;     // registrations one worker has under way at once

double nowMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t); // one clock for every process of the run
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double rssMb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    double kb = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> kb;
            break;
        }
        status.ignore(4096, '\n');
    }
    return kb / 1024.0;
}

double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stod(field);
        if (i == 15)
            stime = std::stod(field);
    }
    return (utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct Spread {
    double p50 = 0, p99 = 0, max = 0;
};
Spread spread(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    auto at = [&](double q) { return v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))]; };
    return {at(0.50), at(0.99), v.back()};
}

std::string secretOf(std::uint64_t n)
{
    std::mt19937_64 random(n * 7919 + 1);
    return coord::newSecret([&] { return random(); });
}

std::string registrationOf(int n)
{
    return msg::encode(
        coord::Register{coord::kProtocol, std::string(kVersionText), secretOf(n), "nonce" + std::to_string(n),
                        n % 50 == 0 ? coord::Visibility::Public : coord::Visibility::Invite,
                        9, // nothing listens there: the probe fails at once, the game is relayed
                        GameAdvert{.seated = 1, .free = 5}});
}

std::string hostSource(int n)
{
    const int s = n / kHostsPerSource;
    return "127.1." + std::to_string(s / 250) + "." + std::to_string(1 + s % 250);
}

std::string lookupSource(std::uint64_t n)
{
    const auto s = n % kLookupSources;
    return "127.2." + std::to_string(s / 250) + "." + std::to_string(1 + s % 250);
}

// The coordinator a host goes to when it lost `from`: spread over the others.
int nextInstance(int host, int from, int count)
{
    return count < 2 ? from : (from + 1 + host % (count - 1)) % count;
}

// ---- a non-blocking TLS connection driven by epoll ----

struct Link {
    int fd = -1;
    SSL* ssl = nullptr;
    bool up = false; // handshake done
    std::string in, out;

    void close()
    {
        if (ssl)
            SSL_free(ssl);
        if (fd >= 0)
            ::close(fd);
        ssl = nullptr;
        fd = -1;
        up = false;
        in.clear();
        out.clear();
    }
};

enum class Step { Wait, Done, Failed };

bool startLink(Link& l, int epoll, std::uint64_t tag, const std::string& source, int port)
{
    l.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (l.fd < 0)
        return false;
    const int one = 1;
    ::setsockopt(l.fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(l.fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (::connect(l.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        l.close();
        return false;
    }
    epoll_event e{EPOLLOUT, {.u64 = tag}};
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, l.fd, &e);
    return true;
}

void want(const Link& l, int epoll, std::uint64_t tag, std::uint32_t events)
{
    epoll_event e{events, {.u64 = tag}};
    ::epoll_ctl(epoll, EPOLL_CTL_MOD, l.fd, &e);
}

// Drives the connection and the handshake a step; *refused when nothing listens.
Step handshake(Link& l, SSL_CTX* ctx, int epoll, std::uint64_t tag, bool* refused)
{
    if (!l.ssl) {
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(l.fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) {
            *refused = error == ECONNREFUSED;
            return Step::Failed;
        }
        l.ssl = SSL_new(ctx);
        SSL_set_fd(l.ssl, l.fd);
        SSL_set_tlsext_host_name(l.ssl, "localhost");
        SSL_set1_host(l.ssl, "localhost");
    }
    const int r = SSL_connect(l.ssl);
    if (r == 1) {
        l.up = true;
        want(l, epoll, tag, EPOLLIN);
        return Step::Done;
    }
    const int e = SSL_get_error(l.ssl, r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
        want(l, epoll, tag, e == SSL_ERROR_WANT_READ ? EPOLLIN : EPOLLOUT);
        return Step::Wait;
    }
    return Step::Failed;
}

// Takes what TLS has; false at the end of the connection or on an error.
bool readIn(Link& l)
{
    char buf[16384];
    for (;;) {
        const int n = SSL_read(l.ssl, buf, sizeof buf);
        if (n > 0) {
            l.in.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        const int e = SSL_get_error(l.ssl, n);
        return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE;
    }
}

// Sends what waits; false on an error. Waits for EPOLLOUT while the kernel is full.
bool flushOut(Link& l, int epoll, std::uint64_t tag)
{
    while (!l.out.empty()) {
        const int n = SSL_write(l.ssl, l.out.data(), static_cast<int>(l.out.size()));
        if (n > 0) {
            l.out.erase(0, static_cast<std::size_t>(n));
            continue;
        }
        const int e = SSL_get_error(l.ssl, n);
        if (e != SSL_ERROR_WANT_WRITE && e != SSL_ERROR_WANT_READ)
            return false;
        want(l, epoll, tag, EPOLLIN | EPOLLOUT);
        return true;
    }
    return true;
}

std::optional<std::string> takeLine(Link& l)
{
    const auto end = l.in.find(kTerminator);
    if (end == std::string::npos)
        return std::nullopt;
    std::string line = l.in.substr(0, end);
    l.in.erase(0, end + 1);
    return line;
}

// verify: false for the joiners' flood, whose client side then spends
// less of the cores the coordinators share with it (the server's work is
// the same either way).
SSL_CTX* clientContext(const std::string& caFile, bool verify = true)
{
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr);
    SSL_CTX_set_verify(ctx, verify ? SSL_VERIFY_PEER : SSL_VERIFY_NONE, nullptr);
    SSL_CTX_set_mode(ctx, SSL_MODE_RELEASE_BUFFERS);
    return ctx;
}

// ---- the hosts: one worker process per share ----

struct Worker {
    pid_t pid = 0;
    // main -> worker: 'g' and 's' ask for the updates sent so far ('s' stops
    // them, 'r' resumes), 'e' for the last report, then the worker ends.
    int control = -1;
    int report = -1; // worker -> main: "key value" lines, each report ended by "."
};

void say(int fd, const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n <= 0)
            return;
        at += static_cast<std::size_t>(n);
    }
}

std::map<std::string, double> readReport(int fd)
{
    std::map<std::string, double> out;
    std::string text;
    char c;
    while (::read(fd, &c, 1) == 1) {
        if (c != '\n') {
            text += c;
            continue;
        }
        if (text == ".")
            break;
        const auto space = text.find(' ');
        if (space != std::string::npos)
            out[text.substr(0, space)] = std::stod(text.substr(space + 1));
        text.clear();
    }
    return out;
}

struct SimHost {
    Link link;
    int instance = 0;
    enum class St { Idle, Connecting, Waiting, Registered } st = St::Idle;
    double startedAt = 0;
    double retryAt = 0;
    std::string code;  // the one it was given first
    bool lost = false; // registered once, then lost its coordinator
};

[[noreturn]] void hostWorker(int first, int last, const std::vector<int>& ports, const std::string& caFile,
                             double updatesPerSecond, int control, int report)
{
    SSL_CTX* ctx = clientContext(caFile);
    const int epoll = ::epoll_create1(0);
    const std::uint64_t kControl = ~0ull;
    epoll_event ce{EPOLLIN, {.u64 = kControl}};
    ::epoll_ctl(epoll, EPOLL_CTL_ADD, control, &ce);
    const int count = last - first;
    const int instances = static_cast<int>(ports.size());
    std::vector<SimHost> hosts(static_cast<std::size_t>(count));
    std::vector<bool> dead(ports.size(), false);
    for (int i = 0; i < count; ++i)
        hosts[static_cast<std::size_t>(i)].instance = (first + i) % instances;
    std::vector<double> registerMs;
    int inFlight = 0, nextNew = 0;
    bool reportedRegistered = false;
    // Updates go out from the start, as games send them while others register.
    double updatesFrom = nowMs();
    std::uint64_t updatesSent = 0, updatesBefore = 0, cursor = 0;
    using Due = std::pair<double, int>;
    std::priority_queue<Due, std::vector<Due>, std::greater<>> retries;
    std::uint64_t errors = 0, refused = 0, connects = 0, lostCount = 0, again = 0, changed = 0, goodbyes = 0;
    double lastAgainAt = 0;
    std::mt19937 jitter(static_cast<unsigned>(first));
    const double startAt = nowMs();

    auto retry = [&](SimHost& h, double wait) {
        if (h.link.fd >= 0)
            ::epoll_ctl(epoll, EPOLL_CTL_DEL, h.link.fd, nullptr);
        h.link.close();
        if (h.st == SimHost::St::Connecting || h.st == SimHost::St::Waiting)
            --inFlight;
        h.st = SimHost::St::Idle;
        h.retryAt = nowMs() + wait;
        retries.emplace(h.retryAt, static_cast<int>(&h - hosts.data()));
    };
    auto begin = [&](int i) {
        SimHost& h = hosts[static_cast<std::size_t>(i)];
        for (int tries = 0; dead[static_cast<std::size_t>(h.instance)] && tries < instances; ++tries)
            h.instance = (h.instance + 1) % instances;
        h.startedAt = nowMs();
        if (!startLink(h.link, epoll, static_cast<std::uint64_t>(i), hostSource(first + i),
                       ports[static_cast<std::size_t>(h.instance)])) {
            ++errors;
            h.retryAt = nowMs() + kRetryMs;
            retries.emplace(h.retryAt, i);
            return;
        }
        h.st = SimHost::St::Connecting;
        ++inFlight;
    };
    auto onLine = [&](int i, const std::string& line) {
        SimHost& h = hosts[static_cast<std::size_t>(i)];
        const auto split = splitCommand(line);
        if (split.name == coord::Registered::command && h.st == SimHost::St::Waiting) {
            const auto m = msg::decode<coord::Registered>(split.args);
            h.st = SimHost::St::Registered;
            --inFlight;
            if (h.code.empty()) {
                h.code = m->code;
                registerMs.push_back(nowMs() - h.startedAt);
            } else {
                changed += m->code != h.code;
                if (h.lost) {
                    ++again;
                    lastAgainAt = std::max(lastAgainAt, nowMs());
                    h.lost = false;
                }
            }
        } else if (split.name == coord::Connect::command) {
            ++connects;
        } else if (split.name == coord::Goodbye::command) {
            ++goodbyes;
            h.lost = true;
            retry(h, std::uniform_real_distribution<double>(0, 500)(jitter));
        } else if (split.name == coord::Refused::command) {
            ++refused;
            retry(h, kRetryMs);
        }
    };

    std::vector<epoll_event> events(1024);
    for (;;) {
        const double now = nowMs();
        // New hosts, a bounded number at once; lost ones when their wait is over.
        while (inFlight < kInFlight && nextNew < count)
            begin(nextNew++);
        while (!retries.empty() && retries.top().first <= now && inFlight < kInFlight * 8) {
            const auto [at, i] = retries.top();
            retries.pop();
            const SimHost& h = hosts[static_cast<std::size_t>(i)];
            if (h.st == SimHost::St::Idle && h.retryAt == at)
                begin(i);
        }
        if (!reportedRegistered && nextNew == count && inFlight == 0) {
            const Spread s = spread(registerMs);
            say(report, "registered " + std::to_string(registerMs.size()) + "\nregister_p50_ms " +
                            std::to_string(s.p50) + "\nregister_p99_ms " + std::to_string(s.p99) +
                            "\nregister_s " + std::to_string((nowMs() - startAt) / 1000) + "\nerrors " +
                            std::to_string(errors + refused) + "\n.\n");
            reportedRegistered = true;
        }
        // Updates at the worker's share of the rate, to the registered hosts in turn.
        if (updatesFrom >= 0) {
            const auto due =
                updatesBefore + static_cast<std::uint64_t>((now - updatesFrom) * updatesPerSecond / 1000);
            for (std::uint64_t tries = 0; updatesSent < due && tries < static_cast<std::uint64_t>(count);
                 ++tries) {
                const int i = static_cast<int>(cursor++ % static_cast<std::uint64_t>(count));
                SimHost& h = hosts[static_cast<std::size_t>(i)];
                if (h.st != SimHost::St::Registered)
                    continue;
                h.link.out += msg::encode(coord::Update{
                    9, GameAdvert{.seated = 1 + static_cast<int>(updatesSent % 6), .free = 0, .round = 1}});
                if (!flushOut(h.link, epoll, static_cast<std::uint64_t>(i)))
                    ++errors;
                ++updatesSent;
                tries = 0;
            }
        }
        const int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 5);
        for (int k = 0; k < n; ++k) {
            if (events[static_cast<std::size_t>(k)].data.u64 == kControl) {
                char c = 0;
                if (::read(control, &c, 1) != 1)
                    c = 'e';
                if (c == 'g' || c == 's')
                    say(report, "updates " + std::to_string(updatesSent) + "\n.\n");
                if (c == 's') // they stop, so that what was sent can be counted
                    updatesFrom = -1;
                if (c == 'r') { // and go on
                    updatesBefore = updatesSent;
                    updatesFrom = nowMs();
                }
                if (c == 'e') {
                    say(report, "hosts_lost " + std::to_string(lostCount) + "\nregistered_again " +
                                    std::to_string(again) + "\nlast_again_at_ms " +
                                    std::to_string(lastAgainAt) + "\ncodes_changed " +
                                    std::to_string(changed) + "\nerrors " + std::to_string(errors) +
                                    "\nrefused " + std::to_string(refused) + "\nconnects " +
                                    std::to_string(connects) + "\ngoodbyes " + std::to_string(goodbyes) +
                                    "\nrss_mb " + std::to_string(rssMb(::getpid())) + "\n.\n");
                    std::_Exit(0);
                }
                continue;
            }
            const int i = static_cast<int>(events[static_cast<std::size_t>(k)].data.u64);
            SimHost& h = hosts[static_cast<std::size_t>(i)];
            if (h.st == SimHost::St::Connecting) {
                bool wasRefused = false;
                const Step s = handshake(h.link, ctx, epoll, static_cast<std::uint64_t>(i), &wasRefused);
                if (s == Step::Done) {
                    h.st = SimHost::St::Waiting;
                    h.link.out = registrationOf(first + i);
                    if (!flushOut(h.link, epoll, static_cast<std::uint64_t>(i)))
                        retry(h, kRetryMs);
                } else if (s == Step::Failed) {
                    if (wasRefused) {
                        // Nothing listens there: as a load balancer would, the next one.
                        dead[static_cast<std::size_t>(h.instance)] = true;
                        retry(h, 0);
                    } else {
                        ++errors;
                        retry(h, kRetryMs);
                    }
                }
                continue;
            }
            if (events[static_cast<std::size_t>(k)].events & EPOLLOUT) {
                if (!flushOut(h.link, epoll, static_cast<std::uint64_t>(i)))
                    ++errors;
                else if (h.link.out.empty())
                    want(h.link, epoll, static_cast<std::uint64_t>(i), EPOLLIN);
            }
            if (!readIn(h.link)) {
                // The coordinator is gone: the game connects again after its wait, elsewhere.
                if (h.st == SimHost::St::Registered) {
                    ++lostCount;
                    h.lost = true;
                }
                h.instance = nextInstance(first + i, h.instance, instances);
                retry(h, kRetryMs);
                continue;
            }
            while (h.link.fd >= 0) {
                const auto line = takeLine(h.link);
                if (!line)
                    break;
                onLine(i, *line);
            }
        }
    }
}

// ---- the joiners: look-ups and lists, open loop, in this process ----

struct LookupResults {
    std::vector<double> resolveMs; // connection opened to answer, from when it was due
    std::vector<double> answerMs;  // the request to its answer
    std::vector<double> listMs;
    std::uint64_t ok = 0, unknown = 0, busy = 0, failed = 0, lists = 0, listFailed = 0;
};

struct Joiner {
    Link link;
    bool list = false;
    double due = 0, sentAt = 0;
    int host = 0;
    bool busy = false;
};

// One thread's share: its own sources (every `threads`-th from `first`) and seed.
LookupResults joiners(SSL_CTX* ctx, const std::vector<int>& ports, bool shared, int hosts, double perSecond,
                      double listsPerSecond, double seconds, int first, int threads)
{
    LookupResults r;
    const int epoll = ::epoll_create1(0);
    std::vector<Joiner> pool(4096);
    std::vector<int> free;
    for (int i = static_cast<int>(pool.size()) - 1; i >= 0; --i)
        free.push_back(i);
    std::mt19937_64 random(42 + static_cast<unsigned>(first));
    const double start = nowMs(), end = start + seconds * 1000;
    std::uint64_t started = 0, listsStarted = 0, sources = static_cast<std::uint64_t>(first);
    const int instances = static_cast<int>(ports.size());
    auto finish = [&](int i) {
        Joiner& j = pool[static_cast<std::size_t>(i)];
        ::epoll_ctl(epoll, EPOLL_CTL_DEL, j.link.fd, nullptr);
        j.link.close();
        j.busy = false;
        free.push_back(i);
    };
    auto launch = [&](bool list, double due) {
        if (free.empty()) {
            (list ? r.listFailed : r.failed)++;
            return;
        }
        const int i = free.back();
        Joiner& j = pool[static_cast<std::size_t>(i)];
        j.list = list;
        j.due = due;
        j.host = static_cast<int>(random() % static_cast<std::uint64_t>(hosts));
        // With a shared store any coordinator answers; alone, the host's own.
        const int instance =
            shared ? static_cast<int>(random() % static_cast<std::uint64_t>(instances)) : j.host % instances;
        if (!startLink(j.link, epoll, static_cast<std::uint64_t>(i),
                       lookupSource(sources += static_cast<std::uint64_t>(threads)),
                       ports[static_cast<std::size_t>(instance)])) {
            (list ? r.listFailed : r.failed)++;
            return;
        }
        free.pop_back();
        j.busy = true;
    };
    std::vector<epoll_event> events(1024);
    while (nowMs() < end || free.size() < pool.size()) {
        const double now = nowMs();
        if (now < end) {
            while (start + static_cast<double>(started) * 1000 / perSecond <= now)
                launch(false, start + static_cast<double>(started++) * 1000 / perSecond);
            while (listsPerSecond > 0 &&
                   start + static_cast<double>(listsStarted) * 1000 / listsPerSecond <= now)
                launch(true, start + static_cast<double>(listsStarted++) * 1000 / listsPerSecond);
        }
        // A joiner without an answer after 5 s has failed.
        for (std::size_t i = 0; i < pool.size(); ++i) {
            if (pool[i].busy && now - pool[i].due > 5000) {
                (pool[i].list ? r.listFailed : r.failed)++;
                finish(static_cast<int>(i));
            }
        }
        if (now > end + 6000)
            break;
        const int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), 1);
        for (int k = 0; k < n; ++k) {
            const int i = static_cast<int>(events[static_cast<std::size_t>(k)].data.u64);
            Joiner& j = pool[static_cast<std::size_t>(i)];
            if (!j.busy)
                continue;
            if (!j.link.up) {
                bool refused = false;
                const Step s = handshake(j.link, ctx, epoll, static_cast<std::uint64_t>(i), &refused);
                if (s == Step::Failed) {
                    (j.list ? r.listFailed : r.failed)++;
                    finish(i);
                } else if (s == Step::Done) {
                    j.sentAt = nowMs();
                    j.link.out = j.list ? msg::encode(coord::List{coord::kProtocol})
                                        : msg::encode(coord::Resolve{coord::kProtocol,
                                                                     coord::inviteCode(secretOf(j.host))});
                    if (!flushOut(j.link, epoll, static_cast<std::uint64_t>(i))) {
                        (j.list ? r.listFailed : r.failed)++;
                        finish(i);
                    }
                }
                continue;
            }
            const bool open = readIn(j.link);
            bool done = false;
            while (const auto line = takeLine(j.link)) {
                const auto name = splitCommand(*line).name;
                const double t = nowMs();
                if (j.list && name == coord::ListEnd::command) {
                    r.listMs.push_back(t - j.due);
                    ++r.lists;
                    done = true;
                } else if (!j.list) {
                    r.resolveMs.push_back(t - j.due);
                    r.answerMs.push_back(t - j.sentAt);
                    if (name == coord::RelayAnswer::command || name == coord::Direct::command)
                        ++r.ok;
                    else if (name == coord::Busy::command)
                        ++r.busy;
                    else
                        ++r.unknown;
                    done = true;
                }
                if (done)
                    break;
            }
            if (!done && !open)
                (j.list ? r.listFailed : r.failed)++;
            if (done || !open)
                finish(i);
        }
    }
    ::close(epoll);
    return r;
}

// ---- relayed pairs: a game's messages both ways, ten times a second ----

struct PairResults {
    std::vector<double> rttMs;
    int made = 0;
    std::uint64_t broken = 0;
};

PairResults pairs(const TlsContext& tls, const std::vector<int>& ports, int count, int firstHost,
                  double seconds)
{
    PairResults r;
    std::vector<RelayedPair> made;
    const int instances = static_cast<int>(ports.size());
    for (int p = 0; p < count; ++p) {
        // Never on coordinator 0, which the failover kills.
        const int instance = instances > 1 ? 1 + p % (instances - 1) : 0;
        // Each from an address of its own, within the look-up budget.
        const std::string source = "127.3.0." + std::to_string(1 + p % 250);
        auto pair =
            pairThroughRelay(tls, ports[static_cast<std::size_t>(instance)], registrationOf(firstHost + p),
                             coord::inviteCode(secretOf(firstHost + p)), source.c_str());
        if (pair)
            made.push_back(std::move(*pair));
    }
    r.made = static_cast<int>(made.size());
    const std::string message = std::string(99, 'g') + kTerminator;
    const double end = nowMs() + seconds * 1000;
    std::vector<bool> ok(made.size(), true);
    while (nowMs() < end) {
        const double round = nowMs();
        for (std::size_t p = 0; p < made.size(); ++p) {
            if (!ok[p])
                continue;
            const double t0 = nowMs();
            if (!made[p].joiner.send(message) || !made[p].host.line(2000) || !made[p].host.send(message) ||
                !made[p].joiner.line(2000)) {
                ok[p] = false;
                ++r.broken;
                continue;
            }
            r.rttMs.push_back(nowMs() - t0);
        }
        const double left = round + 100 - nowMs();
        if (left > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long>(left * 1000)));
    }
    return r;
}

std::string metricsPage(int port);

// What one coordinator's metrics say of a counter.
double metric(int port, const std::string& name)
{
    const std::string page = metricsPage(port);
    const auto at = page.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::stod(page.substr(at + name.size() + 2));
}

// The look-up time histogram of a coordinator: (upper bound in ms, count at or below).
std::vector<std::pair<double, double>> lookupHistogram(int port)
{
    std::vector<std::pair<double, double>> out;
    std::istringstream page(metricsPage(port));
    const std::string prefix = "zonkards_lookup_seconds_bucket{le=\"";
    for (std::string line; std::getline(page, line);) {
        if (!line.starts_with(prefix))
            continue;
        const std::string le = line.substr(prefix.size(), line.find('"', prefix.size()) - prefix.size());
        out.emplace_back(le == "+Inf" ? INFINITY : std::stod(le) * 1000,
                         std::stod(line.substr(line.rfind(' '))));
    }
    return out;
}

// The bucket bound below which a share q of the look-ups between two readings fell.
double histogramBound(const std::vector<std::vector<std::pair<double, double>>>& before,
                      const std::vector<std::vector<std::pair<double, double>>>& after, double q)
{
    std::vector<std::pair<double, double>> sum;
    for (std::size_t k = 0; k < after.size(); ++k) {
        for (std::size_t b = 0; b < after[k].size(); ++b) {
            if (sum.size() <= b)
                sum.emplace_back(after[k][b].first, 0);
            sum[b].second += after[k][b].second - (b < before[k].size() ? before[k][b].second : 0);
        }
    }
    if (sum.empty() || sum.back().second <= 0)
        return -1;
    for (const auto& [bound, count] : sum) {
        if (count >= q * sum.back().second)
            return bound;
    }
    return INFINITY;
}

std::string metricsPage(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string page;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        sendAll(fd, "GET /metrics HTTP/1.0\r\n\r\n");
        char buf[8192];
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;)
            page.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return page;
}

struct Options {
    std::string program;
    bool redis = true;
    int coordinators = 2;
    int hosts = 10000;
    double seconds = 30, lookups = 1000, updates = 2000, lists = 10;
    int pairs = 20;
    bool kill = true;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: coordinator-load COORDINATOR [--store memory|redis] [--coordinators K] "
                             "[--hosts N] [--seconds S] [--lookups PER_S] [--updates PER_S] [--lists PER_S] "
                             "[--pairs P] [--no-kill]\n");
        return 2;
    }
    Options o;
    o.program = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        auto number = [&] { return ++i, std::atof(v); };
        if (a == "--store")
            o.redis = std::string(v) == "redis", ++i;
        else if (a == "--coordinators")
            o.coordinators = std::max(1, static_cast<int>(number()));
        else if (a == "--hosts")
            o.hosts = std::max(1, static_cast<int>(number()));
        else if (a == "--seconds")
            o.seconds = number();
        else if (a == "--lookups")
            o.lookups = std::max(1.0, number());
        else if (a == "--updates")
            o.updates = number();
        else if (a == "--lists")
            o.lists = number();
        else if (a == "--pairs")
            o.pairs = static_cast<int>(number());
        else if (a == "--no-kill")
            o.kill = false;
        else
            return std::fprintf(stderr, "coordinator-load: unknown option %s\n", a.c_str()), 2;
    }
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files); // the coordinators inherit it
    const auto perCoordinator = static_cast<rlim_t>(o.hosts / std::max(1, o.coordinators - (o.kill ? 1 : 0)));
    if (perCoordinator + 500 > files.rlim_max)
        std::fprintf(
            stderr,
            "coordinator-load: a coordinator may hold %zu connections here; %zu hosts on one will be "
            "refused\n",
            static_cast<std::size_t>(files.rlim_max), static_cast<std::size_t>(perCoordinator));
    std::signal(SIGPIPE, SIG_IGN);

    TestCa ca({"localhost", "127.0.0.1"}, TestCa::Key::P256);
    if (!ca.ok())
        return std::fprintf(stderr, "no CA: %s\n", ca.error().c_str()), 1;
    const std::string keyFile = ca.path("relay.key");
    std::ofstream(keyFile) << std::string(40, 'k');
    std::optional<TestRedis> redis;
    if (o.redis) {
        redis.emplace();
        if (!redis->server)
            return std::fprintf(stderr, "%s\n", redis->skipReason.c_str()), 1;
    }
    std::vector<int> ports, metricsPorts;
    std::vector<std::unique_ptr<HostProcess>> coordinators;
    for (int k = 0; k < o.coordinators; ++k) {
        ports.push_back(freeTcpPort());
        metricsPorts.push_back(freeTcpPort());
        std::vector<std::string> args = {"--listen",    "127.0.0.1:" + std::to_string(ports.back()),
                                         "--cert",      ca.serverCert(),
                                         "--key",       ca.serverKey(),
                                         "--relay-key", keyFile,
                                         "--metrics",   "127.0.0.1:" + std::to_string(metricsPorts.back())};
        if (redis)
            args.insert(args.end(), {"--redis", redis->url()});
        coordinators.push_back(std::make_unique<HostProcess>(HostProcess::Program{o.program}, args));
        if (coordinators.back()->stdoutLine().find("coordinator listening") == std::string::npos)
            return std::fprintf(stderr, "a coordinator did not start: %s\n",
                                coordinators.back()->err().c_str()),
                   1;
    }
    auto memory = [&](const char* when) {
        for (std::size_t k = 0; k < coordinators.size(); ++k) {
            if (coordinators[k]->running())
                std::printf("coordinator%zu_rss_mb_%s %.1f\n", k, when, rssMb(coordinators[k]->pid()));
        }
        if (redis)
            std::printf("redis_rss_mb_%s %.1f\n", when, rssMb(redis->server->pid()));
    };
    memory("idle");

    // The hosts, in worker processes (started before any thread of ours).
    const int workerCount = (o.hosts + kHostsPerWorker - 1) / kHostsPerWorker;
    std::vector<Worker> workers;
    const double start = nowMs();
    for (int w = 0; w < workerCount; ++w) {
        const int first = o.hosts * w / workerCount, last = o.hosts * (w + 1) / workerCount;
        int toWorker[2], fromWorker[2];
        if (::pipe(toWorker) != 0 || ::pipe(fromWorker) != 0)
            return std::fprintf(stderr, "no pipe\n"), 1;
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(toWorker[1]);
            ::close(fromWorker[0]);
            hostWorker(first, last, ports, ca.caCert(), o.updates * (last - first) / o.hosts, toWorker[0],
                       fromWorker[1]);
        }
        ::close(toWorker[0]);
        ::close(fromWorker[1]);
        workers.push_back({pid, toWorker[1], fromWorker[0]});
    }
    auto tellAll = [&](char c) {
        for (const Worker& w : workers)
            say(w.control, std::string(1, c));
    };
    std::map<std::string, double> sum;
    double p50 = 0, p99 = 0;
    for (const Worker& w : workers) {
        auto r = readReport(w.report);
        sum["registered"] += r["registered"];
        sum["errors"] += r["errors"];
        p50 = std::max(p50, r["register_p50_ms"]);
        p99 = std::max(p99, r["register_p99_ms"]);
    }
    const double registeredS = (nowMs() - start) / 1000;
    std::printf(
        "store %s\ncoordinators %d\nhosts %d\nhost_workers %d\nregistered %.0f\nregister_errors %.0f\n"
        "register_all_s %.1f\nregister_per_s %.0f\nregister_p50_ms %.1f\nregister_p99_ms %.1f\n",
        o.redis ? "redis" : "memory", o.coordinators, o.hosts, workerCount, sum["registered"], sum["errors"],
        registeredS, sum["registered"] / registeredS, p50, p99);
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the probes settle
    memory("registered");
    std::fflush(stdout);

    // The steady load.
    SSL_CTX* ctx = clientContext(ca.caCert(), false);
    const TlsContext tls(ca.caCert());
    // Every process of the run, for its share of the two cores.
    std::vector<std::pair<std::string, pid_t>> processes;
    for (std::size_t k = 0; k < coordinators.size(); ++k)
        processes.emplace_back("coordinator" + std::to_string(k), coordinators[k]->pid());
    if (redis)
        processes.emplace_back("redis", redis->server->pid());
    for (std::size_t w = 0; w < workers.size(); ++w)
        processes.emplace_back("host_worker" + std::to_string(w), workers[w].pid);
    processes.emplace_back("load_tool", ::getpid());
    std::vector<double> cpuBefore;
    for (const auto& [name, pid] : processes)
        cpuBefore.push_back(cpuSeconds(pid));
    std::vector<std::vector<std::pair<double, double>>> servedBefore, servedAfter;
    for (int port : metricsPorts)
        servedBefore.push_back(lookupHistogram(port));
    const double steadyFrom = nowMs();
    tellAll('g');
    double sentBefore = 0;
    for (const Worker& w : workers)
        sentBefore += readReport(w.report)["updates"];
    PairResults pr;
    std::thread pairThread([&] { pr = pairs(tls, ports, o.pairs, o.hosts, o.seconds); });
    // The joiners' TLS is most of this process's work: two threads, one for each core.
    constexpr int kJoinerThreads = 2;
    std::vector<LookupResults> shares(kJoinerThreads);
    std::vector<std::thread> joining;
    for (int t = 0; t < kJoinerThreads; ++t)
        joining.emplace_back([&, t] {
            shares[static_cast<std::size_t>(t)] =
                joiners(ctx, ports, o.redis, o.hosts, o.lookups / kJoinerThreads, o.lists / kJoinerThreads,
                        o.seconds, t, kJoinerThreads);
        });
    for (std::thread& t : joining)
        t.join();
    LookupResults lr;
    for (const LookupResults& r : shares) {
        lr.resolveMs.insert(lr.resolveMs.end(), r.resolveMs.begin(), r.resolveMs.end());
        lr.answerMs.insert(lr.answerMs.end(), r.answerMs.begin(), r.answerMs.end());
        lr.listMs.insert(lr.listMs.end(), r.listMs.begin(), r.listMs.end());
        lr.ok += r.ok, lr.unknown += r.unknown, lr.busy += r.busy, lr.failed += r.failed;
        lr.lists += r.lists, lr.listFailed += r.listFailed;
    }
    pairThread.join();
    for (int port : metricsPorts)
        servedAfter.push_back(lookupHistogram(port));
    tellAll('s');
    double sent = 0;
    for (const Worker& w : workers)
        sent += readReport(w.report)["updates"];
    const double steadyS = (nowMs() - steadyFrom) / 1000;
    auto counted = [&] {
        double n = 0;
        for (int port : metricsPorts)
            n += std::max(0.0, metric(port, "zonkards_updates_total"));
        return n;
    };
    const double countedAtOnce = counted();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double countedLater = counted();
    const Spread resolve = spread(lr.resolveMs), answer = spread(lr.answerMs), list = spread(lr.listMs),
                 rtt = spread(pr.rttMs);
    std::printf("steady_s %.1f\nupdates_sent %.0f\nupdates_per_s %.0f\nupdates_behind_at_end %.0f\n"
                "updates_behind_after_1s %.0f\n",
                steadyS, sent - sentBefore, (sent - sentBefore) / steadyS, sent - countedAtOnce,
                sent - countedLater);
    std::printf("lookups %zu\nlookups_per_s %.0f\nlookup_ok %llu\nlookup_unknown %llu\nlookup_busy %llu\n"
                "lookup_failed %llu\nlookup_p50_ms %.2f\nlookup_p99_ms %.2f\nlookup_max_ms %.2f\n"
                "lookup_answer_p50_ms %.2f\nlookup_answer_p99_ms %.2f\n",
                lr.resolveMs.size(), static_cast<double>(lr.resolveMs.size()) / o.seconds,
                static_cast<unsigned long long>(lr.ok), static_cast<unsigned long long>(lr.unknown),
                static_cast<unsigned long long>(lr.busy), static_cast<unsigned long long>(lr.failed),
                resolve.p50, resolve.p99, resolve.max, answer.p50, answer.p99);
    // As the coordinators saw them: from the request to the answer, without the connection and TLS.
    std::printf("lookup_served_p50_ms_at_most %g\nlookup_served_p99_ms_at_most %g\n",
                histogramBound(servedBefore, servedAfter, 0.5),
                histogramBound(servedBefore, servedAfter, 0.99));
    std::printf("lists %llu\nlist_failed %llu\nlist_p50_ms %.2f\nlist_p99_ms %.2f\n",
                static_cast<unsigned long long>(lr.lists), static_cast<unsigned long long>(lr.listFailed),
                list.p50, list.p99);
    std::printf(
        "pairs %d\npair_round_trips %zu\npair_broken %llu\npair_rtt_p50_ms %.2f\npair_rtt_p99_ms %.2f\n",
        pr.made, pr.rttMs.size(), static_cast<unsigned long long>(pr.broken), rtt.p50, rtt.p99);
    for (std::size_t k = 0; k < processes.size(); ++k)
        std::printf("%s_cpu_percent %.0f\n", processes[k].first.c_str(),
                    100 * (cpuSeconds(processes[k].second) - cpuBefore[k]) / steadyS);
    memory("loaded");
    std::printf("load_tool_rss_mb %.1f\n", rssMb(::getpid()));
    std::fflush(stdout);
    tellAll('r');

    // Failover: coordinator 0 dies without a word.
    double failoverS = -1;
    if (o.kill && o.coordinators > 1) {
        const double killedAt = nowMs();
        coordinators[0]->signal(SIGKILL);
        coordinators[0]->wait(5000);
        double connected = 0;
        while (nowMs() - killedAt < 30000) {
            connected = 0;
            for (std::size_t k = 1; k < metricsPorts.size(); ++k)
                connected += std::max(0.0, metric(metricsPorts[k], "zonkards_hosts_connected"));
            if (connected >= o.hosts) // the pairs' hosts ended with their games
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // Every code of the killed coordinator's hosts answers again (while they are connected).
        int answered = 0, asked = 0;
        for (int j = 0; j < o.hosts && asked < 200; j += o.coordinators) {
            ++asked;
            const int instance =
                o.redis ? 1 + asked % (o.coordinators - 1) : nextInstance(j, 0, o.coordinators);
            TlsClient c;
            if (c.open(tls, ports[static_cast<std::size_t>(instance)], lookupSource(asked + 7).c_str()) &&
                c.send(msg::encode(coord::Resolve{coord::kProtocol, coord::inviteCode(secretOf(j))}))) {
                const auto line = c.line(5000);
                answered += line && splitCommand(*line).name == coord::RelayAnswer::command;
            }
        }
        memory("after_failover");
        tellAll('e');
        std::map<std::string, double> end;
        double lastAgain = 0;
        for (const Worker& w : workers) {
            auto r = readReport(w.report);
            for (const auto& [k, v] : r)
                end[k] += v;
            lastAgain = std::max(lastAgain, r["last_again_at_ms"]);
        }
        failoverS = lastAgain > 0 ? (lastAgain - killedAt) / 1000 : -1;
        std::printf("killed coordinator0\nhosts_lost %.0f\nregistered_again %.0f\nfailover_s %.2f\n"
                    "hosts_connected_after %.0f\ncodes_changed %.0f\ncodes_answering %d/%d\n"
                    "host_errors %.0f\nhost_refusals %.0f\nconnects_to_hosts %.0f\n",
                    end["hosts_lost"], end["registered_again"], failoverS, connected, end["codes_changed"],
                    answered, asked, end["errors"], end["refused"], end["connects"]);
        std::printf("host_workers_rss_mb %.0f\n", end["rss_mb"]);
    } else {
        tellAll('e');
        for (const Worker& w : workers)
            readReport(w.report);
    }
    for (const Worker& w : workers)
        ::waitpid(w.pid, nullptr, 0);
    SSL_CTX_free(ctx);
    return 0;
}
