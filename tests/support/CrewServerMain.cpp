// The stand-in crew web API as a program of its own: prints its base address (for
// TULO_DEV_CREW_API) and serves until it is stopped.
#include "support/CrewServer.h"

int main() {
    return crew_test::CrewServer::serveForever();
}
