/*
 * Hands the process over to run_host, which ends it with the exit code itself.
 */
#include "run_host.h"

int main() { brindlet::run_host(); }
