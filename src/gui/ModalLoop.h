// The loop of a dialog that holds the frame loop until it closes (DoDialog, Popup, Alert): the
// library's dialog player stepped by us, so each step's input can come from a recording, be
// written into one, or be refused where there is none to read.
#pragma once

struct DIALOG;

namespace gui {

// Where a modal dialog reads its input from, one step of the dialog player at a time.
class ModalInput {
  public:
    virtual ~ModalInput() = default;
    // Before each step: waits for the step's turn when the run is paced, and puts this step's
    // mouse and typed characters where the library's dialog code reads them. Throws Exception
    // when there is no input to give (a run without a window or a recording).
    virtual void Step() = 0;
    // True when the steps go into or come from a recording: the dialogs' double-click clock then
    // ticks once a step instead of on the library's timer, so that a replay takes exactly the
    // steps the recording took, however fast either ran.
    virtual bool StepsRecorded() const { return false; }
};

// While it lives, dialog code that reads the mouse buttons again within one step (the library's
// buttons and sliders track a held mouse in loops of their own) starts a new step of input: a
// recorded or replayed mouse changes only from step to step, and would otherwise hold them
// forever. Does nothing without a ModalInput.
class InputSteps {
  public:
    InputSteps();
    InputSteps(const InputSteps&) = delete;
    InputSteps& operator=(const InputSteps&) = delete;
    ~InputSteps();
    // A step of input before a step of the dialog player.
    void Next();
    // Throws the failure of a step taken inside the library's code, where it could not be thrown.
    void ThrowIfFailed();

  private:
    bool active;
    bool wrapped = false;
    int outerReads;
};

// Wraps every call into the library's dialog player (init, update, shutdown): while it lives, in a
// run whose steps are recorded, the double-click clock the library puts on its timer is kept
// here instead and ticked by the steps. Does nothing otherwise, or inside another.
class LibraryDialogCall {
  public:
    LibraryDialogCall();
    LibraryDialogCall(const LibraryDialogCall&) = delete;
    LibraryDialogCall& operator=(const LibraryDialogCall&) = delete;
    ~LibraryDialogCall();

  private:
    bool active;
};

// One tick of the dialogs' double-click clock when it is kept here (a step of a dialog the
// script updates itself, which takes no step of input of its own).
void TickDialogClock();

// The input every later modal loop reads; null (the default) lets the library read the devices
// itself. The engine sets it at start-up and clears it at teardown.
void SetModalInput(ModalInput* input);

// Runs the dialog until it closes and returns the index of the element that closed it (-1 for
// Escape). With `popup`, what the dialog covered on the target is put back afterwards.
int RunModal(DIALOG* dialog, bool popup);

// The library's alert box as a modal dialog of our own: the text over one or two buttons with
// their shortcut characters; 1 or 2 for the button chosen (Escape chooses the last).
int RunAlert(const char* text, const char* first, const char* second, int firstKey, int secondKey);

// For a game without a window: gives the library a timer that never ticks and a memory screen,
// so dialogs can be started and drawn. Does nothing where the library has its own.
void StandInForWindow();

} // namespace gui
