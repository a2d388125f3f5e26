#pragma once

#include <stdexcept>
#include <string>

// An error that ends the running command and reaches AppException.
class JobError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The silent abort of a cancelled transfer: ends the command, shows nothing.
class CancelAbort : public std::exception {
public:
    const char *what() const noexcept override { return "cancelled"; }
};
