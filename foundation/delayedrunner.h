#pragma once
// Starting a job in the background, optionally after a delay, without a
// thread class of the caller's own. The caller does not wait; each call
// starts one thread that ends by itself when the job returns.
//
// Every thread gets its own copy of the job at the call, so calls in quick
// succession each run their own job once. A job that throws ends only its
// thread; the exception is written to the opt-in general log.
#include <functional>

// Runs procedure on a new thread after delayMs (none for 0 or less). With
// synchronise the delay and the job run on the user-interface (main) thread
// while the worker waits; without an application object there is no such
// thread and the job runs on the worker.
void RunInThread(std::function<void()> procedure, bool synchronise, int delayMs);
