// Turns SIGINT and SIGTERM into a clean quit of the Qt event loop. The
// signal handler only writes one byte into a pipe; a QSocketNotifier on the
// pipe's other end quits the application on the event-loop thread. All the
// POSIX calls of the program live here.
//
//     QCoreApplication app(argc, argv);
//     QuitSignals quit;                     // before app.exec()
//     if (!quit.ok()) ...                   // could not install
//     quit.onSignal([&] { server.stop(...); });  // instead of quitting at once
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace zk {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;
    bool ok() const { return ok_; }
    // What a signal does instead of quitting the event loop.
    void onSignal(std::function<void()> handler) { handler_ = std::move(handler); }

private:
    QSocketNotifier* notifier_ = nullptr;
    std::function<void()> handler_;
    bool ok_ = false;
};

} // namespace zk
