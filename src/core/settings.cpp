#include "settings.h"

#include "kv_store.h"

#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cmath>
#include <limits>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcSettings, "zentari.settings")

namespace {

[[noreturn]] void wrongType(const char *key, const char *expected)
{
    throw std::invalid_argument(std::string("app settings: \"") + key + "\" must be " + expected + " or null");
}

/// The value under @p key, or null when the key is absent.
const ordered_json *valueOf(const ordered_json &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> optText(const ordered_json &map, const char *key)
{
    const ordered_json *v = valueOf(map, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongType(key, "a text");
    return qs(v->get_ref<const std::string &>());
}

QString text(const ordered_json &map, const char *key, const QString &fallback)
{
    return optText(map, key).value_or(fallback);
}

bool boolean(const ordered_json &map, const char *key, bool fallback)
{
    const ordered_json *v = valueOf(map, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        wrongType(key, "a boolean");
    return v->get<bool>();
}

/// A number truncated toward zero. Values beyond the range of int are clamped
/// to it (the record makes no range check, but must not overflow); NaN and the
/// infinities are not numbers a JSON text can hold, so they count as a wrong type.
int integer(const ordered_json &map, const char *key, int fallback)
{
    const ordered_json *v = valueOf(map, key);
    if (!v)
        return fallback;
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    if (v->is_number_unsigned()) {
        const auto n = v->get<std::uint64_t>();
        return n > std::uint64_t(hi) ? hi : int(n);
    }
    if (v->is_number_integer()) {
        const auto n = v->get<std::int64_t>();
        return n < lo ? lo : n > hi ? hi : int(n);
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (!std::isfinite(d))
            wrongType(key, "a finite number");
        const double t = std::trunc(d);
        // Compare as doubles before converting: converting an out-of-range
        // double to int is undefined behaviour.
        return t <= double(lo) ? lo : t >= double(hi) ? hi : int(t);
    }
    wrongType(key, "a number");
}

/// The texts of an array; elements of other types are dropped (they are not
/// expected, and a stray one should not cost the user every other setting).
QStringList texts(const ordered_json &map, const char *key)
{
    const ordered_json *v = valueOf(map, key);
    if (!v)
        return {};
    if (!v->is_array())
        wrongType(key, "an array");
    QStringList out;
    for (const auto &e : *v) {
        if (e.is_string())
            out.append(qs(e.get_ref<const std::string &>()));
    }
    return out;
}

ordered_json optJson(const std::optional<QString> &v)
{
    return v ? ordered_json(ss(*v)) : ordered_json(nullptr);
}

} // namespace

QString AppSettings::newPin()
{
    return QString::number(QRandomGenerator::system()->bounded(900000) + 100000);
}

ordered_json AppSettings::toJson() const
{
    ordered_json imgs = ordered_json::array();
    for (const QString &i : images)
        imgs.push_back(ss(i));

    ordered_json j = ordered_json::object();
    j["mode"] = ss(mode);
    j["autoLocation"] = autoLocation;
    j["manualZone"] = optJson(manualZone);
    j["images"] = std::move(imgs);
    j["folder"] = optJson(folder);
    j["interval"] = interval;
    j["use12h"] = use12h;
    j["autostart"] = autostart;
    j["pin"] = ss(pin);
    j["role"] = ss(role);
    j["masterHost"] = ss(masterHost);
    j["masterPin"] = ss(masterPin);
    return j;
}

AppSettings AppSettings::fromJson(const ordered_json &map)
{
    if (!map.is_object())
        throw std::invalid_argument("app settings: the document must be a JSON object");

    AppSettings s;
    s.mode = text(map, "mode", QStringLiteral("rumah"));
    s.autoLocation = boolean(map, "autoLocation", true);
    s.manualZone = optText(map, "manualZone");
    s.images = texts(map, "images");
    s.folder = optText(map, "folder");
    s.interval = integer(map, "interval", 6);
    s.use12h = boolean(map, "use12h", true);
    s.autostart = boolean(map, "autostart", true);
    // The default member already drew a fresh PIN: keep it when none is stored.
    if (auto pin = optText(map, "pin"))
        s.pin = *pin;
    s.role = text(map, "role", QStringLiteral("utama"));
    s.masterHost = text(map, "masterHost", QString());
    s.masterPin = text(map, "masterPin", QString());
    return s;
}

AppSettings AppSettings::copy() const
{
    return fromJson(toJson());
}

bool AppSettings::save(KeyValueStore &store, QString *error) const
{
    return store.write(QString::fromLatin1(kStoreKey), qs(dumpJson(toJson())), error);
}

AppSettings AppSettings::load(KeyValueStore &store)
{
    AppSettings result;
    if (const auto stored = store.read(QString::fromLatin1(kStoreKey))) {
        const auto doc = ordered_json::parse(ss(*stored), nullptr, /*allow_exceptions=*/false);
        if (doc.is_discarded()) {
            qCWarning(lcSettings) << "stored settings are not JSON; using defaults";
        } else {
            try {
                result = fromJson(doc);
            } catch (const std::exception &e) {
                qCWarning(lcSettings) << "stored settings are invalid; using defaults:" << e.what();
            }
        }
    }

    // Rewrites the document in canonical form, and keeps a newly drawn PIN.
    // The record is still usable when the store refuses the write.
    QString error;
    if (!result.save(store, &error))
        qCWarning(lcSettings) << "cannot store settings:" << error;
    return result;
}
