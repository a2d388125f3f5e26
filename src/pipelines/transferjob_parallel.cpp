// Parallel ranges: the configured connections start at once, as soon as the
// first answer shows a large body with ranges and a validator. A connection
// goes only on evidence of harm (an error status, another range, another
// version), and then all extra ones go: see fallBack().
#include "pipelines/transferconnection.h"
#include "pipelines/transferjob.h"

void TransferJob::startParallel() {
    parallel_ = true;
    allowed_ = options_.connections;
    for (int i = 1; i < options_.connections; ++i) {
        TransferConnection *c = addConnection();
        findWork(c);
        if (ended_ || !isParallel())
            return;
    }
}
