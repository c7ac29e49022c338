#pragma once
// The shell's services as the running app has them: self-update, the move out of the download
// and the permissions walkthrough are real; the store still comes from `rest`.
#include "island/services/ShellServices.h"
#include "setup/Setup.h"
#include "update/Mover.h"

#include <functional>
#include <string>

class Hub;
class QObject;

namespace update {
class Updates;
}

class AppShell final : public services::Shell {
public:
    AppShell(update::Updates& updates, update::Mover& mover, setup::Setup& setup)
        : updates_(updates), mover_(mover), setup_(setup) {}

    void startStore() override;
    void startUpdates() override;
    void checkForUpdates() override;
    bool needsMove() const override { return mover_.needsMove(); }
    void offerMove() override { mover_.offer(); }
    void showSetupIfNeeded() override { setup_.showIfNeeded(); }
    void showSetup() override { setup_.show(); }

    // The move of the program at `program` as this user's desktop has it: the home, Download
    // and temp folders from the environment; once moved, the visible desktop entry and the
    // tulo:// handler for the moved copy, and a login entry that follows it; the copy on the
    // thread pool. Tools run as child processes owned by `context`.
    static update::Mover::Deps moverDeps(Hub& hub, QObject* context, std::string program,
                                         std::function<void(const std::string&)> relaunch);
    // Starts the program at `program` a second after this one has gone, with the path as "$0",
    // and quits this one.
    static void relaunch(const std::string& program);

private:
    update::Updates& updates_;
    update::Mover& mover_;
    setup::Setup& setup_;
};
