#pragma once
// A clipboard reader for tests: each read waits until the test answers it, so a late or
// out-of-order answer can be staged. Records the skip types it was given.
#include "platform/ClipboardReader.h"

#include <deque>

namespace platform {

class FakeClipboardReader final : public ClipboardReader {
public:
    // What the next answers carry (change is filled in from the request).
    ClipboardSnapshot contents;
    std::vector<std::string> lastSkipTypes;

    void read(std::int64_t change, std::vector<std::string> skipTypes,
              std::function<void(ClipboardSnapshot)> done) override {
        lastSkipTypes = std::move(skipTypes);
        pending_.push_back(Pending{change, std::move(done)});
    }

    std::size_t pending() const { return pending_.size(); }
    // Answers the oldest (or, with `newest`, the latest) waiting read with `contents`.
    void answer(bool newest = false) {
        if (pending_.empty()) return;
        Pending p = newest ? std::move(pending_.back()) : std::move(pending_.front());
        if (newest)
            pending_.pop_back();
        else
            pending_.pop_front();
        ClipboardSnapshot s = contents;
        s.change = p.change;
        p.done(std::move(s));
    }
    void answerAll() {
        while (!pending_.empty())
            answer();
    }

private:
    struct Pending {
        std::int64_t change;
        std::function<void(ClipboardSnapshot)> done;
    };
    std::deque<Pending> pending_;
};

} // namespace platform
