// While one is alive on Windows, a thread posts an empty message to the library's window every
// 20 ms. The library's window thread reads its queue with PeekMessage, then GetMessage; under Wine,
// GetMessage sometimes waits after PeekMessage saw a message, and input set-up (install_mouse,
// install_keyboard) waits with no time limit for that thread to take up its event: the start-up
// hung. An empty message wakes the thread. Elsewhere it does nothing.
#pragma once
#include <memory>

class WindowWaker {
  public:
    WindowWaker();
    ~WindowWaker();
    WindowWaker(const WindowWaker&) = delete;
    WindowWaker& operator=(const WindowWaker&) = delete;

  private:
    struct Thread;
    std::unique_ptr<Thread> thread;
};
