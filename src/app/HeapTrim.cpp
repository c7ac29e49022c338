/*
 * Turns the hub's phase and alert signals into at most one delayed trim per rest, with `check`
 * alone deciding whether the timer starts, starts over or is dropped.
 */
#include "app/HeapTrim.h"

#include "island/Hub.h"

HeapTrim::HeapTrim(Hub& hub, base::Scheduler& scheduler, std::function<void()> trim, QObject* parent)
    : QObject(parent), hub_(hub), scheduler_(scheduler), trim_(std::move(trim)) {
    connect(&hub_, &Hub::phaseChanged, this, &HeapTrim::check);
    connect(&hub_, &Hub::alertChanged, this, &HeapTrim::check);
    check();
}

HeapTrim::~HeapTrim() {
    if (pending_) scheduler_.cancel(pending_);
}

void HeapTrim::check() {
    if (pending_) scheduler_.cancel(pending_);
    pending_ = 0;
    if (hub_.phase() != Phase::compact || hub_.alert()) {
        trimmed_ = false;
        return;
    }
    // A further signal within the same rest must not trim again.
    if (trimmed_) return;
    pending_ = scheduler_.after(restSeconds, [this] {
        pending_ = 0;
        trimmed_ = true;
        ++trims_;
        trim_();
    });
}
