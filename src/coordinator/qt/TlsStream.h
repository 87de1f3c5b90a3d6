// TlsStream: one accepted connection of the coordinator, TLS served with
// OpenSSL straight on its descriptor, watched by the event loop.
//
// The coordinator holds one of these for every host that keeps its
// registration open, and the relay two for every relayed pair, so both the
// memory of an idle connection and the hops of a relayed byte count:
//   - an idle connection keeps no record buffers (SSL_MODE_RELEASE_BUFFERS)
//     and no socket object or notifier of Qt's, a few kilobytes in all;
//   - every stream is watched through one epoll set (Poller), whose single
//     descriptor is all the event loop polls: a wake-up costs the same with
//     ten connections and with twenty thousand;
//   - what is written is encrypted and handed to the kernel at once, and
//     what arrives is decrypted in the same wake-up that saw it, so a relayed
//     message crosses the relay in one pass of the event loop.
//
//   auto poller = std::make_shared<Poller>();
//   TlsStream* s = new TlsStream(ctx, poller, fd, owner, {
//       [] { /* read() has bytes */ }, [] { /* backlog() fell to 0 */ }, [] { /* closed */ }});
//
// Callbacks are called from the event loop, never from inside a call the
// owner made. After `gone` nothing more is called; the owner deletes the
// stream with deleteLater() (it may do so from inside any callback).
#pragma once

#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>

#include <sys/epoll.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QSocketNotifier;
typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace zk::coord {

// A server context with the configuration's certificate chain and key,
// TLS 1.2 or later, asking nothing of the client; null and the reason when
// OpenSSL refuses them.
std::shared_ptr<SSL_CTX> serverContext(const QSslConfiguration& tls, QString* error);

// A listener that hands over the descriptors it accepts, for TlsStream.
class DescriptorListener : public QTcpServer {
public:
    DescriptorListener(std::function<void(int fd)> accepted, QObject* parent)
        : QTcpServer(parent), accepted_(std::move(accepted))
    {
        // Qt's 50 overflows when many connect at once (the hosts of a
        // stopped instance, a thousand look-ups a second): the kernel then
        // drops connections and they wait a second to try again.
        setListenBacklogSize(kListenBacklog);
    }
    static constexpr int kListenBacklog = 4096;

protected:
    void incomingConnection(qintptr fd) override { accepted_(static_cast<int>(fd)); }

private:
    std::function<void(int)> accepted_;
};

// An epoll set that the event loop watches through one notifier on its
// descriptor, level-triggered like Qt's own notifiers. Qt's dispatcher polls
// the descriptor of every notifier on every wake-up; with thousands of
// connections that scan costs more than the work it finds.
class Poller {
public:
    class Watcher {
    public:
        virtual void ready(bool readable, bool writable) = 0;

    protected:
        ~Watcher() = default;
    };
    Poller();
    ~Poller();
    Poller(const Poller&) = delete;
    Poller& operator=(const Poller&) = delete;
    bool ok() const { return fd_ >= 0; }
    // Watches fd for reading, writing, both or (neither) not at all;
    // `current` is what it is watched for now, kept by the watcher.
    void set(int fd, Watcher* w, bool read, bool write, std::uint32_t& current);
    // w gets no more calls (it is being deleted).
    void forget(Watcher* w);

private:
    void dispatch();
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    std::array<epoll_event, 256> batch_{};
    int batchSize_ = 0;
};

// The peer of a connected descriptor (IPv4 seen through a dual-stack socket as plain IPv4).
std::string peerOf(int fd);

class TlsStream : public QObject, private Poller::Watcher {
    Q_OBJECT
public:
    struct Events {
        std::function<void()> readable;
        std::function<void()> drained;
        std::function<void()> gone;
    };
    // Takes the connected descriptor (made non-blocking here) and answers its handshake.
    TlsStream(const std::shared_ptr<SSL_CTX>& ctx, std::shared_ptr<Poller> poller, int fd, QObject* parent,
              Events events);
    ~TlsStream() override;

    // Decrypted bytes into `into`, at most `max`; 0 when none wait now.
    std::size_t read(char* into, std::size_t max);
    // Encrypts and sends what the socket takes now; the rest goes as it drains.
    void write(std::string_view bytes);
    // Bytes written and not yet taken by the kernel.
    std::size_t backlog() const { return out_.size() - outAt_; }
    // While paused the connection is not read (its sender is held by TCP).
    void pauseReading(bool paused);
    // Sends what is written, then ends the session; `gone` follows.
    void close();
    // No more callbacks; the descriptor is closed now.
    void abort();

private:
    void ready(bool readable, bool writable) override;
    void onReadable();
    void onWritable();
    void handshake();
    void flush();
    void finish();
    void fail();
    void watch();
    void later(void (TlsStream::*step)());

    int fd_ = -1;
    SSL* ssl_ = nullptr;
    std::shared_ptr<Poller> poller_; // shared: a stream may outlive its server's member
    std::uint32_t watched_ = 0;      // what the poller watches fd_ for
    Events events_;
    std::string out_;
    std::size_t outAt_ = 0;
    bool handshaken_ = false;
    bool paused_ = false;
    bool closing_ = false;
    bool done_ = false;
    bool broken_ = false; // the session is over; `gone` is on its way
    bool handshakeWantsWrite_ = false;
    bool readWantsWrite_ = false; // a read waits for the socket to take bytes (a key update)
    bool writeWantsRead_ = false; // a write waits for bytes to arrive
};

} // namespace zk::coord
