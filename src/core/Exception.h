// The engine's error types: a message saying what failed and a reason guessing why.
#pragma once
#include <exception>
#include <string>

class Exception : public std::exception {
  public:
    explicit Exception(std::string message, std::string reason = "none")
        : message(std::move(message)), reason(std::move(reason)),
          description(this->message + "\n" + this->reason) {}

    const std::string& Message() const { return message; }
    const std::string& Reason() const { return reason; }
    const char* what() const noexcept override { return description.c_str(); }

    // Where a failed script call raised its error ("stack traceback:" and a line a level), empty
    // for other failures. Shown on the standard output with the failure, never in the logs.
    const std::string& Traceback() const { return traceback; }
    void SetTraceback(std::string text) { traceback = std::move(text); }

  private:
    std::string message;
    std::string reason;
    std::string description;
    std::string traceback;
};

// Thrown only before the logs exist; the entry function shows it in a message box.
class DeadlyException : public Exception {
  public:
    using Exception::Exception;
};
