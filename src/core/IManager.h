// The interface of the per-frame managers that the engine updates and draws every frame.
#pragma once

class Bitmap;
class Game;

class IManager {
  public:
    explicit IManager(Game& owner) : owner(owner) {}
    virtual ~IManager() = default;
    virtual void Initialize() {}
    virtual void Update(bool active) = 0;
    virtual void Draw(Bitmap& target) { (void)target; }

  protected:
    Game& owner;
};
