#pragma once

#include "core/jobresult.h"

#include <functional>
#include <optional>

// Runs body; what it throws, as the failed result it stands for (a
// JobError's kind and text, else Internal); nothing when it returned.
std::optional<JobResult> FailureOf(const std::function<void()> &body);
