// The signals that end a run the way Ctrl+Break does (SIGTERM, SIGHUP, SIGINT), and the
// pipe through which they and a resize of the window wake the program wherever it waits
// (for a key, for the printer, to the end of a timed wait).
#pragma once

namespace stelvan {

// Installs the handlers (once, though a later call may still name `give_back`; a signal
// ignored by whoever started the program stays ignored). A second stop signal that comes before the
// first was taken ends the program at once, after `give_back` (when given) has given the terminal
// back: it runs in the signal handler and must be safe there.
void install_run_signals(void (*give_back)() = nullptr);
// The read end of the wake pipe, to be polled beside what a wait waits for; -1 before
// the handlers are installed.
int signal_wake_fd();
// Empties the wake pipe (after a poll saw it readable).
void drain_signal_wakes();
// Writes to the wake pipe; safe in a signal handler.
void note_signal_wake();
// True once for each stop signal received: it is then the program's to serve.
bool take_stop_signal();

}  // namespace stelvan
