#pragma once

#include "core/causekind.h"

#include <stdexcept>
#include <string>

// An error that ends the running command and reaches AppException. A job
// that catches it fails with its text and kind.
class JobError : public std::runtime_error {
public:
    explicit JobError(const std::string &what, CauseKind kind = CauseKind::Internal)
        : std::runtime_error(what), kind_(kind) {}

    CauseKind kind() const { return kind_; }

private:
    CauseKind kind_;
};

// The silent abort of a cancelled transfer: ends the command, shows nothing.
class CancelAbort : public std::exception {
public:
    const char *what() const noexcept override { return "cancelled"; }
};

// The kind of whatever a step threw: a JobError's own, else Internal.
inline CauseKind KindOf(const std::exception &error) {
    const auto *jobError = dynamic_cast<const JobError *>(&error);
    return jobError ? jobError->kind() : CauseKind::Internal;
}
