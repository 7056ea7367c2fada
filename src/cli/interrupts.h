// What pictora-cli does when it is interrupted or meets a file-size limit.
//
// SIGINT, SIGTERM and SIGHUP end the process with 128 + the signal (130, 143, 129) as soon as the
// partial files it is writing have been removed: outputs already complete stay, none is left
// half-written. A second signal while that happens ends the process at once. A signal that was
// ignored when the program started (SIGHUP under nohup) stays ignored. SIGXFSZ is ignored, so a
// write past the file-size limit fails with EFBIG: that file fails and the run goes on.
#pragma once

// Arranges the above. Call once, from main, before any other thread starts: the signals are
// blocked in the calling thread, which every later thread inherits, and taken by a thread of
// their own.
void HandleInterrupts();

// The signal that interrupted the run; 0 while none has come.
int InterruptSignal();
