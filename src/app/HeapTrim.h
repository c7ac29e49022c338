#pragma once
// Gives the freed heap back to the system once the island has rested a while. Start-up and every
// alert, open panel and flare build views and buffers and drop them when they end, and the
// allocator keeps what was freed in the middle of its heap (a few megabytes after the first
// launch's greeting) for an app that then mostly waits. "Resting" is compact with no alert.
#include "base/Scheduler.h"

#include <QObject>
#include <cstdint>
#include <functional>

class Hub;

class HeapTrim : public QObject {
    Q_OBJECT
public:
    static constexpr double restSeconds = 10; // of rest before the trim

    // `trim` returns the memory (malloc_trim in the app). A trim also follows launch, as a rest.
    HeapTrim(Hub& hub, base::Scheduler& scheduler, std::function<void()> trim, QObject* parent = nullptr);
    ~HeapTrim() override;

    long long trims() const { return trims_; }

private:
    void check();

    Hub& hub_;
    base::Scheduler& scheduler_;
    std::function<void()> trim_;
    std::uint64_t pending_ = 0;
    bool trimmed_ = false; // since the island last did something
    long long trims_ = 0;
};
