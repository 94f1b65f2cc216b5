/*
 * Construction starts a thread that posts empty messages to the library's window; destruction
 * stops and joins it.
 */
#include "engine/WindowWaker.h"

#ifdef _WIN32
#include <allegro.h>
#include <winalleg.h>

#include <atomic>
#include <chrono>
#include <thread>
#endif

#ifdef _WIN32
struct WindowWaker::Thread {
    std::atomic<bool> stop{false};
    std::thread worker;
};

WindowWaker::WindowWaker() : thread(std::make_unique<Thread>()) {
    Thread* self = thread.get();
    self->worker = std::thread([self] {
        while (!self->stop.load()) {
            // Until a window exists nothing is posted, and the loop tries again.
            if (HWND window = win_get_window()) PostMessage(window, WM_NULL, 0, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

WindowWaker::~WindowWaker() {
    // Set before joining, or the join would never return.
    thread->stop = true;
    thread->worker.join();
}
#else
struct WindowWaker::Thread {};

WindowWaker::WindowWaker() = default;
WindowWaker::~WindowWaker() = default;
#endif
