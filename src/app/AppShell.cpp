#include "app/AppShell.h"

#include "update/Updates.h"

void AppShell::startUpdates() {
    updates_.start();
}

void AppShell::checkForUpdates() {
    updates_.check(true);
}
