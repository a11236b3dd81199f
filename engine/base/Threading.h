// Threading: the one engine header that includes the standard threading
// headers (threads, mutexes, condition variables, atomics). A port to a
// platform without threads swaps this header alone.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
