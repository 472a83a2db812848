#pragma once

#include <QtGlobal>

#include <functional>

namespace tabulon {

// Told how far a long command has come (done of total, in the command's own
// unit) between chunks of work; answers false to cancel it. A cancelled
// command leaves tables and files as they were.
using Progress = std::function<bool(qint64 done, qint64 total)>;

} // namespace tabulon
