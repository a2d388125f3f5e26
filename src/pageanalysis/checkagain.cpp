/*
 * Allows one rerun, for a not-found result that is not final.
 */
#include "pageanalysis/checkagain.h"

bool CheckAgain(const CheckResult &result, bool repeated) {
    return result.status == CheckStatus::NotFound && !result.final && !repeated;
}
