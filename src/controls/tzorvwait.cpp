#include "tzorvwait.h"

TMZorvWait::TMZorvWait(QWidget *parent) : QWidget(parent) {
    hide();
}
