/*
 * Holds the mosque display settings as an ordered JSON document: defaults first, with a stored or
 * received document laid over them key by key. Each accessor reads its key leniently, falling back
 * to a default and clamping numbers to a range whenever a value is missing or has the wrong type,
 * so a damaged document never stops the display. load and save move the whole document through a
 * KeyValueStore as one JSON text under one key. Static helpers convert loose JSON values to
 * integers, parse "HH:MM" times and check media file names.
 */
#include "masjid_config.h"

#include "kv_store.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Equals what accentValue computes for the default "#E8C77A" once "FF" is prefixed.
constexpr std::uint32_t kDefaultAccent = 0xFFE8C77A;
// 23:30 and 04:30 in minutes since midnight (1410 and 270), matching the default rest window.
constexpr int kRestStartFallback = 23 * 60 + 30;
constexpr int kRestEndFallback = 4 * 60 + 30;

struct DefaultVerse
{
    const char *ref;
    const char *ar;
    const char *ms;
};

// The verses are stored byte for byte as published, with their clause signs
// U+06DA and U+06DD.
const DefaultVerse kDefaultVerses[] = {
    {"Al-Baqarah 2:43",
     "وَأَقِيمُوا الصَّلَاةَ وَآتُوا الزَّكَاةَ وَارْكَعُوا مَعَ الرَّاكِعِينَ",
     "Dirikanlah solat, tunaikanlah zakat dan rukuklah bersama orang yang rukuk."},
    {"Al-Baqarah 2:153",
     "يَا أَيُّهَا الَّذِينَ آمَنُوا اسْتَعِينُوا بِالصَّبْرِ وَالصَّلَاةِ ۚ إِنَّ اللَّهَ مَعَ الصَّابِرِينَ",
     "Wahai orang beriman, mohonlah pertolongan dengan sabar dan solat; sesungguhnya Allah bersama orang yang sabar."},
    {"Al-Baqarah 2:152",
     "فَاذْكُرُونِي أَذْكُرْكُمْ وَاشْكُرُوا لِي وَلَا تَكْفُرُونِ",
     "Ingatlah kepada-Ku, nescaya Aku ingat kepadamu; bersyukurlah kepada-Ku dan janganlah kamu kufur."},
    {"Ar-Ra'd 13:28",
     "أَلَا بِذِكْرِ اللَّهِ تَطْمَئِنُّ الْقُلُوبُ",
     "Ketahuilah, dengan mengingati Allah hati menjadi tenteram."},
    {"Al-'Ankabut 29:45",
     "إِنَّ الصَّلَاةَ تَنْهَىٰ عَنِ الْفَحْشَاءِ وَالْمُنكَرِ",
     "Sesungguhnya solat itu mencegah daripada perbuatan keji dan mungkar."},
    {"Asy-Syarh 94:5-6",
     "فَإِنَّ مَعَ الْعُسْرِ يُسْرًا ۝ إِنَّ مَعَ الْعُسْرِ يُسْرًا",
     "Maka sesungguhnya bersama kesulitan ada kemudahan. Sesungguhnya bersama kesulitan ada kemudahan."},
};

/// A decimal integer: an optional sign and ASCII digits, nothing else (no
/// blanks, no other scripts' digits); false on overflow of int.
bool parseDecimal(QStringView s, int *out)
{
    // Example: "-2147483648" is accepted; "+" and "" fail because no digit follows the sign.
    qsizetype i = 0;
    bool negative = false;
    if (!s.isEmpty() && (s[0] == u'-' || s[0] == u'+')) {
        negative = s[0] == u'-';
        i = 1;
    }
    if (i >= s.size())
        return false;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        // The limit is INT_MAX + 1 so INT_MIN's magnitude survives the loop; a positive 2147483648
        // is then rejected by the range check below.
        if (v > qint64(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    *out = int(v);
    return true;
}

// Saturates a 64-bit integer to int's range instead of wrapping it.
int clampToInt(qint64 v)
{
    return int(std::clamp<qint64>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Only a real JSON false counts; the string "false" or 0 does not, so flags read through this
// default to on.
bool isFalse(const ordered_json &entry, const char *key)
{
    const auto it = entry.find(key);
    return it != entry.end() && it->is_boolean() && !it->get<bool>();
}

// Likewise, only a real true counts, so a flag read through this stays off unless it is exactly
// true.
bool isTrue(const ordered_json &entry, const char *key)
{
    const auto it = entry.find(key);
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

// Null pointer, JSON null or any non-string gives nullopt, which is how an unset logo, QR code or
// audio file is expressed.
std::optional<QString> optionalText(const ordered_json *v)
{
    if (v && v->is_string())
        return qs(v->get_ref<const std::string &>());
    return std::nullopt;
}

/// A duration of the document: read leniently, then kept within its bounds.
int readClamped(const ordered_json *v, int fallback, int lo, int hi)
{
    // Example: slideSeconds "1" parses to 1 and is raised to 3; "abc" gives the fallback 10.
    return std::clamp(v ? MasjidConfig::toInt(*v, fallback) : fallback, lo, hi);
}

} // namespace

// Anything but an object leaves the pure defaults.
MasjidConfig::MasjidConfig(const ordered_json &map) : m_data(defaultDocument())
{
    if (!map.is_object())
        return;
    // operator[] replaces a default in its place and appends an unknown key,
    // which gives exactly the documented key order.
    for (const auto &[key, value] : map.items())
        m_data[key] = value;
}

// The key order set here is the order of the saved document; verses are listed with every one
// active.
ordered_json MasjidConfig::defaultDocument()
{
    ordered_json verses = ordered_json::array();
    for (const DefaultVerse &v : kDefaultVerses)
        verses.push_back(ordered_json{{"ar", v.ar}, {"ms", v.ms}, {"ref", v.ref}, {"active", true}});

    ordered_json d = ordered_json::object();
    d["version"] = 1;
    d["name"] = "Masjid [Nama Masjid]";
    d["locationText"] = "";
    d["logo"] = nullptr;
    d["accent"] = "#E8C77A";
    d["iqamah"] = ordered_json{{"subuh", 15}, {"zohor", 10}, {"asar", 10}, {"maghrib", 7}, {"isyak", 10}};
    d["solatMinutes"] = 10;
    d["khutbahMinutes"] = 30;
    d["jumaatSolatMinutes"] = 15;
    d["petugas"] = ordered_json{{"khatib", ""}, {"imam", ""}, {"bilal", ""}, {"imamBertugas", ""}};
    d["tabung"] = "";
    d["qr"] = nullptr;
    d["announcements"] = ordered_json::array(
        {ordered_json{{"text", "Selamat datang. Sila senyapkan telefon bimbit di dalam masjid."}, {"active", true}}});
    d["slides"] = ordered_json::array();
    d["verses"] = std::move(verses);
    d["slideSeconds"] = 10;
    d["beep"] = true;
    d["azanAudio"] = nullptr;
    d["rest"] = ordered_json{{"enabled", false}, {"start", "23:30"}, {"end", "04:30"}};
    d["puasaReminder"] = true;
    d["jawi"] = true;
    return d;
}

const ordered_json *MasjidConfig::find(const char *key) const
{
    const auto it = m_data.find(key);
    return it == m_data.end() ? nullptr : &*it;
}

QString MasjidConfig::text(const char *key) const
{
    const ordered_json *v = find(key);
    return v && v->is_string() ? qs(v->get_ref<const std::string &>()) : QString();
}

// Non-object entries are skipped, so callers can look keys up in each element without checking its
// type.
std::vector<ordered_json> MasjidConfig::list(const char *key) const
{
    std::vector<ordered_json> out;
    const ordered_json *v = find(key);
    if (!v || !v->is_array())
        return out;
    out.reserve(v->size());
    for (const ordered_json &entry : *v) {
        if (entry.is_object())
            out.push_back(entry);
    }
    return out;
}

int MasjidConfig::version() const
{
    const ordered_json *v = find("version");
    // A missing or unreadable version counts as 1.
    return v ? toInt(*v, 1) : 1;
}

QString MasjidConfig::name() const { return text("name"); }
QString MasjidConfig::locationText() const { return text("locationText"); }
QString MasjidConfig::tabung() const { return text("tabung"); }

std::optional<QString> MasjidConfig::logo() const { return optionalText(find("logo")); }
std::optional<QString> MasjidConfig::qr() const { return optionalText(find("qr")); }
std::optional<QString> MasjidConfig::azanAudio() const { return optionalText(find("azanAudio")); }

QString MasjidConfig::petugas(const QString &key) const
{
    const ordered_json *p = find("petugas");
    if (!p || !p->is_object())
        return {};
    const auto it = p->find(ss(key));
    return it != p->end() && it->is_string() ? qs(it->get_ref<const std::string &>()) : QString();
}

// An unknown prayer key or unreadable value gives 10 minutes; e.g. "subuh": 90 is capped to 60.
int MasjidConfig::iqamah(const QString &key) const
{
    int minutes = 10;
    const ordered_json *q = find("iqamah");
    if (q && q->is_object()) {
        const auto it = q->find(ss(key));
        if (it != q->end())
            minutes = toInt(*it, 10);
    }
    return std::clamp(minutes, 0, 60);
}

int MasjidConfig::slideSeconds() const { return readClamped(find("slideSeconds"), 10, 3, 120); }
int MasjidConfig::solatMinutes() const { return readClamped(find("solatMinutes"), 10, 0, 60); }
int MasjidConfig::khutbahMinutes() const { return readClamped(find("khutbahMinutes"), 30, 0, 90); }
int MasjidConfig::jumaatSolatMinutes() const { return readClamped(find("jumaatSolatMinutes"), 15, 0, 60); }

std::uint32_t MasjidConfig::accentValue() const
{
    const ordered_json *v = find("accent");
    std::string hex = v && v->is_string() ? v->get<std::string>() : std::string("#E8C77A");
    // Every '#' is removed, wherever it appears.
    std::erase(hex, '#');
    // Six digits are taken as RGB and made fully opaque: "E8C77A" becomes "FFE8C77A".
    if (hex.size() == 6)
        hex.insert(0, "FF");
    // Strict hex digits only: no sign, no "0x", no blanks; anything beyond
    // 32 bits is no colour either.
    if (hex.empty())
        return kDefaultAccent;
    std::uint64_t value = 0;
    for (const char c : hex) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return kDefaultAccent;
        value = value * 16 + std::uint64_t(digit);
        // Checked per digit, so nine or more significant digits fall back to the default before
        // the value could grow further.
        if (value > 0xFFFFFFFFull)
            return kDefaultAccent;
    }
    return std::uint32_t(value);
}

// These three stay on unless the document holds an explicit boolean false.
bool MasjidConfig::beep() const { return !isFalse(m_data, "beep"); }
bool MasjidConfig::puasaReminder() const { return !isFalse(m_data, "puasaReminder"); }
bool MasjidConfig::jawi() const { return !isFalse(m_data, "jawi"); }

bool MasjidConfig::restEnabled() const
{
    const ordered_json *r = find("rest");
    return r && r->is_object() && isTrue(*r, "enabled");
}

std::vector<ordered_json> MasjidConfig::slides() const { return list("slides"); }

// A slide with no "active" key is kept; only an explicit false hides it.
std::vector<ordered_json> MasjidConfig::activeSlides() const
{
    std::vector<ordered_json> out = list("slides");
    std::erase_if(out, [](const ordered_json &s) { return isFalse(s, "active"); });
    return out;
}

// Beyond the active flag, a verse also needs non-empty Arabic text to be shown.
std::vector<ordered_json> MasjidConfig::activeVerses() const
{
    std::vector<ordered_json> out = list("verses");
    std::erase_if(out, [](const ordered_json &v) {
        if (isFalse(v, "active"))
            return true;
        const auto ar = v.find("ar");
        return ar == v.end() || !ar->is_string() || ar->get_ref<const std::string &>().empty();
    });
    return out;
}

QStringList MasjidConfig::activeAnnouncements() const
{
    QStringList out;
    const ordered_json *a = find("announcements");
    if (!a || !a->is_array())
        return out;
    for (const ordered_json &entry : *a) {
        if (!entry.is_object() || isFalse(entry, "active"))
            continue;
        const auto t = entry.find("text");
        if (t == entry.end() || !t->is_string())
            continue;
        // Surrounding blanks are trimmed, and an announcement left empty is dropped.
        const QString line = qs(t->get_ref<const std::string &>()).trimmed();
        if (!line.isEmpty())
            out.append(line);
    }
    return out;
}

bool MasjidConfig::inRest(const QDateTime &now) const
{
    if (!restEnabled())
        return false;
    // restEnabled has already established that "rest" exists and is an object.
    const ordered_json &rest = *find("rest");
    const auto s = rest.find("start");
    const auto e = rest.find("end");
    const int start = s == rest.end() ? kRestStartFallback : hm(*s, kRestStartFallback);
    const int end = e == rest.end() ? kRestEndFallback : hm(*e, kRestEndFallback);
    // The window is compared in local wall-clock time, whatever time spec the caller passed.
    const QTime t = (now.timeSpec() == Qt::LocalTime ? now : now.toLocalTime()).time();
    const int m = t.hour() * 60 + t.minute();
    // Example: start 1410 (23:30), end 270 (04:30); end < start, so the window crosses midnight
    // and 01:00 (60) is inside while 12:00 (720) is not. Equal start and end give an empty window.
    if (end < start)
        return m >= start || m < end;
    return start <= m && m < end;
}

// Lists logo, QR, azan audio, then each slide's image, in that order; a name used twice appears
// twice.
QStringList MasjidConfig::mediaNames() const
{
    QStringList out;
    const auto add = [&out](const ordered_json *v) {
        if (v && v->is_string()) {
            const QString name = qs(v->get_ref<const std::string &>());
            if (safeName(name)) // also refuses the empty name
                out.append(name);
        }
    };
    add(find("logo"));
    add(find("qr"));
    add(find("azanAudio"));
    for (const ordered_json &slide : slides()) {
        const auto it = slide.find("image");
        add(it == slide.end() ? nullptr : &*it);
    }
    return out;
}

// Allows only ASCII letters, digits, '.', '_' and '-', with no leading dot, so no separator, "..",
// or hidden name can reach a file path.
bool MasjidConfig::safeName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'.'))
        return false;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'.'
            || c == u'_' || c == u'-';
        if (!ok)
            return false;
    }
    return true;
}

// Example: 12.9 gives 12, -3.7 gives -3, "15" gives 15, while " 15", true and null give the
// fallback.
int MasjidConfig::toInt(const ordered_json &value, int fallback)
{
    switch (value.type()) {
    case ordered_json::value_t::number_integer:
        return clampToInt(value.get<std::int64_t>());
    case ordered_json::value_t::number_unsigned: {
        const auto u = value.get<std::uint64_t>();
        // Values beyond INT_MAX saturate rather than wrap to a negative number.
        return u > std::uint64_t(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(u);
    }
    case ordered_json::value_t::number_float: {
        const double d = value.get<double>();
        if (std::isnan(d))
            return fallback;
        // Clamp before converting: a double outside int's range is UB to cast.
        if (d >= double(std::numeric_limits<int>::max()))
            return std::numeric_limits<int>::max();
        if (d <= double(std::numeric_limits<int>::min()))
            return std::numeric_limits<int>::min();
        return int(std::trunc(d));
    }
    case ordered_json::value_t::string: {
        int v;
        return parseDecimal(qs(value.get_ref<const std::string &>()), &v) ? v : fallback;
    }
    default:
        return fallback;
    }
}

// Exactly one colon with a decimal on each side: "23:30" gives 1410 and "7:5" gives 425, while
// "23:30:00" or "7h30" give the fallback.
int MasjidConfig::hm(const ordered_json &text, int fallback)
{
    if (!text.is_string())
        return fallback;
    const QString s = qs(text.get_ref<const std::string &>());
    const qsizetype colon = s.indexOf(u':');
    if (colon < 0 || s.indexOf(u':', colon + 1) >= 0)
        return fallback;
    int h, m;
    if (!parseDecimal(QStringView(s).left(colon), &h) || !parseDecimal(QStringView(s).mid(colon + 1), &m))
        return fallback;
    // Computed in 64 bits so a large hour cannot overflow before the range check.
    const qint64 total = qint64(h) * 60 + m;
    if (total < std::numeric_limits<int>::min() || total > std::numeric_limits<int>::max())
        return fallback;
    return int(total);
}

// A missing key, unparsable text (including nesting beyond the depth limit) or a non-object all
// yield the default document.
MasjidConfig MasjidConfig::load(const KeyValueStore &store)
{
    const std::optional<QString> stored = store.read(QString::fromLatin1(kStoreKey));
    if (!stored)
        return MasjidConfig();
    const QByteArray utf8 = stored->toUtf8();
    const ordered_json doc = parseJson(utf8);
    if (doc.is_discarded() || !doc.is_object())
        return MasjidConfig();
    return MasjidConfig(doc);
}

bool MasjidConfig::save(KeyValueStore &store, QString *error) const
{
    // The whole document is written as one value, so a save either stores all of it or, on false,
    // none of it.
    return store.write(QString::fromLatin1(kStoreKey), qs(dumpJson(m_data)), error);
}

// Empty when no data folder is given or the media folder cannot be created; an existing folder is
// returned as is.
QString MasjidConfig::mediaDir(const QString &dataDir)
{
    if (dataDir.isEmpty())
        return {};
    const QString path = QDir(dataDir).filePath(QStringLiteral("media"));
    if (!QDir().mkpath(path))
        return {};
    return path;
}
