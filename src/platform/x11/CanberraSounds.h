#pragma once
// Event sounds from the desktop's sound theme through libcanberra (PulseAudio or ALSA
// underneath). Playing never blocks: libcanberra hands the sound to its own thread.
#include "platform/Sounds.h"

struct ca_context;

namespace platform {

class CanberraSounds final : public Sounds {
public:
    CanberraSounds();
    ~CanberraSounds() override;
    CanberraSounds(const CanberraSounds&) = delete;
    CanberraSounds& operator=(const CanberraSounds&) = delete;

    // False when no sound device could be opened; sounds are then skipped.
    bool available() const { return context_ != nullptr; }

protected:
    void playThemeSound(std::string_view themeId) override;

private:
    ca_context* context_ = nullptr;
    bool reported_ = false;
};

} // namespace platform
