#pragma once

#include <QString>
#include <nlohmann/json.hpp>

using ordered_json = nlohmann::ordered_json;

inline QString qs(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string ss(const QString &s) { return s.toStdString(); }

/// Dumps JSON as UTF-8 text; invalid UTF-8 in strings is replaced, never thrown on.
inline std::string dumpJson(const ordered_json &j)
{
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
