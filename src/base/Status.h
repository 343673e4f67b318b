#pragma once

#include <string>
#include <utility>

namespace kivrel {

/// The outcome of an operation that can fail: success, or a failure with a message
/// that says what was expected. Errors are values here; nothing throws.
class Status {
public:
    static Status success() { return Status(true, {}); }
    static Status failure(std::string message) { return Status(false, std::move(message)); }

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const std::string& message() const { return message_; }

private:
    Status(bool ok, std::string message) : ok_(ok), message_(std::move(message)) {}
    bool ok_;
    std::string message_;
};

}  // namespace kivrel
