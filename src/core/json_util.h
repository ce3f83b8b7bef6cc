#pragma once

#include <QString>
#include <nlohmann/json.hpp>

using ordered_json = nlohmann::ordered_json;

inline QString qs(const std::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
inline std::string ss(const QString &s) { return s.toStdString(); }

/// How deep a document from outside may nest: deeper values would overflow
/// the stack when copied or dumped, and no real document comes close.
inline constexpr int kMaxJsonDepth = 64;

/// Parses JSON text without exceptions. Malformed text, invalid UTF-8 and
/// nesting deeper than kMaxJsonDepth give a discarded value; @p tooDeep tells
/// the last case apart.
template<typename Input>
ordered_json parseJson(const Input &text, bool *tooDeep = nullptr)
{
    bool deep = false;
    const ordered_json::parser_callback_t guard = [&deep](int depth, ordered_json::parse_event_t, ordered_json &) {
        if (depth > kMaxJsonDepth)
            deep = true;
        return !deep;
    };
    ordered_json doc = ordered_json::parse(text.begin(), text.end(), guard, false);
    if (tooDeep)
        *tooDeep = deep;
    return deep ? ordered_json(ordered_json::value_t::discarded) : doc;
}

/// Dumps JSON as UTF-8 text; invalid UTF-8 in strings is replaced, never thrown on.
inline std::string dumpJson(const ordered_json &j)
{
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
