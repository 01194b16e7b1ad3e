/*
 * Passes the command line to run() and returns its exit code.
 */
#include "host/ClientModules.h"
#include "host/HostApplication.h"

int main(int argc, char** argv) {
    return parlevo::host::run(argc, argv);
}
