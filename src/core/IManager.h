// The interface of the per-frame managers that the engine updates and draws every frame, and the
// engine log they write to (the engine hands itself in; managers never include it).
#pragma once
#include <string>

class Bitmap;

class IEngineLog {
  public:
    virtual ~IEngineLog() = default;
    // Writes the text verbatim to the engine log.
    virtual void Log(const std::string& text) = 0;
};

class IManager {
  public:
    explicit IManager(IEngineLog& log) : log(log) {}
    virtual ~IManager() = default;
    virtual void Initialize() {}
    virtual void Update(bool active) = 0;
    virtual void Draw(Bitmap& target) { (void)target; }

  protected:
    IEngineLog& log;
};
