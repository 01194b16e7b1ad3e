/*
 * Declares lcHost, so that sources including it share one category.
 */
#pragma once

#include <QLoggingCategory>

namespace parlevo::host {
Q_DECLARE_LOGGING_CATEGORY(lcHost)
}
