#pragma once
// The GUI thread of a Qt program: work from other threads runs as queued calls on a GUI object.

#include <QObject>
#include <memory>
#include <mutex>
#include <set>

#include "foundation/GuiThread.h"

namespace wyx {

// Create it in the GUI thread, after the application object. It shuts down when the
// application is about to quit and when it is destroyed: queued calls that have not run are
// cancelled and their waiting callers return false, so worker threads joined during shutdown
// never hang on it.
class TQtGuiThread : public QObject, public IGuiThread {
    Q_OBJECT
public:
    explicit TQtGuiThread(QObject* parent = nullptr);
    ~TQtGuiThread() override;

    bool IsGuiThread() const override;
    bool Synchronize(std::function<void()> fn) override;
    bool Post(std::function<void()> fn) override;
    void Shutdown();
    bool IsShutDown() const;

private:
    bool Enqueue(const std::shared_ptr<TGuiCall>& call);
    void Run(const std::shared_ptr<TGuiCall>& call);

    mutable std::mutex lock_;  // guards pending_ and shutDown_
    std::set<std::shared_ptr<TGuiCall>> pending_;
    bool shutDown_ = false;
};

}  // namespace wyx
