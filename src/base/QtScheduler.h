#pragma once
// The production scheduler: QTimer on the thread that owns it (the main thread).
#include "base/Scheduler.h"

#include <QElapsedTimer>
#include <QObject>

#include <unordered_map>

class QTimer;

namespace base {

class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    WallTime now() const override { return WallClock::now(); }
    double monotonic() const override;
    TimerId after(double seconds, Task task) override;
    TimerId every(double seconds, Task task) override;
    void cancel(TimerId id) override;
    bool pending(TimerId id) const override;

    // The one scheduler of the running app.
    static QtScheduler& shared();

private:
    QElapsedTimer elapsed_;
    TimerId nextId_ = 1;
    std::unordered_map<TimerId, QTimer*> timers_;

    TimerId start(double seconds, Task task, bool repeating);
};

} // namespace base
