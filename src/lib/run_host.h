#pragma once

namespace brindlet {

// Starts the host, opens the window on the page and runs until the program
// ends; never returns. Every start-up failure exits with 101 after a message
// on standard error.
[[noreturn]] void run_host();

}  // namespace brindlet
