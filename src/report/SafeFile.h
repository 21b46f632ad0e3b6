#pragma once

#include <QString>

#include <functional>

class QIODevice;

namespace report {

// Writes a file through a temporary file beside it that replaces the chosen name only when
// everything was written, so a failure never leaves a partial file under that name.
// `write` fills the device and returns false when it could not. Returns an empty string on
// success, otherwise one sentence for the user.
QString writeFileSafely(const QString& path, const std::function<bool(QIODevice&)>& write);

} // namespace report
