#pragma once
// The shell's services as the running app has them: self-update is real; the store, the move
// into the applications folder and the permissions walkthrough still come from `rest`.
#include "island/services/ShellServices.h"

namespace update {
class Updates;
}

class AppShell final : public services::Shell {
public:
    AppShell(services::Shell& rest, update::Updates& updates) : rest_(rest), updates_(updates) {}

    void startStore() override { rest_.startStore(); }
    void startUpdates() override;
    void checkForUpdates() override;
    bool needsMove() const override { return rest_.needsMove(); }
    void offerMove() override { rest_.offerMove(); }
    void showSetupIfNeeded() override { rest_.showSetupIfNeeded(); }
    void showSetup() override { rest_.showSetup(); }

private:
    services::Shell& rest_;
    update::Updates& updates_;
};
