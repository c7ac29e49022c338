/*
 * Collects keystrokes instead of sending them; send() records even while the availability flag is
 * false.
 */
#pragma once
#include "platform/KeySender.h"

#include <vector>

namespace platform {

class FakeKeySender final : public KeySender {
public:
    bool isAvailable = true;
    std::vector<KeyStroke> sent;
    bool available() const override { return isAvailable; }
    void send(const KeyStroke& stroke) override { sent.push_back(stroke); }
};

} // namespace platform
