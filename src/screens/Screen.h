// A screen on the screen manager's stack. Every callback does nothing here.
#pragma once

class Bitmap;
class Input;

class Screen {
  public:
    virtual ~Screen() = default;
    virtual void Initialize() {}
    // `covered`: a screen above this one is not a popup. `top`: this is the top screen.
    virtual void Update(bool covered, bool top) {
        (void)covered;
        (void)top;
    }
    virtual void HandleInput(Input& input) { (void)input; }
    virtual void Draw(Bitmap& target) { (void)target; }
    // Runs just before the manager deletes the screen; unlike the destructor it may throw.
    virtual void Close() {}

    // A popup lets the screens below it count as uncovered and be drawn.
    bool IsPopup() const { return isPopup; }

  protected:
    bool isPopup = false;
};
