#pragma once

#include "pageanalysis/pagecheck.h"

// Whether a check that found nothing runs once more: a stream-map page may
// list its streams on a second fetch, while yt-dlp's answer about a page
// would only be repeated. repeated: the check that ended was the second run.
// The one rule of the window's Check Url, tavrix-cli's check and a queued item.
bool CheckAgain(const CheckResult &result, bool repeated);
