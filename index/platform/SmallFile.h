#pragma once
// Reading a whole small file by its raw path (any bytes, not only UTF-8), for the settings-like
// files the tidy engine consults.

#include <QByteArray>
#include <optional>
#include <string>

namespace ambrel {

// The contents of the regular file at `path`, or none when it cannot be read or is larger than
// `maximumSize` bytes.
std::optional<QByteArray> readSmallFile(const std::string& path, qint64 maximumSize);

} // namespace ambrel
