#pragma once
// The desktop's mix from PulseAudio (or PipeWire's PulseAudio server): a record stream on the
// default sink's monitor, 48 kHz mono float32, 4096-byte fragments, on a threaded main loop
// named "tulo.meter". A monitor hears everything the sink plays, the app's own sounds too.
#include "platform/AudioMonitor.h"

namespace platform {

class PulseAudioMonitor final : public AudioMonitor {
public:
    bool available() const override;
    void start(Buffer buffer, Started started, Ended ended) override;
};

} // namespace platform
