#pragma once

#include <QString>

// The product's web site without a trailing "/": the build's default, or
// TAVRIX_SITE from the environment when set.
QString SiteUrl();
